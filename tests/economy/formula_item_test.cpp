// Prices and powers: the geometric formula, and the item that keeps its level in
// the store and caches what it computed from it.
#include "engine/prefs/PrefsStore.h"
#include "progress/FormulaHelper.h"
#include "progress/UpgradeManager.h"
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using CorvidGames::Economy::FormulaHelper;
using CorvidGames::Upgrade::UpgradeContent;
using CorvidGames::Upgrade::UpgradeInfo;
using CorvidGames::Upgrade::UpgradeUserDetail;

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// One row of the table: value is the whole-number price, cut down and kept within 64 bits, while
// precise is the same product as a double, which may be fractional, negative or infinite.
struct FormulaCase {
    double base;
    float multiplier;
    int level;
    std::uint64_t value;
    double precise;
};

TEST(FormulaHelper, TableOfValues) {
    const FormulaCase cases[] = {
        {100, 1.5f, 2, 225, 225.0},                          // the worked example
        {10, 1.15f, 1, 11, 10 * static_cast<double>(1.15f)}, // 11.5 truncated, not rounded
        {100, 1.5f, 0, 100, 100.0},                          // level 0 is the base
        {100, 2.0f, -1, 50, 50.0},                           // negative levels give fractions
        {100, 2.0f, -2, 25, 25.0},                           // the price at the new-record default level
        {3, 1.0f, 500, 3, 3.0},                              // a factor of 1 never grows
        {0, 7.0f, 9, 0, 0.0},                                // nothing stays nothing
        {1e19, 2.0f, 1, kMax, 2e19},                         // beyond 64 bits saturates
        {1e300, 10.0f, 400, kMax, HUGE_VAL},                 // the float power itself overflows
        {-5, 2.0f, 1, 0, -10.0},                             // a negative base has no price
    };
    for (const FormulaCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " x " << c.multiplier << "^" << c.level);
        // Converting a double outside the 64-bit range is undefined in C++, so the formula has to
        // catch both ends first: 1e19 still fits, 2e19 gives kMax, and -10 gives 0.
        EXPECT_EQ(FormulaHelper::CalculateValue(c.base, c.multiplier, c.level), c.value);
        EXPECT_DOUBLE_EQ(FormulaHelper::CalculateValuePrecise(c.base, c.multiplier, c.level), c.precise);
    }
}

TEST(FormulaHelper, PowerIsTakenInSinglePrecision) {
    // 1.1f^3 in float differs from 1.1^3 in double; the formula keeps the float result.
    const float f = std::pow(1.1f, 3.0f);
    // The expected value follows the same order: power in float, then widened to double, then
    // multiplied by the base.
    EXPECT_DOUBLE_EQ(FormulaHelper::CalculateValuePrecise(1000, 1.1f, 3), static_cast<double>(f) * 1000);
}

class ItemTest : public ::testing::Test {
protected:
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    // Members are initialized in the order they are declared, so the store exists by the time this
    // comma expression makes it current. The destructor body runs before the members are
    // destroyed, so the pointer is cleared while the store is still alive.
    int set = (td::Prefs::SetCurrent(prefs.get()), 0);
    ~ItemTest() override { td::Prefs::SetCurrent(nullptr); }

    // With these numbers the price is 10 x 1.15^(level - 1) and the power is 2 x 1.5^level, so the
    // price runs one level behind the power.
    static std::shared_ptr<UpgradeInfo> Record(int defaultLevel = -1) {
        auto info = std::make_shared<UpgradeInfo>();
        info->SaveKey = "Upgrade_Test";
        info->DefaultLevel = defaultLevel;
        info->MaxLevel = 3;
        info->basePrice = 10;
        info->priceIncreaseFactor = 1.15f;
        info->basePower = 2;
        info->powerIncreaseFactor = 1.5f;
        return info;
    }
};

TEST_F(ItemTest, ReadingTheLevelStoresTheDefaultInitDoesNot) {
    UpgradeUserDetail viaInit(Record(-1));
    viaInit.Init();
    EXPECT_EQ(viaInit.CurrentLevel(), -1);
    EXPECT_FALSE(prefs->HasKey("Upgrade_Test"));

    // No Init this time: the first read finds no key, answers the default and writes it. The
    // fallback of 99 shows that the -1 really comes from the store.
    UpgradeUserDetail viaRead(Record(-1));
    EXPECT_EQ(viaRead.CurrentLevel(), -1);
    EXPECT_EQ(prefs->GetInt("Upgrade_Test", 99), -1);
}

TEST_F(ItemTest, LevelsPersistResetGoesToZeroAndCompletionIsNotClamped) {
    UpgradeUserDetail item(Record(-1));
    // Two steps from the default: -1 to 0, then 0 to 1.
    item.IncreaseLevel();
    item.IncreaseLevel();
    EXPECT_EQ(prefs->GetInt("Upgrade_Test"), 1);
    // Reset means level 0, not the record's default of -1.
    item.ResetLevel();
    EXPECT_EQ(item.CurrentLevel(), 0);
    for (int i = 0; i < 5; ++i)
        item.IncreaseLevel();
    // Five steps from 0 pass the MaxLevel of 3, and the level still counts as completed.
    EXPECT_EQ(item.CurrentLevel(), 5);
    EXPECT_TRUE(item.IsCompleted());

    UpgradeUserDetail nextLaunch(Record(-1));
    nextLaunch.Init();
    EXPECT_EQ(nextLaunch.CurrentLevel(), 5);
}

TEST_F(ItemTest, PriceAndPowerFollowTheLevelAndAreCachedBetweenChanges) {
    // The test keeps its own pointer to the record, so it can change the numbers behind the item's
    // back.
    auto record = Record(0);
    UpgradeUserDetail item(record);
    item.Init();
    // Level 0: the price is basePrice / factor; at the default level -1 it would be / factor^2.
    EXPECT_EQ(item.GetCurrentPrice(), 8u);
    EXPECT_DOUBLE_EQ(item.GetCurrentPower(), 2.0);
    item.SetCurrentLevel(2);
    EXPECT_EQ(item.GetCurrentPrice(), 11u); // 11.5 truncated
    EXPECT_DOUBLE_EQ(item.GetCurrentPower(), 4.5);

    // The record changes, the level does not: both answers come from the caches.
    record->basePrice = 1000;
    record->basePower = 1000;
    // Recomputed at level 2, the price would be about 1150 and the power 2250.
    EXPECT_EQ(item.GetCurrentPrice(), 11u);
    EXPECT_DOUBLE_EQ(item.GetCurrentPower(), 4.5);
    // Any level change marks them for recomputation.
    item.IncreaseLevel();
    EXPECT_EQ(item.GetCurrentPrice(), 1322u); // 1000 x 1.15^2
    // Level 3 now: 1.5^3 = 3.375.
    EXPECT_DOUBLE_EQ(item.GetCurrentPower(), 1000.0 * 3.375);
    // Init drops the cached price as well, even though the level stays at 3: 10 x 1.15^2 = 13.2,
    // cut to 13.
    item.Init();
    record->basePrice = 10;
    EXPECT_EQ(item.GetCurrentPrice(), 13u);
}

TEST(UpgradeContent, ShippedItemsLoadAndBadRecordsAreNamed) {
    UpgradeContent content;
    std::vector<std::string> errors;
    ASSERT_TRUE(content.Load(TD_SOURCE_ASSETS "/data/upgrades.json", errors)) << errors.front();
    ASSERT_GE(content.items.size(), 3u);
    EXPECT_EQ(content.MakeGroup().Count(), static_cast<int>(content.items.size()));

    UpgradeContent bad;
    errors.clear();
    // The second record has two faults, a repeated Id and a price factor that is text. Both must
    // be named from one Parse, so reading goes on after the first error.
    EXPECT_FALSE(bad.Parse("upgrades.json",
                           R"({"items": [{"Id": 1, "Name": "A", "SaveKey": "k", "ThemeColor": "#FFFFFF",
                                "powerIncreaseFactor": 1.1, "priceIncreaseFactor": 1.2, "basePower": 1,
                                "basePrice": 1},
                               {"Id": 1, "Name": "B", "SaveKey": "k", "ThemeColor": "#FFFFFF",
                                "powerIncreaseFactor": 1.1, "priceIncreaseFactor": "x", "basePower": 1,
                                "basePrice": 1}]})",
                           errors));
    std::string all;
    for (const std::string& e : errors)
        all += e + "\n";
    EXPECT_NE(all.find("\"Id\""), std::string::npos) << all;
    EXPECT_NE(all.find("priceIncreaseFactor"), std::string::npos) << all;
    EXPECT_TRUE(bad.items.empty()); // nothing half-read is kept

    for (const char* key : {"\"\"", "\"up\\u001bgrade\""}) {
        SCOPED_TRACE(key);
        UpgradeContent unusable;
        errors.clear();
        EXPECT_FALSE(unusable.Parse("upgrades.json",
                                    std::string(R"({"items": [{"Id": 1, "Name": "A", "SaveKey": )") + key +
                                        R"(, "ThemeColor": "#FFFFFF", "powerIncreaseFactor": 1.1,
                                        "priceIncreaseFactor": 1.2, "basePower": 1, "basePrice": 1}]})",
                                    errors));
        // The rest of the record is valid, so the key must be the only complaint.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("SaveKey"), std::string::npos) << errors[0];
    }
}

} // namespace
