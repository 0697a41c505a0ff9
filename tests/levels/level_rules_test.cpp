/*
 * Runs CompleteLevel, FailLevel and LevelStars on hand-built levels and compares the result with
 * what is left in the preference store and the analytics record. SetUp makes a fresh in-memory
 * store current; the rules write to that store and the tests read it through prefs. Stars, retries
 * and play time build up over the calls of one test, so their order matters. The braced run values
 * are the finishing place, the seconds driven, the coins collected and the play time to add.
 */
#include "engine/prefs/PrefsStore.h"
#include "levels/LevelRules.h"
#include "platform/Analytics.h"
#include <gtest/gtest.h>
#include <memory>

using namespace CorvidGames;
using HalyardSDK::Analytics;

namespace {

// The rewards run against the limits: RewardFirst (10) pays one star and RewardThird (40) three,
// while FinishTimeFirst and CoinCountFirst are the limits for three stars. The keys come from the
// name, so levels with separate records need different names.
BaseLevel Level(const std::string& name, LevelModeTypes type) {
    BaseLevel l;
    l.Name = name;
    l.Type = type;
    l.LevelRetryTimesKey = "retry_" + name;
    l.LevelPlayTimeKey = "time_" + name;
    l.LevelStarKey = "stars_" + name;
    l.LevelFinishKey = "finish_" + name;
    // Despite its name, this key holds 1 once the level is open: passing level 7 sets open_8 to 1.
    l.LevelLockedKey = "open_" + name;
    l.entry.levelModeTypes = type;
    l.entry.RewardFirst = 10;
    l.entry.RewardSecond = 20;
    l.entry.RewardThird = 40;
    return l;
}

class LevelRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = td::Prefs::InMemory();
        // SetCurrent gets a raw pointer while the fixture keeps ownership, so TearDown clears it
        // before prefs is destroyed.
        td::Prefs::SetCurrent(prefs.get());
        Analytics::ClearRecorded();
        timing = Level("7", LevelModeTypes::Timing);
        timing.entry.FinishTime = 60;
        timing.entry.FinishTimeFirst = 30;
        timing.entry.FinishTimeSecond = 40;
        timing.entry.FinishTimeThird = 50;
        timing.rewardCarId = 13;
        next = Level("8", LevelModeTypes::Racing);
    }
    void TearDown() override { td::Prefs::SetCurrent(nullptr); }

    // Returns the first event with this id, not the latest, which is why SetUp has to clear the
    // record. A missing id fails the test without stopping it and gives -1.
    float EventValue(const std::string& id) const {
        for (const auto& e : Analytics::Recorded())
            if (e.id == id) return e.value;
        ADD_FAILURE() << "no event " << id;
        return -1;
    }

    std::unique_ptr<td::Prefs> prefs;
    BaseLevel timing, next;
};

TEST_F(LevelRulesTest, TimingTwoStarsIsSilverAndOpensTheNextLevel) {
    // 60 - 22.5 is 37.5 seconds used: over the 30 for three stars, within the 40 for two.
    const LevelEndResult r = CompleteLevel(timing, &next, false, {1, 60 - 22.5f, 0, 41});
    EXPECT_EQ(r.rateString, "Silver");
    EXPECT_EQ(r.rate, 2);
    EXPECT_EQ(r.Reward, 20);
    EXPECT_EQ(r.finishString, "The driver used 37.50 seconds");
    EXPECT_TRUE(r.isFinishLevel);
    EXPECT_FALSE(r.isRewardCar);
    EXPECT_EQ(r.nextLevelString, "Next");
    EXPECT_EQ(r.levelModeTypes, LevelModeTypes::Timing);
    EXPECT_EQ(prefs->GetInt("open_8"), 1);
    EXPECT_EQ(prefs->GetInt("stars_7"), 2);
    EXPECT_EQ(prefs->GetInt("finish_7"), 1);
    EXPECT_EQ(prefs->GetInt("retry_7"), 1);
    EXPECT_FLOAT_EQ(prefs->GetFloat("time_7"), 41);
    EXPECT_FLOAT_EQ(EventValue("level_use_time"), 37.5f);
    EXPECT_FLOAT_EQ(EventValue("level_infos_7_Timing_rate"), 2);
    EXPECT_FLOAT_EQ(EventValue("level_retry_times"), 1);
    EXPECT_FLOAT_EQ(EventValue("level_played_total_times"), 41);
}

TEST_F(LevelRulesTest, ReplaysPayTheRepeatRewardUntilThreeStarsGiveTheCar) {
    CompleteLevel(timing, &next, false, {1, 37.5f, 0, 40});
    // Two stars again do not beat the stored best, so 15 is paid instead of 20, while retries and
    // play time still add up (1 + 1, 40 + 40).
    LevelEndResult again = CompleteLevel(timing, &next, false, {1, 37.5f, 0, 40});
    EXPECT_EQ(again.Reward, 15);
    EXPECT_FALSE(again.isRewardCar);
    EXPECT_EQ(prefs->GetInt("retry_7"), 2);
    EXPECT_FLOAT_EQ(prefs->GetFloat("time_7"), 80);

    // A worse run never lowers the best stars.
    CompleteLevel(timing, &next, false, {1, 45, 0, 40});
    EXPECT_EQ(prefs->GetInt("stars_7"), 2);

    // 29 seconds is within the 30 for three stars. The best so far was two, so the full 40 is paid
    // with the car; the same run once more finds three stars stored and gets 15 and no car.
    const LevelEndResult gold = CompleteLevel(timing, &next, false, {1, 29, 0, 40});
    EXPECT_EQ(gold.rateString, "Gold");
    EXPECT_EQ(gold.Reward, 40);
    EXPECT_TRUE(gold.isRewardCar);
    EXPECT_EQ(gold.rewardCarId, 13);
    EXPECT_EQ(prefs->GetInt("stars_7"), 3);

    const LevelEndResult goldAgain = CompleteLevel(timing, &next, false, {1, 29, 0, 40});
    EXPECT_EQ(goldAgain.Reward, 15);
    EXPECT_FALSE(goldAgain.isRewardCar);
}

TEST_F(LevelRulesTest, RacingPlacesGiveStarsDownToThird) {
    const struct {
        int position, stars;
        const char* text;
        const char* medal;
    } cases[] = {{1, 3, "1st", "Gold"},         {2, 2, "2nd", "Silver"},       {3, 1, "3rd", "Bronze"},
                 {4, 0, "4th", "Not obtained"}, {5, 0, "5th", "Not obtained"}, {6, 0, "", "Not obtained"}};
    for (const auto& c : cases) {
        // Stars never go down and an opened level stays open, so without a new store first place
        // would spoil the later rows. The assignment destroys the store that is still current, so
        // SetCurrent must follow before a rule runs.
        prefs = td::Prefs::InMemory();
        td::Prefs::SetCurrent(prefs.get());
        const BaseLevel racing = Level("3", LevelModeTypes::Racing);
        const LevelEndResult r = CompleteLevel(racing, &next, false, {c.position, 0, 0, 30});
        EXPECT_EQ(r.finishString, c.text) << c.position;
        EXPECT_EQ(r.rateString, c.medal) << c.position;
        EXPECT_EQ(prefs->GetInt("stars_3"), c.stars) << c.position;
        EXPECT_EQ(r.isFinishLevel, c.stars > 0) << c.position;
        EXPECT_EQ(prefs->GetInt("open_8"), c.stars > 0 ? 1 : 0) << c.position;
        EXPECT_EQ(r.nextLevelString, c.stars > 0 ? "Next" : "RETRY") << c.position;
    }
}

TEST_F(LevelRulesTest, CollectingBelowTheThirdCountIsNoStarAndRetry) {
    BaseLevel collecting = Level("4", LevelModeTypes::Collecting);
    collecting.entry.CoinCountFirst = 30;
    collecting.entry.CoinCountSecond = 20;
    collecting.entry.CoinCountThird = 10;
    // Nine coins is one short of the 10 for one star; the later run with exactly 10 gets it.
    const LevelEndResult r = CompleteLevel(collecting, &next, false, {1, 0, 9, 30});
    EXPECT_EQ(r.finishString, "Collected 9 gold coins");
    EXPECT_EQ(r.rateString, "Not obtained");
    EXPECT_EQ(r.Reward, 0);
    EXPECT_EQ(r.nextLevelString, "RETRY");
    EXPECT_FALSE(r.isFinishLevel);
    EXPECT_EQ(prefs->GetInt("finish_4"), 0);
    EXPECT_FLOAT_EQ(EventValue("level_coins"), 9);

    const LevelEndResult ten = CompleteLevel(collecting, &next, false, {1, 0, 10, 30});
    EXPECT_EQ(ten.rateString, "Bronze");
    EXPECT_EQ(ten.Reward, 10);
}

TEST_F(LevelRulesTest, ObstacleAndSpecialFinishesAreRatedByTheSecondsDriven) {
    for (const LevelModeTypes type : {LevelModeTypes::Obstacle, LevelModeTypes::Special}) {
        BaseLevel l = Level("9", type);
        l.entry.FinishTimeFirst = 20;
        l.entry.FinishTimeSecond = 25;
        l.entry.FinishTimeThird = 30;
        std::string text;
        // First place earns nothing here: 19.5 is within 20, 27 is over 25 but within 30, and 30.5
        // is over all three limits.
        EXPECT_EQ(LevelStars(l.entry, {1, 19.5f, 0, 0}, text), 3);
        EXPECT_EQ(LevelStars(l.entry, {1, 27, 0, 0}, text), 1);
        EXPECT_EQ(text, "The driver used 27.00 seconds");
        EXPECT_EQ(LevelStars(l.entry, {1, 30.5f, 0, 0}, text), 0);
    }
}

TEST_F(LevelRulesTest, TheLastLevelsAnswerRetryOrStayPassedWithoutANextOne) {
    // Passed, but the level is the last the game advances to: the button says RETRY.
    const LevelEndResult beforeLast = CompleteLevel(timing, &next, true, {1, 35, 0, 40});
    EXPECT_TRUE(beforeLast.isFinishLevel);
    EXPECT_EQ(beforeLast.nextLevelString, "RETRY");
    // The very last entry has no next level: never passed, nothing else opened.
    const LevelEndResult last = CompleteLevel(next, nullptr, false, {1, 0, 0, 40});
    EXPECT_FALSE(last.isFinishLevel);
    EXPECT_EQ(last.nextLevelString, "RETRY");
    // The three stars of first place are stored even though the level does not count as passed.
    EXPECT_EQ(prefs->GetInt("stars_8"), 3);
}

TEST_F(LevelRulesTest, ACrashBuildsTheFailureResultAndCountsTheAttempt) {
    // Starting above zero shows that a crash adds to the record: 4 + 1 attempts, 100 + 12.5
    // seconds.
    prefs->SetInt("retry_7", 4);
    prefs->SetFloat("time_7", 100);
    const LevelEndResult r = FailLevel(timing, {1, 12.345f, 0, 12.5f}, 6);
    EXPECT_EQ(r.nextLevelString, "RETRY");
    EXPECT_EQ(r.rateString, "NO CUP");
    EXPECT_EQ(r.finishString, "Drive 12.35s");
    EXPECT_FALSE(r.isFinishLevel);
    EXPECT_EQ(r.Reward, 0);
    EXPECT_EQ(r.rate, 0);
    EXPECT_EQ(prefs->GetInt("retry_7"), 5);
    EXPECT_FLOAT_EQ(prefs->GetFloat("time_7"), 112.5f);
    EXPECT_EQ(prefs->GetInt("stars_7"), 0);
    EXPECT_FLOAT_EQ(EventValue("level_retry_times"), 5);
    EXPECT_FLOAT_EQ(EventValue("level_infos_7_Timing_rate"), 0);
    EXPECT_FLOAT_EQ(EventValue("level_end_road"), 6);
    EXPECT_FLOAT_EQ(EventValue("level_played_total_times"), 112.5f);

    EXPECT_EQ(FailLevel(Level("3", LevelModeTypes::Racing), {}, 0).finishString, "No Ranking");
    EXPECT_EQ(FailLevel(Level("4", LevelModeTypes::Collecting), {1, 0, 6, 0}, 0).finishString,
              "Collected 6 Coins");
    EXPECT_EQ(FailLevel(Level("5", LevelModeTypes::Special), {}, 0).finishString, "");
}

} // namespace
