// One stored value: read once with its default, written through at once, booleans as 1 and 0.
#include "common/StoredValue.h"
#include "engine/prefs/PrefsStore.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// The current store is a plain pointer to prefs, set before each test and cleared before prefs is
// destroyed, so it does not dangle between tests.
struct StoredValueTest : ::testing::Test {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    void SetUp() override { td::Prefs::SetCurrent(prefs.get()); }
    void TearDown() override { td::Prefs::SetCurrent(nullptr); }
};

TEST_F(StoredValueTest, FirstReadLoadsThenTheCacheAnswersAndWritesGoThrough) {
    StoredValue<int> coins{"CurrencyKey", 7};
    EXPECT_EQ(coins.Get(), 7) << "an absent key reads as its default";
    // Written past the cached value, so the next Get() tells a cached answer from a fresh read.
    prefs->SetInt("CurrencyKey", 40);
    EXPECT_EQ(coins.Get(), 7) << "read once, then cached";
    coins.Reload();
    EXPECT_EQ(coins.Get(), 40);
    coins.Set(55);
    EXPECT_EQ(prefs->GetInt("CurrencyKey", 0), 55) << "stored at once";

    StoredValue<float> best{"HighScore", 0};
    best.Set(12.5f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("HighScore", 0), 12.5f);
    StoredValue<std::string> name{"Name", "none"};
    EXPECT_EQ(name.Get(), "none");
}

TEST_F(StoredValueTest, BooleansAreStoredAsOneAndZeroAndOnlyOneReadsTrue) {
    StoredValue<bool> shown{"TutorialShown", false};
    shown.Set(true);
    // The fallback of -1 tells a stored 0 or 1 from a missing key.
    EXPECT_EQ(prefs->GetInt("TutorialShown", -1), 1);
    shown.Set(false);
    EXPECT_EQ(prefs->GetInt("TutorialShown", -1), 0);
    prefs->SetInt("TutorialShown", 2);
    shown.Reload();
    EXPECT_FALSE(shown.Get()) << "only 1 is true";
    StoredValue<bool> on{"Absent", true};
    EXPECT_TRUE(on.Get()) << "a true default reads as true";
}

TEST_F(StoredValueTest, AnotherKeyDropsTheCache) {
    prefs->SetInt("aSkin", 1);
    StoredValue<bool> flag{"bSkin", false};
    EXPECT_FALSE(flag.Get());
    // The cache still holds false from bSkin; the new key has to discard it for the stored 1 of
    // aSkin to be read, without a call to Reload().
    flag.SetKey("aSkin");
    EXPECT_TRUE(flag.Get());
}

} // namespace
