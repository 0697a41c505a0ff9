#include "EndLoopFixture.h"
#include "common/RunEvents.h"
#include "ui/StartMenu.h"
#include <map>

namespace {

struct EndScreenTest : EndLoopFixture {
    // Seconds after the crash at which each of these first shows (scale above zero); -1: never.
    std::map<std::string, float> Reveals(float window = 2.0f) {
        // Collected on each call, since the objects belong to the scene that Build made last.
        std::map<std::string, td::SceneObject*> watched = {
            {"score", &End()->currentScoreText->Object()},
            {"best", End()->bestScoreGroup},
            {"bonus", &Bonus()->Object()},
            {"retry", End()->retryButton},
        };
        std::map<std::string, float> at;
        for (auto& [name, o] : watched)
            at[name] = -1;
        for (float t = 0; t < window; t += kDt) {
            Tick();
            // Active alone isn't enough: an item can be active at scale zero before it pops in.
            // Only the first frame is kept, and -1 stays for an item that never shows.
            for (auto& [name, o] : watched)
                if (at[name] < 0 && o->ActiveInHierarchy() && o->LocalScale().x > 0) at[name] = t;
        }
        return at;
    }
};

} // namespace

TEST_F(EndScreenTest, ItemsPopInStaggeredAfterTheFade) {
    // The panel fades for 0.2 s; then the score, and 0.1 s steps for what follows.
    struct Case {
        // Items that don't appear leave no gap: without a best, retry follows the score at 0.3 s;
        // with best and bonus it moves to 0.5 s.
        const char* name;
        float earlierBest; // 0: no run recorded yet
        int score;
        int playCounter;
        float best, bonus, retry;
    } cases[] = {
        {"first run of 0", 0, 0, 1, -1, -1, 0.3f},
        {"with a best", 8, 5, 1, 0.3f, -1, 0.4f},
        {"with a best and the bonus due", 8, 5, 4, 0.3f, 0.4f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.earlierBest > 0) prefs->SetFloat("HighScore", c.earlierBest);
        prefs->SetInt("CountOfGame", c.playCounter - 1); // the scene start adds one
        Build();
        Crash(c.score);
        auto at = Reveals();
        // 2.5 frames are about 0.042 s, less than half of the 0.1 s step, so two neighbouring
        // items can't be mistaken for each other.
        const float frame = 2.5f * kDt;
        EXPECT_NEAR(at["score"], 0.2f, frame);
        for (auto [name, want] : {std::pair{"best", c.best}, {"bonus", c.bonus}, {"retry", c.retry}}) {
            if (want < 0) {
                EXPECT_LT(at[name], 0) << name;
            } else {
                EXPECT_NEAR(at[name], want, frame) << name;
            }
        }
        EXPECT_TRUE(gm->IsGameOver());
        if (c.bonus > 0) {
            EXPECT_EQ(user->PlayCounter(), 0) << "offering the bonus starts the count again";
        }
    }
}

TEST_F(EndScreenTest, BelowThePlayCountNoVideoIsAskedForTheBonus) {
    // The scene start makes this play 2, and with no bonus offered the count must stay at 2.
    prefs->SetInt("CountOfGame", 1);
    Build();
    HalyardSDK::Analytics::ClearRecorded();
    Crash(5);
    Run(1);
    EXPECT_FALSE(Bonus()->Object().ActiveSelf());
    EXPECT_EQ(Count("ad_reward_show_2"), 0);
    EXPECT_EQ(user->PlayCounter(), 2);
}

// The ribbon accepts a first best, while the badge needs an earlier one to beat: a first run of 7
// gets only the ribbon, and 11 against 10 gets both.
TEST_F(EndScreenTest, NewBestOnlyWhenTheRunGoesPastAnEarlierBest) {
    struct Case {
        float earlierBest;
        int score;
        bool ribbon; // the end panel's "NEW BEST"
        bool badge;  // the badge during the run (needs a best from an earlier run)
    } cases[] = {
        {0, 0, false, false},   // a first run of 0
        {0, 7, true, false},    // a first run sets the first best
        {10, 10, false, false}, // a tie
        {10, 4, false, false},  {10, 11, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "best " << c.earlierBest << ", score " << c.score);
        TearDown();
        SetUp();
        // Zero leaves the key unset, which stands for no recorded run.
        if (c.earlierBest > 0) prefs->SetFloat("HighScore", c.earlierBest);
        Build();
        int passed = 0;
        gm->OnPassedBest.Add([&passed] { ++passed; });
        gm->StartGame();
        // Climbs a point at a time as in play, so with a best of 10 the event fires at 11. Crash
        // then finds the run started and doesn't start another.
        for (int s = 1; s <= c.score; ++s)
            gm->SetScore(s);
        EXPECT_EQ(passed, c.badge ? 1 : 0);
        Crash(c.score);
        Run(0.5f);
        EXPECT_EQ(End()->newBestBadge->ActiveSelf(), c.ribbon);
    }
}

TEST_F(EndScreenTest, RetryRestartsOnceAndSendsTheBalance) {
    Build();
    gm->IncreaseCurrency(37);
    Crash(3);
    Run(1);
    ASSERT_TRUE(End()->IsWaitingForRetry());
    EXPECT_TRUE(Press(Button(End()->retryButton)));
    // No tick separates the presses, so the button still reacts, and the single restart must come
    // from the handler itself.
    EXPECT_TRUE(Press(Button(End()->retryButton)));
    EXPECT_EQ(Count("retry_button_click"), 1) << "one press, one restart";
    EXPECT_FLOAT_EQ(LastValue("retry_button_click"), 37);
}

TEST_F(EndScreenTest, TheCardCountsTheRunsCoinsAndRetryDrivesOnWhileHomeWaitsAtTheMenu) {
    Build();
    gm->StartGame();
    RunEvents::CoinsPicked().Invoke(nullptr, 3, 1);
    RunEvents::CoinsPicked().Invoke(nullptr, 4, 2);
    Crash(5);
    Reveals();
    EXPECT_EQ(End()->runCoinsText->Text(), "+7");
    EXPECT_GT(End()->runCoinsGroup->LocalScale().x, 0) << "shown with the score card";
    ASSERT_NE(End()->homeButton, nullptr);
    EXPECT_GT(End()->homeButton->LocalScale().x, 0) << "home comes up with retry";

    // The menu of the next scene: RETRY makes it go by itself, HOME leaves it waiting for a tap.
    auto nextMenu = [&] {
        auto* menu = engine->CreateObject("StartMenu")->AddComponent<StartMenu>();
        Tick();
        const bool gone = menu->isAnimating;
        engine->Destroy(&menu->Object());
        Tick();
        return gone;
    };
    nextMenu(); // takes up what an earlier test's retry asked of the next menu
    End()->homeButton->GetComponent<td::UiButton>()->onClick.Invoke();
    EXPECT_FALSE(nextMenu());
    TearDown();
    SetUp();
    Build();
    Crash(5);
    Reveals();
    End()->retryButton->GetComponent<td::UiButton>()->onClick.Invoke();
    EXPECT_TRUE(nextMenu());
    EXPECT_FALSE(nextMenu()) << "only the next one";
}
