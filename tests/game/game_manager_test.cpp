/*
 * Checks the game manager's rules for difficulty, perfect streaks and fever, the end of a run,
 * level unlocking and currency. The tests call the manager directly and read the outcome from its
 * getters, the preferences, the haptic counters or the recorded analytics events. Those last two
 * and the remote configuration are shared across tests, so the fixture resets them before each
 * one.
 */
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameManager.h"
#include "platform/Analytics.h"
#include "platform/Haptics.h"
#include "platform/RemoteConfig.h"
#include "progress/CarUserDataManager.h"
#include <gtest/gtest.h>
#include <string>

using namespace td;
using CorvidGames::Haptic::HapticFeedback;
using CorvidGames::Haptic::iOSFeedbackType;

namespace {

// The preferences are declared before the engine, so they are destroyed after it and outlive the
// components that the engine holds.
struct GameManagerTest : ::testing::Test {
    std::unique_ptr<Prefs> prefs = Prefs::InMemory();
    GameSettings settings;
    Engine engine;
    GameManager* gm = nullptr;
    CarUserDataManager* user = nullptr;

    void SetUp() override {
        // The in-memory store becomes current before the components exist, so whatever they load
        // or save goes there.
        Prefs::SetCurrent(prefs.get());
        HalyardSDK::RemoteConfig::Clear();
        HalyardSDK::Analytics::ClearRecorded();
        HapticFeedback::Instance().ResetCounts();
        user = engine.CreateObject("user")->AddComponent<CarUserDataManager>();
        gm = engine.CreateObject("gm")->AddComponent<GameManager>();
        gm->Settings = &settings;
        engine.Tick(1.0f / 60);
    }
    void TearDown() override { Prefs::SetCurrent(nullptr); }
    bool Sent(const std::string& prefix) const {
        // rfind with position 0 matches only at the start of the id, so an id that merely contains
        // the text further on does not count.
        for (auto& e : HalyardSDK::Analytics::Recorded())
            if (e.id.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

} // namespace

TEST_F(GameManagerTest, DifficultyFollowsTheScoreBetweenSixAndSixtyFive) {
    struct {
        int score;
        float difficulty;
    } cases[] = {{0, 0}, {6, 0}, {35, 29.0f / 59.0f}, {65, 1}, {120, 1}};
    // The expected value is (score - 6) / 59, held between 0 and 1: 35 gives 29 / 59, about 0.49,
    // while 0 and 120 fall outside the range and are clamped.
    for (auto& c : cases) {
        gm->SetScore(c.score);
        EXPECT_NEAR(gm->GlobalDifficulty(), c.difficulty, 1e-4) << c.score;
    }
}

TEST_F(GameManagerTest, FeverStartsOnTheSecondPerfectAndHapticsFollowTheStreak) {
    gm->PerfectSuccess();
    EXPECT_FALSE(gm->IsFeverMode());
    gm->PerfectSuccess();
    EXPECT_TRUE(gm->IsFeverMode());
    EXPECT_EQ(HapticFeedback::Instance().Count(iOSFeedbackType::Success), 1);
    gm->PerfectSuccess(); // streak before it is 2: nothing
    EXPECT_EQ(HapticFeedback::Instance().Count(iOSFeedbackType::ImpactHeavy), 0);
    gm->PerfectSuccess();
    EXPECT_EQ(HapticFeedback::Instance().Count(iOSFeedbackType::ImpactHeavy), 1);
    EXPECT_EQ(gm->PerfectStreak(), 4);
    EXPECT_EQ(prefs->GetInt("highest_perfect", 0), 4);
    // The dial moves over time, unlike the fever flag, which changes within the call; 40 frames
    // give it two thirds of a second to arrive.
    for (int i = 0; i < 40; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_NEAR(gm->FeverDial(), 1.0f, 1e-4);
    gm->PerfectFail();
    EXPECT_FALSE(gm->IsFeverMode());
    EXPECT_EQ(gm->PerfectStreak(), 0);
    for (int i = 0; i < 40; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_NEAR(gm->FeverDial(), 0.0f, 1e-4);
}

TEST_F(GameManagerTest, ContinueOfferFollowsRemoteLimitAndMinimumScore) {
    // No rewarded video can be ready yet, so no continue is offered; what differs is whether it was asked.
    HalyardSDK::RemoteConfig::Set("continue_use", "0");
    gm->SetScore(50);
    gm->CompleteEndGame(false);
    // A limit of 0 leaves the continue marked as used, whereas the low score in the next test ends
    // the run with it still unused.
    EXPECT_TRUE(gm->IsContinueUsed());
    EXPECT_FALSE(Sent("ad_reward_show_0")) << "a limit of 0 never asks for a video";
}

TEST_F(GameManagerTest, LowScoreNeverAsksForAVideo) {
    settings.MinimumScoreForContinue = 10;
    gm->SetScore(9);
    gm->CompleteEndGame(false);
    EXPECT_FALSE(gm->IsContinueUsed());
    EXPECT_FALSE(Sent("ad_reward_show_0"));
    EXPECT_TRUE(gm->IsFinished());
    EXPECT_TRUE(Sent("retry_show"));
}

TEST_F(GameManagerTest, NewBestUnlocksLevelModeOnlyFromTheRemoteScoreOnce) {
    gm->SetScore(19);
    gm->CompleteEndGame(true);
    EXPECT_FALSE(gm->IsLevelUnLock()) << "default unlock score is 20";
    // 19 and 20 lie on either side of the default, which shows that reaching the score exactly is
    // enough.
    gm->SetScore(20);
    gm->CompleteEndGame(true);
    EXPECT_TRUE(gm->IsLevelUnLock());
    EXPECT_TRUE(gm->IsShowLevelUnlock());
    gm->SetIsShowLevelUnlock(false);
    gm->CompleteEndGame(true);
    EXPECT_FALSE(gm->IsShowLevelUnlock()) << "an unlocked mode is not announced again";
}

TEST_F(GameManagerTest, CurrencyPassThrough) {
    gm->IncreaseCurrency(30);
    EXPECT_EQ(gm->GetCurrency(), 30);
    // Spending nothing succeeds without changing the balance, a refused purchase of 31 takes
    // nothing from the 30, and spending exactly 30 is allowed.
    EXPECT_TRUE(gm->SpendCurrency(0));
    EXPECT_EQ(gm->GetCurrency(), 30);
    EXPECT_FALSE(gm->SpendCurrency(31));
    EXPECT_EQ(gm->GetCurrency(), 30);
    EXPECT_TRUE(gm->SpendCurrency(30));
    EXPECT_TRUE(gm->CanAfford(0));
    EXPECT_FALSE(gm->CanAfford(1));
}
