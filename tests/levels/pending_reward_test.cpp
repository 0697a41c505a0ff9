// A level's reward is stored with its stars, as pending, and paid by "collect" or, when the
// game ended first (a kill between the level's end and the tap), at the next start: once.
#include "../progress/ProgressFixture.h"
#include "engine/prefs/PrefsStore.h"
#include "levels/LevelRules.h"
#include "market/CarSetup.h"
#include "market/CatalogueLoader.h"
#include <gtest/gtest.h>

using namespace CorvidGames;

namespace {

BaseLevel CoinLevel() {
    BaseLevel l;
    l.Name = "3";
    l.LevelRetryTimesKey = "retry_3";
    l.LevelPlayTimeKey = "time_3";
    l.LevelStarKey = "stars_3";
    l.LevelFinishKey = "finish_3";
    l.LevelLockedKey = "open_3";
    l.entry.levelModeTypes = LevelModeTypes::Racing;
    l.entry.RewardFirst = 10;
    l.entry.RewardSecond = 20;
    l.entry.RewardThird = 40;
    return l;
}

class PendingReward : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> errors;
        ASSERT_TRUE(CatalogueLoader::Load(cars, roads, errors));
    }
    progress_test::MemoryPrefs prefs;
    CarVaryGroup cars, roads;
};

TEST_F(PendingReward, ARewardLeftUncollectedIsPaidOnceAtTheNextStart) {
    const BaseLevel level = CoinLevel();
    const BaseLevel next = CoinLevel();
    prefs->SetInt("CurrencyKey", 500);
    {
        progress_test::Launch<> launch(0, cars, roads);
        const LevelEndResult r = CompleteLevel(level, &next, false, {2, 0, 0, 30});
        ASSERT_EQ(r.Reward, 20);
        // Stored with the stars, and nothing paid yet: the game dies here, before "collect".
        EXPECT_EQ(prefs->GetInt("stars_3"), 2);
        EXPECT_EQ(ReadPendingLevelReward().coins, 20);
        EXPECT_EQ(prefs->GetInt("CurrencyKey"), 500);
    }
    progress_test::Launch<> next_start(0, cars, roads);
    PendingLevelReward paid;
    ASSERT_TRUE(PayPendingLevelReward(paid));
    EXPECT_EQ(paid.coins, 20);
    EXPECT_EQ(prefs->GetInt("CurrencyKey"), 520);
    EXPECT_FALSE(ReadPendingLevelReward().Any());
    EXPECT_FALSE(PayPendingLevelReward(paid)) << "paid once";
    EXPECT_EQ(prefs->GetInt("CurrencyKey"), 520);
    // A replay of the passed level leaves its repeat reward pending in the same way.
    const LevelEndResult again = CompleteLevel(level, &next, false, {2, 0, 0, 30});
    EXPECT_EQ(again.Reward, 15);
    EXPECT_EQ(ReadPendingLevelReward().coins, 15);
}

TEST_F(PendingReward, APrizeCarLeftUncollectedIsUnlockedAtTheNextStart) {
    BaseLevel level = CoinLevel();
    level.rewardType = LevelRewardTypes::Car;
    int prize = -1;
    for (int i = 0; i < cars.Count() && prize < 0; ++i)
        if (cars[i] && cars[i]->UnlockType == CarUnlockType::Level) prize = i;
    ASSERT_GE(prize, 0);
    level.rewardCarId = prize;
    {
        progress_test::Launch<> launch(0, cars, roads);
        ASSERT_FALSE(launch.store->GetCar(prize)->IsUnlocked());
        const LevelEndResult r = CompleteLevel(level, nullptr, true, {1, 0, 0, 30});
        ASSERT_TRUE(r.isRewardCar);
        EXPECT_EQ(ReadPendingLevelReward().carId, prize);
        EXPECT_EQ(ReadPendingLevelReward().coins, 0) << "a car level pays no coins";
    }
    progress_test::Launch<> next_start(0, cars, roads);
    PendingLevelReward paid;
    ASSERT_TRUE(PayPendingLevelReward(paid));
    EXPECT_EQ(paid.carId, prize);
    EXPECT_TRUE(next_start.store->GetCar(prize)->IsUnlocked());
    EXPECT_FALSE(ReadPendingLevelReward().Any());
}

} // namespace
