/*
 * Takes the free-coins button through simulated reward videos and checks what it pays, how often,
 * and which analytics events it sends. A test shows the button, taps it, lets a frame pass so that
 * the video reaches the presenter, and then ends the video with presenter.Finish or fires the
 * network's reward notification itself. Time only moves through Tick and Run, so the delay between
 * a video's close and the removal of the button's handlers can be hit from either side. The tests
 * that loop over cases rebuild the whole fixture for each one, and the last two need only a bare
 * engine.
 */
#include "EndLoopFixture.h"
#include "track/RoadFactory.h"

namespace {

struct BonusTest : EndLoopFixture {
    void TearDown() override {
        // A static flag: left on, it would change the amounts paid in later tests.
        RoadFactory::LevelModeOn = false;
        EndLoopFixture::TearDown();
    }
    // The button shown on its own, as a screen offering it would.
    RubyBonusButton* ShowButton() {
        Bonus()->Object().SetActive(true);
        // Both have to be on, since a button under a hidden panel does not count as shown.
        End()->panel->SetActive(true);
        return Bonus();
    }
    // Sends the notification with no video behind it, so that it can come twice or too late.
    void Reward() { net->OnRewardedVideoReceivedRewardEvent.Invoke(TD_REWARDED_AD_UNIT, "Reward", 1.0f); }
};

} // namespace

TEST_F(BonusTest, EachPlacementSendsItsOwnEventsAndPaysItsAmount) {
    struct Case {
        RubyBonusButton::Placement placement;
        const char* click;
        const char* show; // sent by the tap itself; the game-over screen sent its own when it offered
        const char* end;
        bool levelMode;
        int amount;
        int reward = 30; // the instance's own reward
    } cases[] = {
        {RubyBonusButton::Placement::GameOver, "retry_freecoin_click", nullptr, "ad_reward_end_2", false, 20},
        {RubyBonusButton::Placement::Market, "marker_reward_click", "ad_reward_show_1", "ad_reward_end_1",
         false, 20},
        {RubyBonusButton::Placement::Level, "level_double_click", "ad_reward_show_5", "ad_reward_end_5", true,
         30},
        // In level mode every grant is the instance's reward, whichever tap started the video.
        {RubyBonusButton::Placement::GameOver, "retry_freecoin_click", nullptr, "ad_reward_end_2", true, 30},
        // The shop's button has no reward of its own: in level mode too it pays the standard bonus.
        {RubyBonusButton::Placement::Market, "marker_reward_click", "ad_reward_show_1", "ad_reward_end_1",
         true, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        // The framework has already run SetUp once, so each case first clears what is there. The
        // last case is cleared by the framework's own TearDown.
        TearDown();
        SetUp();
        Build();
        RoadFactory::LevelModeOn = c.levelMode;
        RubyBonusButton* b = ShowButton();
        // The reward is also set where level mode is off, and must be ignored there: 5 + 20 = 25
        // coins, against 5 + 30 = 35 in level mode.
        b->SetReward(c.reward);
        gm->IncreaseCurrency(5);
        // Cleared after the setup, so that the counts below cover the tap and its video alone.
        HalyardSDK::Analytics::ClearRecorded();
        int collected = 0;
        b->OnRewardCollected.Add([&collected] { ++collected; });
        switch (c.placement) {
        case RubyBonusButton::Placement::GameOver:
            b->OnTap();
            break;
        case RubyBonusButton::Placement::Market:
            b->OnMarketTap();
            break;
        case RubyBonusButton::Placement::Level:
            b->OnLevelTap();
            break;
        }
        EXPECT_FLOAT_EQ(LastValue(c.click), 5) << "the click carries the balance";
        EXPECT_EQ(Count("ad_reward_show_1") + Count("ad_reward_show_2") + Count("ad_reward_show_5"),
                  c.show ? 1 : 0);
        if (c.show) {
            EXPECT_EQ(Count(c.show), 1);
        }
        // The presenter needs its listener before the video can end; without one, Finish does
        // nothing.
        Tick();
        presenter.Finish(true);
        Run(1);
        EXPECT_EQ(gm->GetCurrency(), 5 + c.amount);
        EXPECT_EQ(collected, 1);
        EXPECT_EQ(Count(c.end), 2) << "value 0 for the reward, 1 for the close";
        EXPECT_FALSE(b->isEventsAdded() || b->isMarketEventsAdded() || b->isLevelEventsAdded())
            << "the handlers go 0.7 s after the close";
    }
}

// The handlers stay for 0.7 s after the close, so a reward 0.5 s behind it still pays and one 1 s
// behind it finds nobody listening.
TEST_F(BonusTest, OneVideoPaysOnceWhateverTheNotificationsDo) {
    enum class Order { RewardTwice, CloseThenRewardSoon, CloseThenRewardLate, HiddenWhilePlaying, NoVideo };
    struct Case {
        const char* name;
        Order order;
        int paid;
    } cases[] = {
        {"reward twice", Order::RewardTwice, 20},
        {"a reward 0.5 s behind the close", Order::CloseThenRewardSoon, 20},
        {"a reward 1 s behind the close", Order::CloseThenRewardLate, 0},
        {"the screen hidden while the video plays", Order::HiddenWhilePlaying, 0},
        {"no video ready", Order::NoVideo, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build(c.order == Order::NoVideo ? "fill=0" : "fill=1,latency=200");
        RubyBonusButton* b = ShowButton();
        b->OnTap();
        Tick();
        switch (c.order) {
        case Order::RewardTwice:
            presenter.Finish(true);
            Tick();
            // Finish has already delivered one reward for this video, so this second one must add
            // nothing to the 20.
            Reward();
            break;
        case Order::CloseThenRewardSoon:
            presenter.Finish(false);
            Run(0.5f);
            Reward();
            break;
        case Order::CloseThenRewardLate:
            presenter.Finish(false);
            Run(1);
            Reward();
            break;
        case Order::HiddenWhilePlaying:
            // The screen goes before the video ends, so even a video watched to the end pays
            // nothing.
            End()->panel->SetActive(false);
            presenter.Finish(true);
            break;
        case Order::NoVideo:
            EXPECT_EQ(presenter.presented, 0);
            EXPECT_GE(Count("ad_reward_show_2:" + ads->Report_Fail_Load_Reward_Video_Reason), 1);
            break;
        }
        Run(1);
        EXPECT_EQ(gm->GetCurrency(), c.paid);
        EXPECT_EQ(b->PaidTotal(), c.paid);
    }
}

TEST_F(BonusTest, TheEndScreenHidesTheButtonOnceItPaid) {
    prefs->SetInt("CountOfGame", 3);
    Build();
    // A score of 5 is too low for a continue offer, so the end screen reaches its retry state
    // without a countdown in between.
    Crash(5);
    ASSERT_TRUE(RunUntil([&] { return End()->IsWaitingForRetry(); }, 2));
    Run(0.5f);
    ASSERT_TRUE(Press(Button(&Bonus()->Object())));
    Tick();
    presenter.Finish(true);
    Run(1);
    EXPECT_EQ(gm->GetCurrency(), settings.BonusRubyButtonIncrease);
    // ActiveSelf looks at the button alone, so a hidden panel above it could not make this pass.
    EXPECT_FALSE(Bonus()->Object().ActiveSelf()) << "it scales itself out";
    EXPECT_EQ(user->PlayCounter(), 0);
}

TEST(FreeIconButton, PulsesBetweenItsSizeAndSevenPercentMore) {
    td::Engine engine;
    td::SceneObject* o = engine.CreateObject("Free");
    // Starting from 2 instead of 1 shows that the pulse is relative to the object's own size: 2 x
    // 1.07 = 2.14.
    o->SetLocalScale({2, 2, 1});
    o->AddComponent<FreeIconButton>();
    // Both start outside the possible range, so the first frame replaces them.
    float lo = 10, hi = 0;
    for (int i = 0; i < 120; ++i) {
        engine.Tick(1.0f / 60);
        lo = std::min(lo, o->LocalScale().x);
        hi = std::max(hi, o->LocalScale().x);
    }
    EXPECT_NEAR(lo, 2.0f, 0.02f);
    EXPECT_NEAR(hi, 2.14f, 0.01f);
}

TEST(RubyBonusButtonShake, ShakesOnlyWhenOnScreen) {
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        td::Engine engine;
        td::SceneObject* o = engine.CreateObject("Bonus");
        auto* b = o->AddComponent<RubyBonusButton>();
        o->SetActive(active);
        b->Shake();
        float widest = 0;
        for (int i = 0; i < 30; ++i) {
            engine.Tick(1.0f / 60);
            widest = std::max(widest, std::abs(o->LocalRotation()));
        }
        // One check for both cases: an active button must turn past 1, an inactive one must not.
        EXPECT_EQ(widest > 1, active);
        EXPECT_NEAR(o->LocalRotation(), 0, 1e-3) << "it comes to rest where it was";
    }
}
