/*
 * Loads level records from JSON text and from the shipped file, and checks what is read and what
 * is refused. Most cases splice fields into a small valid document, so that one deliberate fault
 * is what the loader has to report. A load returns success or failure, fills the list of levels
 * and collects error messages. Tests check that these messages name the exact field or key at
 * fault.
 */
#include "levels/LevelManager.h"
#include <gtest/gtest.h>
#include <set>

using namespace CorvidGames;

namespace {

// entryFields is the bare content of the entry object. levelFields is pasted straight after the
// last key of the record, so it must start with a comma.
std::string OneLevel(const std::string& entryFields, const std::string& levelFields = {}) {
    return R"({"levels": [{"Name": "1", "Type": "Timing", "LevelRetryTimesKey": "r1", "LevelPlayTimeKey": "p1",
        "LevelStarKey": "s1", "LevelFinishKey": "f1", "LevelLockedKey": "o1")" +
           levelFields + R"(, "entry": {)" + entryFields + "}}]}";
}

// Each of the four strings has eleven values, one per road piece, and the three star times rise
// from First to Third.
const std::string kGoodEntry =
    R"("LevelRoadString": "2 2 2 2 0 2 1 2 2 2 2", "ShowCoinString": "0 0 0 0 0 1 0 1 0 0 0",
       "CoinPositionString": "0 0 0 0 0 2 0 1 0 0 0", "ObstacleString": "0 0 0 1 0 0 0 4 0 0 0",
       "FinishTime": 60, "FinishTimeFirst": 30, "FinishTimeSecond": 40, "FinishTimeThird": 50,
       "RewardFirst": 10, "RewardSecond": 20, "RewardThird": 40)";

TEST(LevelLoader, ReadsARecordWithItsEntry) {
    std::vector<BaseLevel> levels;
    std::vector<std::string> errors;
    ASSERT_TRUE(
        LevelManager::LoadText(OneLevel(kGoodEntry, R"(, "rewardType": "Car", "rewardCarId": 7, "carId": 7)"),
                               "levels.json", levels, errors))
        << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(levels.size(), 1u);
    const BaseLevel& l = levels[0];
    // The analytics event for a level's rating is named with this same text.
    EXPECT_EQ(l.ToString(), "_1_Timing_rate");
    EXPECT_EQ(l.LevelLockedKey, "o1");
    EXPECT_EQ(l.rewardType, LevelRewardTypes::Car);
    EXPECT_EQ(l.rewardCarId, 7);
    // The entry gives no mode of its own; it is expected to match the Type of the record around
    // it.
    EXPECT_EQ(l.entry.levelModeTypes, LevelModeTypes::Timing);
    EXPECT_EQ(l.entry.ObstacleString, "0 0 0 1 0 0 0 4 0 0 0");
    EXPECT_FLOAT_EQ(l.entry.FinishTimeSecond, 40);
    EXPECT_EQ(l.entry.RewardThird, 40);
}

TEST(LevelLoader, ABrokenStringIsOneMessageNamingFileLevelAndPosition) {
    std::string entry = kGoodEntry;
    // 21 is the length of eleven digits and ten spaces. The x takes the place of the last digit,
    // at zero-based character 20, which is the position the message has to give.
    entry.replace(entry.find("0 0 0 0 0 1 0 1 0 0 0"), 21, "0 0 0 0 0 1 0 1 0 0 x");
    std::vector<BaseLevel> levels;
    std::vector<std::string> errors;
    EXPECT_FALSE(LevelManager::LoadText(OneLevel(entry), "data/levels.json", levels, errors));
    ASSERT_EQ(errors.size(), 1u);
    const std::string& m = errors[0];
    EXPECT_NE(m.find("data/levels.json"), std::string::npos) << m;
    EXPECT_NE(m.find("levels[0]"), std::string::npos) << m;
    EXPECT_NE(m.find("ShowCoinString, character 20"), std::string::npos) << m;
    // The faulty level must not be left in the list.
    EXPECT_TRUE(levels.empty());
}

// In order: an entry whose mode differs from the record's Type, a three-star time of 45 that is
// slower than the two-star time of 40, a car reward that names no car, and an unknown field.
TEST(LevelLoader, RefusesRecordsTheRulesCannotRate) {
    const struct {
        std::string text;
        const char* field;
    } cases[] = {
        {OneLevel(kGoodEntry + R"(, "levelModeTypes": "Racing")"), "levelModeTypes"},
        {OneLevel(R"("LevelRoadString": "2 2 2 2 2 2 2", "ShowCoinString": "0 0 0 0 0 0 0",
                     "CoinPositionString": "0 0 0 0 0 0 0", "ObstacleString": "0 0 0 0 0 0 0",
                     "FinishTime": 60, "FinishTimeFirst": 45, "FinishTimeSecond": 40, "FinishTimeThird": 50)"),
         "FinishTimeFirst"},
        {OneLevel(kGoodEntry, R"(, "rewardType": "Car")"), "rewardCarId"},
        {OneLevel(kGoodEntry, R"(, "Colour": 2)"), "Colour"},
    };
    for (const auto& c : cases) {
        std::vector<BaseLevel> levels;
        std::vector<std::string> errors;
        EXPECT_FALSE(LevelManager::LoadText(c.text, "levels.json", levels, errors)) << c.field;
        ASSERT_FALSE(errors.empty()) << c.field;
        // Only the first message is compared, so the fault under test has to be reported first.
        EXPECT_NE(errors[0].find(c.field), std::string::npos) << errors[0];
    }
}

TEST(LevelLoader, TwoLevelsMayNotShareAKey) {
    // Each # becomes the level's digit, so names and keys differ between the copies except for the
    // star key, which has no # and stays equal.
    const std::string level =
        R"({"Name": "#", "Type": "Racing", "LevelRetryTimesKey": "r#", "LevelPlayTimeKey": "p#",
        "LevelStarKey": "shared", "LevelFinishKey": "f#", "LevelLockedKey": "o#", "entry": {
        "LevelRoadString": "2 2 2 2 2 2 2", "ShowCoinString": "0 0 0 0 0 0 0",
        "CoinPositionString": "0 0 0 0 0 0 0", "ObstacleString": "0 0 0 0 0 0 0"}})";
    std::string first = level, second = level;
    for (char& ch : first)
        if (ch == '#') ch = '1';
    for (char& ch : second)
        if (ch == '#') ch = '2';
    std::vector<BaseLevel> levels;
    std::vector<std::string> errors;
    EXPECT_FALSE(LevelManager::LoadText(R"({"levels": [)" + first + "," + second + "]}", "levels.json",
                                        levels, errors));
    // A single message also shows that the rest of both records is acceptable, including Racing
    // entries without finish times and roads of seven pieces.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"shared\" is used twice"), std::string::npos) << errors[0];
}

TEST(ShippedLevels, LoadAndCoverEveryGoalTypeWithThePrizeCars) {
    std::vector<BaseLevel> levels;
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelManager::LoadFile({}, levels, errors)) << (errors.empty() ? "" : errors[0]);
    EXPECT_GE(levels.size(), 36u);
    std::set<LevelModeTypes> types;
    std::set<int> prizes;
    for (const BaseLevel& l : levels) {
        types.insert(l.Type);
        // A negative id means the level gives no car.
        if (l.rewardCarId >= 0) prizes.insert(l.rewardCarId);
    }
    // The five goal types are Timing, Racing, Collecting, Obstacle and Special.
    EXPECT_EQ(types.size(), 5u);
    // An exact match: changing a prize car in the level data means changing this list too.
    EXPECT_EQ(prizes, (std::set<int>{7, 13, 19, 24, 28, 33, 41}));
}

} // namespace
