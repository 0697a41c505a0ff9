/*
 * Tests the two checks on the number strings of a level. ParseLevelInts reads one string or gives
 * the position and reason of its first fault; CheckLevelStrings applies this to the four strings
 * of an entry and then checks that they fit together as a road. Both are driven by tables of
 * cases, with positions and piece numbers counted from 0.
 */
#include "levels/LevelStrings.h"
#include <gtest/gtest.h>

using namespace CorvidGames;

namespace {

// Only one of values and errorPos is compared, depending on ok; the other is just filler.
struct IntsCase {
    const char* text;
    bool ok;
    std::vector<int> values; // when ok
    std::size_t errorPos;    // when not
};

class ParseLevelIntsTest : public ::testing::TestWithParam<IntsCase> {};

TEST_P(ParseLevelIntsTest, ReadsValuesOrNamesTheFaultyCharacter) {
    const IntsCase& c = GetParam();
    std::vector<int> out;
    // A start value no case expects, so a parser that fails without setting the position is
    // noticed.
    std::size_t pos = 999;
    std::string why;
    EXPECT_EQ(ParseLevelInts(c.text, out, pos, why), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(out, c.values) << c.text;
    } else {
        EXPECT_EQ(pos, c.errorPos) << c.text << ": " << why;
        EXPECT_FALSE(why.empty());
    }
}

// Values are separated by exactly one space, with none at either end. In "2  2" the fault is the
// second space, at 2. In "2 - 2" it is the character after the minus, at 3, where a digit was due.
// A number too large for an int is reported at its first character.
INSTANTIATE_TEST_SUITE_P(Grammar, ParseLevelIntsTest,
                         ::testing::Values(IntsCase{"2 2 0 1", true, {2, 2, 0, 1}, 0},
                                           IntsCase{"7", true, {7}, 0},
                                           IntsCase{"-1 0 12", true, {-1, 0, 12}, 0},
                                           IntsCase{"", false, {}, 0}, IntsCase{" 2 2", false, {}, 0},
                                           IntsCase{"2 2 ", false, {}, 3}, IntsCase{"2  2", false, {}, 2},
                                           IntsCase{"2,2", false, {}, 1}, IntsCase{"2 x 2", false, {}, 2},
                                           IntsCase{"2 - 2", false, {}, 3}, IntsCase{"2\t2", false, {}, 1},
                                           IntsCase{"1.5", false, {}, 1},
                                           IntsCase{"99999999999", false, {}, 0}));

// The arguments follow the order road, coins, coin positions, obstacles; mixing them up would
// still compile.
LevelRoadEntry Entry(const char* roads, const char* coins, const char* slots, const char* obstacles) {
    LevelRoadEntry e;
    e.LevelRoadString = roads;
    e.ShowCoinString = coins;
    e.CoinPositionString = slots;
    e.ObstacleString = obstacles;
    return e;
}

// Holds only the beginning of the expected message, so the wording after it may change freely.
struct EntryCase {
    LevelRoadEntry entry;
    const char* messageStart; // empty: the entry is good
};

class CheckLevelStringsTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CheckLevelStringsTest, AcceptsGoodEntriesAndNamesWhereBadOnesBreak) {
    const EntryCase& c = GetParam();
    std::string message;
    const bool ok = CheckLevelStrings(c.entry, message);
    if (std::string(c.messageStart).empty()) {
        EXPECT_TRUE(ok) << message;
    } else {
        EXPECT_FALSE(ok);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
    }
}

// Eleven values with single spaces take 21 characters, so value n sits at character 2n. That gives
// the positions below: the a as fourth value is at 6, a doubled space before the last value at 20,
// and a trailing space at 21.
constexpr const char* kEleven = "2 2 2 2 0 2 1 2 2 2 2";
constexpr const char* kZeros = "0 0 0 0 0 0 0 0 0 0 0";

// The last three rows parse well and fail as roads: type 0 at the start, type 3 as piece 7, and a
// road of only six pieces.
INSTANTIATE_TEST_SUITE_P(
    Entries, CheckLevelStringsTest,
    ::testing::Values(
        // The eleven-piece example: coins on pieces 5 and 7, obstacles on 3 and 7.
        EntryCase{Entry(kEleven, "0 0 0 0 0 1 0 1 0 0 0", "0 0 0 0 0 2 0 1 0 0 0", "0 0 0 1 0 0 0 4 0 0 0"),
                  ""},
        // Extra values after the n-th are ignored; an unknown piece type lays a straight.
        EntryCase{Entry("2 2 2 9 0 2 1 2 2 2 2", "0 0 0 0 0 0 0 0 0 0 0 1 1", kZeros, kZeros), ""},
        EntryCase{Entry(kEleven, "0 0 0 0 0 0 0 0 0 0", kZeros, kZeros), "ShowCoinString: 10 values for 11"},
        EntryCase{Entry(kEleven, kZeros, "0 0 0 0 0 0 0 0 0 0  0", kZeros),
                  "CoinPositionString, character 20"},
        EntryCase{Entry("2 2 2 2 0 2 1 2 2 2 2 ", kZeros, kZeros, kZeros), "LevelRoadString, character 21"},
        EntryCase{Entry(kEleven, kZeros, kZeros, "0 0 0 a 0 0 0 0 0 0 0"), "ObstacleString, character 6"},
        EntryCase{Entry("0 2 2 2 0 2 1 2 2 2 2", kZeros, kZeros, kZeros), "piece 0:"},
        EntryCase{Entry("2 2 2 2 0 2 1 3 2 2 2", kZeros, kZeros, kZeros), "piece 7:"},
        EntryCase{Entry("2 2 2 2 2 2", "0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 0"),
                  "LevelRoadString: 6 pieces"}));

} // namespace
