/*
 * Plays the continue offer that follows a crash: its countdown, the video that buys the run back,
 * the refusal and the three-two-one before the run goes on. A test crashes the run, steps frames
 * until the offer is up, presses a button, and ends the video through the presenter or fires the
 * network's notifications itself. The game manager then gives the result: IsFinished turns false
 * once the run goes on, while IsGameOver means it has ended for good. Time is simulated, so
 * moments can be checked to within a few frames.
 */
#include "EndLoopFixture.h"

namespace {

struct ContinueTest : EndLoopFixture {
    td::UiButton* Watch() const { return Offer()->continueButton; }
    td::UiButton* NoThanks() const { return Offer()->noThanksButton; }
    bool Offered() const { return Offer()->Object().ActiveInHierarchy() && Offer()->IsCountdownRunning(); }

    // The player takes the offer and watches the video to the end; true once the run goes on.
    bool TakeContinue() {
        // The condition itself does the pressing: it is tried on each frame until the button
        // reacts, and RunUntil then stops, so the button is pressed only once.
        if (!RunUntil([&] { return Press(Watch()); }, 1)) return false;
        Tick();
        presenter.Finish(true);
        // The run still counts as finished during the three-second countdown, so the limit has to
        // be longer than that.
        return RunUntil([&] { return !gm->IsFinished(); }, 5);
    }
    float NoThanksAlpha() const { return td::UiGroup::Resolve(NoThanks()->Object()).alpha; }
};

} // namespace

// With a limit of 1 and three crashes, the first is offered and continued and the second ends the
// loop, so one offer. A limit of -1 offers all three, and a score of 9 gets none whatever the
// limit.
TEST_F(ContinueTest, RemoteLimitAndMinimumScoreDecideTheOffers) {
    struct Case {
        const char* continueUse;
        int score;
        int crashes;
        int offers;
    } cases[] = {
        {"0", 20, 2, 0}, {"1", 20, 3, 1}, {"-1", 20, 3, 3}, {"1", 9, 1, 0}, {"2", 20, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "continue_use " << c.continueUse << ", score " << c.score);
        TearDown();
        SetUp();
        // Has to come after SetUp, which clears the remote values, and before Build, which creates
        // the components that use them.
        HalyardSDK::RemoteConfig::Set("continue_use", c.continueUse);
        Build();
        int offers = 0;
        for (int i = 0; i < c.crashes; ++i) {
            Crash(c.score);
            Run(0.3f);
            if (!Offered()) break;
            ++offers;
            ASSERT_TRUE(TakeContinue());
        }
        EXPECT_EQ(offers, c.offers);
        EXPECT_EQ(gm->ContinueUsedCount(), c.offers);
        if (c.score < settings.MinimumScoreForContinue) {
            EXPECT_EQ(Count("ad_reward_show_0"), 0);
        }
        // Fewer offers than crashes means that the loop stopped at a crash without one. When each
        // crash was offered, the last was continued and the run is still going.
        if (offers < c.crashes) {
            EXPECT_TRUE(RunUntil([&] { return gm->IsGameOver(); }, 8))
                << "the crash with no offer ends the run";
        }
    }
}

TEST_F(ContinueTest, NoThanksFadesInHalfASecondBeforeItsTimeAndTheOfferRunsOut) {
    settings.ContinueTime = 5;
    settings.NoThanksRevealTime = 2;
    Build();
    Crash(20);
    ASSERT_TRUE(RunUntil([&] { return Offer()->IsCountdownRunning(); }, 0.5f));
    // Times are measured from the first frame on which the countdown runs, not from the crash.
    const float start = now;
    // -1 stands for not seen yet. Each value keeps the first time its condition held, and one that
    // never did fails its check below.
    float fadeFrom = -1, usableFrom = -1, endedAt = -1, fillAtHalf = -1;
    while (now - start < 7) {
        Tick();
        const float t = now - start;
        if (fadeFrom < 0 && NoThanksAlpha() > 0) fadeFrom = t;
        if (usableFrom < 0 && NoThanks()->IsInteractable()) usableFrom = t;
        if (fillAtHalf < 0 && t >= 2.5f) fillAtHalf = Offer()->countdownRing->FillAmount();
        if (endedAt < 0 && !Offer()->IsCountdownRunning()) endedAt = t;
    }
    // The reveal time of 2 s less the half-second fade.
    EXPECT_NEAR(fadeFrom, 1.5f, 2 * kDt);
    EXPECT_NEAR(usableFrom, 2.0f, 3 * kDt);
    // 2.5 s of 5 is half the ring. One frame moves it by 1/300, well inside the tolerance.
    EXPECT_NEAR(fillAtHalf, 0.5f, 0.01f);
    EXPECT_NEAR(endedAt, 5.0f, 2 * kDt);
    EXPECT_EQ(Count("reborn_nothanks_skip"), 1);
    EXPECT_TRUE(gm->IsGameOver()) << "a countdown that runs out finishes the run";
    EXPECT_FALSE(Offer()->Object().ActiveSelf());
}

TEST_F(ContinueTest, CountdownStandsStillWhileAVideoPlaysAndGoesOnAfterAnEarlyClose) {
    Build();
    Crash(20);
    Run(1.2f);
    ASSERT_TRUE(Press(Watch()));
    Run(0.2f);
    ASSERT_EQ(presenter.presented, 1);
    const float timer = Offer()->Timer();
    const float fill = Offer()->countdownRing->FillAmount();
    Run(3);
    // Equal and not merely near: the timer must not advance by even one frame during the three
    // seconds.
    EXPECT_FLOAT_EQ(Offer()->Timer(), timer);
    EXPECT_FLOAT_EQ(Offer()->countdownRing->FillAmount(), fill);
    presenter.Finish(false); // closed before the end: no reward
    Run(0.5f);
    EXPECT_GT(Offer()->Timer(), timer);
    // The close reports the value 1; a granted reward sends the same event with 0.
    EXPECT_FLOAT_EQ(LastValue("ad_reward_end_0"), 1);
    ASSERT_TRUE(RunUntil([&] { return gm->IsGameOver(); }, 6));
    EXPECT_EQ(Count("reborn_nothanks_skip"), 1) << "a close without reward clears the ask";
    // The offer counts as used although the video was closed early and the run never went on.
    EXPECT_EQ(gm->ContinueUsedCount(), 1);
}

TEST_F(ContinueTest, ARewardContinuesOnceWhateverTheOrderOfTheNotifications) {
    enum class Order {
        RewardThenClose,
        RewardTwice,
        CloseThenReward,
        RewardAfterDecline,
        RewardAfterTimeout
    };
    struct Case {
        const char* name;
        Order order;
        bool resumes;
    } cases[] = {
        {"reward, close", Order::RewardThenClose, true},
        {"reward twice", Order::RewardTwice, true},
        {"close, then reward", Order::CloseThenReward, true},
        {"reward after no thanks", Order::RewardAfterDecline, false},
        {"reward after the offer ran out", Order::RewardAfterTimeout, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build();
        Crash(20);
        Run(0.5f);
        auto reward = [&] {
            // Fired on the network directly, so a reward can arrive twice, late, or with no video
            // at all.
            net->OnRewardedVideoReceivedRewardEvent.Invoke(TD_REWARDED_AD_UNIT, "Reward", 1.0f);
        };
        switch (c.order) {
        case Order::RewardThenClose:
            ASSERT_TRUE(Press(Watch()));
            Tick();
            presenter.Finish(true);
            break;
        case Order::RewardTwice:
            ASSERT_TRUE(Press(Watch()));
            Tick();
            presenter.Finish(true);
            Tick();
            reward();
            break;
        case Order::CloseThenReward:
            ASSERT_TRUE(Press(Watch()));
            Tick();
            // This close brings no reward. The one sent two frames later must still resume the
            // run.
            presenter.Finish(false);
            Tick();
            Tick();
            reward();
            break;
        case Order::RewardAfterDecline:
            // The refusal button only fades in after a while, and Press fails on a button that is
            // not usable yet.
            Run(2);
            ASSERT_TRUE(Press(NoThanks()));
            Run(0.1f);
            reward();
            break;
        case Order::RewardAfterTimeout:
            Run(6);
            reward();
            break;
        }
        // Longer than the three-second countdown, so a run that resumes is under way again by now.
        Run(4);
        const bool resumed = !gm->IsFinished();
        EXPECT_EQ(resumed, c.resumes);
        EXPECT_EQ(gm->IsGameOver(), !c.resumes);
        int granted = 0;
        // Only events with the value 0 are grants; the close sends the same id with 1.
        for (auto& e : HalyardSDK::Analytics::Recorded())
            granted += e.id == "ad_reward_end_0" && e.value == 0;
        EXPECT_EQ(granted, c.resumes ? 1 : 0);
        // A stale reward arriving at the next offer buys nothing either.
        if (resumed) {
            Crash(25);
            Run(0.5f);
            reward();
            Run(0.5f);
            EXPECT_TRUE(gm->IsFinished());
        }
    }
}

TEST_F(ContinueTest, FailingNetworksEndTheOfferCleanly) {
    struct Case {
        const char* ads;
        bool offered;
    } cases[] = {
        {"fill=0", false},
        {"offline", false},
        {"fill=1,latency=60000", false}, // too slow to have a video by the crash
        // Loaded at 1.5 s, offered at 2 s, gone stale at 2.2 s, tapped at 2.5 s, the next one not before 3.2
        // s.
        {"fill=1,latency=1000,expire=0.7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ads);
        TearDown();
        SetUp();
        // Build runs 2 s before the crash, so a latency of 60000 ms leaves the network without a
        // video by then.
        Build(c.ads);
        Crash(20);
        Run(0.3f);
        EXPECT_EQ(Offered(), c.offered);
        if (!c.offered) {
            EXPECT_GE(Count("ad_reward_show_0:" + ads->Report_Fail_Load_Reward_Video_Reason), 1);
        }
        if (c.offered) {
            Run(0.2f);
            ASSERT_TRUE(Press(Watch()));
            Run(0.2f);
            EXPECT_FALSE(Offer()->IsAdInProgress()) << "no video to show: the countdown goes on";
        }
        EXPECT_TRUE(RunUntil([&] { return gm->IsGameOver(); }, 7)) << "no frozen panel";
        EXPECT_TRUE(RunUntil([&] { return End()->IsWaitingForRetry(); }, 1));
        EXPECT_TRUE(gm->IsFinished());
    }
}

TEST_F(ContinueTest, ResumeHoldsTheRunForThreeTwoOneThenGoesOnWithItsScore) {
    Build();
    Crash(20);
    Run(0.5f);
    ASSERT_TRUE(Press(Watch()));
    Tick();
    presenter.Finish(true);
    ASSERT_TRUE(RunUntil([&] { return gm->IsResuming(); }, 1));
    const float start = now;
    td::UiText* text = gm->resumeCountdownText;
    std::string seen;
    // Each digit is added once, when the text differs from the last one seen. The 5 s limit makes
    // a countdown that never ends fail the test instead of hanging it.
    while (gm->IsFinished() && now - start < 5) {
        if (text->Object().ActiveInHierarchy() && (seen.empty() || seen.back() != text->Text()[0]))
            seen += text->Text();
        Tick();
    }
    EXPECT_EQ(seen, "321");
    // The car's frame and physics steps wait on IsFinished: it holds for the whole countdown.
    EXPECT_NEAR(now - start, 3.0f, 2 * kDt);
    EXPECT_FALSE(text->Object().ActiveInHierarchy());
    EXPECT_EQ(gm->Score(), 20) << "the run goes on with its score";
    // The score survives the crash, but the streak and fever mode start over.
    EXPECT_EQ(gm->PerfectStreak(), 0);
    EXPECT_FALSE(gm->IsFeverMode());
    EXPECT_FALSE(gm->IsGameOver());
    EXPECT_FALSE(End()->panel->ActiveSelf()) << "the panel is gone 0.25 s after the resume starts";
}

TEST_F(ContinueTest, AShowThatFailsLetsTheCountdownRunOut) {
    Build();
    Crash(20);
    Run(0.5f);
    ASSERT_TRUE(Press(Watch()));
    Tick();
    ASSERT_TRUE(Offer()->IsAdInProgress());
    net->OnRewardedVideoFailedEvent.Invoke(TD_REWARDED_AD_UNIT, "the video could not be played");
    EXPECT_FALSE(Offer()->IsAdInProgress());
    EXPECT_TRUE(RunUntil([&] { return gm->IsGameOver(); }, 6)) << "no frozen panel";
    // Only Finish clears the presenter's listener, so it is still held after the failure and this
    // delivers a full reward to a run that is already over.
    presenter.Finish(true); // the SDK's late reward for the failed show
    Run(1);
    EXPECT_TRUE(gm->IsFinished());
}

TEST_F(ContinueTest, TheRunsCoinsWaitUntilTheOfferHasGone) {
    settings.ContinueTime = 3;
    settings.NoThanksRevealTime = 1;
    Build();
    Crash(20);
    ASSERT_TRUE(RunUntil([&] { return Offer()->IsCountdownRunning(); }, 0.5f));
    td::SceneObject* coins = End()->runCoinsGroup;
    ASSERT_NE(coins, nullptr);
    bool shownDuringOffer = false;
    const float start = now;
    // The scale is looked at on each frame of the offer, so even a brief appearance is caught.
    while (Offered() && now - start < 10) {
        if (coins->LocalScale().x > 0) shownDuringOffer = true;
        Tick();
    }
    // Without this, an offer that ended at once would leave the check below with nothing to test.
    EXPECT_GT(now - start, 2.0f) << "the offer ran its time";
    EXPECT_FALSE(shownDuringOffer) << "the coins' row would cover the offer's title";
    ASSERT_TRUE(RunUntil([&] { return coins->LocalScale().x > 0; }, 1)) << "they come once the offer is gone";
}
