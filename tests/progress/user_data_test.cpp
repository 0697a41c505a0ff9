/*
 * Checks how player progress is kept in the preference store and what the code makes of it on the
 * next read: currency, best score, selections, counters and unlock flags. Where stored values
 * matter at launch, a test fills a MemoryPrefs by hand first and only then starts a Launch,
 * because the user data object loads its values then and answers from its cache afterwards.
 * Results are compared both through the accessors and through the raw keys, so a cache and the
 * store cannot drift apart unnoticed. Closing a Launch's scope and starting another over the same
 * prefs plays the part of quitting and reopening the app. Car and road records read their own keys
 * on first use, so they are also tested without a launch.
 */
#include "ProgressFixture.h"
#include "engine/prefs/PrefsStore.h"
#include "market/CarSetup.h"
#include "market/RoadAttrs.h"
#include "progress/CarUserDataManager.h"
#include "progress/DailyRewardsManager.h"
#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace progress_test;
using td::PrefType;
using td::PrefValue;

namespace {

// Lies between 12 and 13, so the two int scores tried against it fall on either side, and differs
// from 0, so a best score that was never stored can be told from a plain zero.
constexpr float kDefaultHighscore = 12.5f;

// A probe record for the per-record keys.
std::shared_ptr<CarSetup> probeCar(CarUnlockType type = CarUnlockType::WithRubies,
                                   std::string key = "probe") {
    auto car = std::make_shared<CarSetup>();
    // The record's preference keys are formed from Key: "probe" gives probeSkin for the flag and
    // probeVedioValue for the count.
    car->Key = std::move(key);
    car->UnlockType = type;
    return car;
}

// Looks in the store itself, past the caches of the code under test, and keeps the stored type so
// that an int can be told from a float. Empty when the key is not found.
std::optional<PrefValue> stored(std::string_view key) {
    PrefValue v;
    if (!td::Prefs::Current().Find(key, v)) return std::nullopt;
    return v;
}

// What the code reads and writes, expressed in the key's stored form.
struct Probe {
    // Both members are references, so the launch and the car record must outlive the probe.
    CarUserDataManager& store;
    CarSetup& car;
};

// One key with all that the table test needs to check it. The key is spelled out by hand next to
// the constant the code uses, so changing the constant alone makes the two disagree. The functions
// hide which accessor serves the key and turn its answer into stored form, such as a bool into 0
// or 1.
struct KeyRow {
    const char* key;     // as the key table writes it
    const char* codeKey; // the constant (or formed key) the code uses
    PrefType type;
    // Compared as a variant, so the type counts as well as the number: 0 and 0.0f are not equal
    // here.
    PrefValue def;
    // Differs from def in each row; otherwise a read that ignored the store would pass as well.
    PrefValue sample;  // stored by hand before a launch, must read back
    // Not used by rows without a write function. It may equal the default, as for CountOfGame,
    // since the test also requires the key to exist after the write.
    PrefValue written; // written through the code, must land in the store
    std::function<PrefValue(Probe&)> read;
    std::function<void(Probe&, const PrefValue&)> write; // empty for read-only keys
};

// Throws std::bad_variant_access when the value holds another type, so a row that mixes its types
// fails instead of comparing something else.
int asInt(const PrefValue& v) {
    return std::get<int>(v);
}

// Kept for the whole run because the table holds c_str() pointers into these strings; pointers
// into temporaries would dangle as soon as the row was built.
const std::string kProbeSkin = SkinSetup::FormatKey(SkinSetup::SkinKeyFormat, "probe");
const std::string kProbeVideos = SkinSetup::FormatKey(SkinSetup::VedioValueKeyFormat, "probe");

std::vector<KeyRow> keyTable() {
    using S = CarUserDataManager;
    // The best score can be written only through AddNewScore, which refuses anything lower than
    // the current best. Its row therefore writes 90, above both the default of 12.5 and the sample
    // of 40.
    return {
        // Read at launch: 0 means this launch is the first; the launch itself then stores 1.
        {"IsNewUser",
         S::NewUserKey,
         PrefType::Int,
         0,
         1,
         1,
         [](Probe& p) { return PrefValue(p.store.IsNewUser() ? 0 : 1); },
         {}},
        {"HighScore", S::HighScoreKey, PrefType::Float, kDefaultHighscore, 40.0f, 90.0f,
         [](Probe& p) { return PrefValue(p.store.HighScore()); },
         [](Probe& p, const PrefValue& v) { p.store.AddNewScore(std::get<float>(v)); }},
        {"CurrencyKey", S::CurrencyKey, PrefType::Int, 0, 250, 777,
         [](Probe& p) { return PrefValue(p.store.Currency()); },
         [](Probe& p, const PrefValue& v) { p.store.SetCurrency(asInt(v)); }},
        {"CountOfGame", S::PlayCounterKey, PrefType::Int, 0, 3, 0,
         [](Probe& p) { return PrefValue(p.store.PlayCounter()); },
         [](Probe& p, const PrefValue& v) { p.store.SetPlayCounter(asInt(v)); }},
        {"TutorialShowCounter", S::TutorialShowCounterKey, PrefType::Int, 0, 2, 5,
         [](Probe& p) { return PrefValue(p.store.TutorialShowCounter()); },
         [](Probe& p, const PrefValue& v) { p.store.SetTutorialShowCounter(asInt(v)); }},
        {"TutorialShown",
         S::TutorialShownKey,
         PrefType::Int,
         0,
         1,
         1,
         [](Probe& p) { return PrefValue(p.store.IsTutorialShown() ? 1 : 0); },
         {}},
        // Stored inverted: 1 means sound on.
        {"SoundSettingKey", S::SoundSettingKey, PrefType::Int, 1, 0, 0,
         [](Probe& p) { return PrefValue(p.store.IsSoundDisabled() ? 0 : 1); },
         [](Probe& p, const PrefValue& v) { p.store.SetIsSoundDisabled(asInt(v) == 0); }},
        {"GameCarIndex", S::CarPrefsValue, PrefType::Int, 4, 7, 12,
         [](Probe& p) { return PrefValue(p.store.SelectedCarIndex()); },
         [](Probe& p, const PrefValue& v) { p.store.SetSelectedCarIndex(asInt(v)); }},
        {"GameRoadIndex", S::RoadPrefsValue, PrefType::Int, 0, 3, 2,
         [](Probe& p) { return PrefValue(p.store.SelectedRoadIndex()); },
         [](Probe& p, const PrefValue& v) { p.store.SetSelectedRoadIndex(asInt(v)); }},
        {"probeSkin", kProbeSkin.c_str(), PrefType::Int, 0, 1, 1,
         [](Probe& p) { return PrefValue(p.car.IsUnlocked() ? 1 : 0); },
         [](Probe& p, const PrefValue& v) { p.car.SetIsUnlocked(asInt(v) == 1); }},
        {"probeVedioValue", kProbeVideos.c_str(), PrefType::Int, 0, 2, 3,
         [](Probe& p) { return PrefValue(p.car.AccumulatedValue()); },
         [](Probe& p, const PrefValue& v) { p.car.SetAccumulatedValue(asInt(v)); }},
        // Read only here: the daily rewards own it.
        {"ClaimedCars",
         DailyRewardsManager::ClaimedCarsKey,
         PrefType::Int,
         0,
         3,
         3,
         [](Probe&) { return PrefValue(DailyRewardsManager::StoredClaimedCars()); },
         {}},
    };
}

} // namespace

// Every key the two store classes and the catalogue records own, with its type and default,
// checked against the code: a misspelt key or a changed default fails here.
TEST(UserDataKeyTableTest, EveryKeyMatchesItsNameTypeAndDefault) {
    for (const KeyRow& row : keyTable()) {
        SCOPED_TRACE(row.key);
        EXPECT_STREQ(row.codeKey, row.key);
        {
            // First half: an empty store. The block ends the launch and its preferences together,
            // so nothing written here reaches the second half.
            MemoryPrefs prefs;
            Launch launch(kDefaultHighscore);
            auto car = probeCar();
            Probe p{*launch.store, *car};
            // Has to come before the write, while the key still has no value set through the code.
            EXPECT_EQ(row.read(p), row.def) << "an absent key reads its default";
            if (row.write) {
                row.write(p, row.written);
                const auto v = stored(row.key);
                // Stops the test here because the lines below dereference v, which is undefined
                // for an empty optional.
                ASSERT_TRUE(v.has_value()) << "written at once under the key as written";
                EXPECT_EQ(td::TypeOf(*v), row.type);
                EXPECT_EQ(*v, row.written);
                EXPECT_EQ(row.read(p), row.written) << "the cache follows the write";
            }
        }
        {
            // Second half: the value is in the store before the launch, since a launched object
            // would not notice a key changed afterwards.
            MemoryPrefs prefs;
            // Checks the row itself: a sample of another type would make the std::get calls below
            // throw.
            ASSERT_EQ(td::TypeOf(row.sample), row.type);
            if (row.type == PrefType::Int)
                prefs->SetInt(row.key, asInt(row.sample));
            else
                prefs->SetFloat(row.key, std::get<float>(row.sample));
            Launch launch(kDefaultHighscore);
            // A new record, because a record keeps its flag and count after the first read.
            auto car = probeCar();
            Probe p{*launch.store, *car};
            EXPECT_EQ(row.read(p), row.sample) << "a stored value is read from the key as written";
        }
    }
}

TEST(UserDataTest, FirstLaunchIsNewUntilQuitAndStoresItsDefaults) {
    MemoryPrefs prefs;
    {
        // The inner scope is one run of the app. Its end quits that run, while prefs lives on for
        // the second.
        Launch first(kDefaultHighscore);
        EXPECT_TRUE(first.store->IsNewUser());
        EXPECT_EQ(prefs->GetInt("IsNewUser", -1), 1) << "already 1 for any later reader";
        // The fallback of -1 is not a value expected here, so a missing key shows up as a failure
        // instead of passing for a stored 0.
        EXPECT_EQ(prefs->GetInt("GameCarIndex", -1), 4);
        EXPECT_EQ(prefs->GetInt("GameRoadIndex", -1), 0);
        EXPECT_EQ(prefs->GetInt("CurrencyKey", -1), 0);
        EXPECT_FLOAT_EQ(first.store->HighScore(), kDefaultHighscore);
        // The default best score is not stored at launch as the selections are: the object answers
        // 12.5 while a direct read with a fallback of 0 gets 0.
        EXPECT_FLOAT_EQ(prefs->GetFloat("HighScore", 0), 0) << "the continue panel's direct read sees 0";
        // The key already holds 1 when this frame runs, so the flag must come from what was read
        // at launch and not from the key.
        first.engine.Tick(1.0f / 60.0f);
        EXPECT_TRUE(first.store->IsNewUser()) << "keeps its value until the app quits";
        EXPECT_EQ(CarUserDataManager::Instance(), first.store);
        EXPECT_EQ(VexUserDataManager::Instance(), first.store) << "one object behind both accessors";
    }
    // Finds the 1 stored by the first launch, so the user is no longer new.
    Launch second(kDefaultHighscore);
    EXPECT_FALSE(second.store->IsNewUser());
}

TEST(UserDataTest, InstanceIsEmptyWhenTheSingletonIsTheBaseClass) {
    MemoryPrefs prefs;
    // With the base class as the singleton, the derived accessor answers null instead of a pointer
    // of the wrong type, so code using it must allow for null.
    Launch<VexUserDataManager> base;
    EXPECT_EQ(VexUserDataManager::Instance(), base.store);
    EXPECT_EQ(CarUserDataManager::Instance(), nullptr);
}

TEST(UserDataTest, AddNewScoreKeepsTheBestAndCountsATie) {
    // An equal score counts as a new best, even 0 against 0. The two last rows fix that scores
    // which are not finite are refused: NaN fails any comparison by itself, but infinity would
    // pass a bare "score >= best".
    struct Case {
        float best, score;
        bool newBest;
        float after;
    } cases[] = {
        {50, 49.5f, false, 50},
        {50, 50, true, 50},
        {50, 51, true, 51},
        {0, 0, true, 0},
        {50, std::numeric_limits<float>::quiet_NaN(), false, 50},
        {50, std::numeric_limits<float>::infinity(), false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "best " << c.best << ", score " << c.score);
        MemoryPrefs prefs;
        prefs->SetFloat("HighScore", c.best);
        Launch launch;
        // Set after the launch has loaded c.best, so the call must compare with its cache.
        // Compared with the key, 49.5 would beat -1 and be taken for a new best.
        prefs->SetFloat("HighScore", -1); // marks whether the call writes
        EXPECT_EQ(launch.store->AddNewScore(c.score), c.newBest);
        EXPECT_FLOAT_EQ(launch.store->HighScore(), c.after);
        // A refused score leaves the marker at -1, while a tie such as 50 against 50 writes 50
        // again.
        EXPECT_FLOAT_EQ(prefs->GetFloat("HighScore", 0), c.newBest ? c.after : -1.0f);
    }
    MemoryPrefs prefs;
    // Nothing is stored here, so the best is the default of 12.5: 12 loses to it and 13 beats it.
    Launch launch(kDefaultHighscore);
    EXPECT_FALSE(launch.store->AddNewScore(12)) << "the int form compares as a float";
    EXPECT_TRUE(launch.store->AddNewScore(13));
    EXPECT_FLOAT_EQ(prefs->GetFloat("HighScore", 0), 13.0f);
}

// The balance is a signed 32-bit value: adding saturates at INT32_MAX instead of wrapping,
// and no amount takes it below 0.
TEST(UserDataTest, BalanceAdditionSaturates) {
    constexpr int kMax = std::numeric_limits<int>::max();
    // INT_MIN is among the amounts because it has no positive counterpart in an int, so code that
    // negates the amount would overflow. The rows with -50 show that only the result is limited:
    // -50 + 80 gives 30, where raising the balance to 0 first would give 80.
    struct Case {
        int balance, amount, expected;
    } cases[] = {
        {100, 23, 123}, {kMax - 5, 5, kMax}, {kMax - 5, 10, kMax}, {kMax, kMax, kMax}, {10, -3, 7},
        {5, -10, 0},    {0, INT_MIN, 0},     {kMax, INT_MIN, 0},   {-50, 10, 0},       {-50, 80, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VexUserDataManager::BalanceAfterAdding(c.balance, c.amount), c.expected)
            << c.balance << " + " << c.amount;

    MemoryPrefs prefs;
    {
        Launch launch;
        // The sum would be 999 above the limit, so kMax is what gets stored.
        launch.store->SetCurrency(VexUserDataManager::BalanceAfterAdding(kMax - 1, 1000));
    }
    Launch again;
    EXPECT_EQ(again.store->Currency(), kMax) << "the saturated balance survives a relaunch";
}

TEST(UserDataTest, ValueOfAnotherTypeReadsAsItsExactValueOrAsTheDefaultWithAWarning) {
    // Each row stores a value of another type than the code expects. 208.0f and "208" are exactly
    // 208 and are taken, while 2.5 would lose its fraction and gives way to the default. For
    // GameCarIndex, rounding 3.5 would give 4 just like the default, so there only the warning
    // tells the two apart.
    struct Case {
        const char* key;
        PrefValue stored;
        // The last two rows ignore the argument, because their keys are read by a car record and
        // by the daily rewards.
        std::function<bool(CarUserDataManager&)> reads;
        bool warns; // does not convert exactly: the default, with a warning
    } cases[] = {
        {"CurrencyKey", std::string("lots"), [](CarUserDataManager& s) { return s.Currency() == 0; }, true},
        {"CurrencyKey", 208.0f, [](CarUserDataManager& s) { return s.Currency() == 208; }, false},
        {"CurrencyKey", std::string("208"), [](CarUserDataManager& s) { return s.Currency() == 208; }, false},
        {"HighScore", std::string("high"),
         [](CarUserDataManager& s) { return s.HighScore() == kDefaultHighscore; }, true},
        {"HighScore", 99, [](CarUserDataManager& s) { return s.HighScore() == 99.0f; }, false},
        {"GameCarIndex", 3.5f, [](CarUserDataManager& s) { return s.SelectedCarIndex() == 4; }, true},
        {"SoundSettingKey", std::string("off"), [](CarUserDataManager& s) { return !s.IsSoundDisabled(); },
         true},
        {"CountOfGame", 2.5f, [](CarUserDataManager& s) { return s.PlayCounter() == 0; }, true},
        {"CountOfGame", 2.0f, [](CarUserDataManager& s) { return s.PlayCounter() == 2; }, false},
        {"probeSkin", std::string("yes"), [](CarUserDataManager&) { return !probeCar()->IsUnlocked(); },
         true},
        {"ClaimedCars", 4.5f,
         [](CarUserDataManager&) { return DailyRewardsManager::StoredClaimedCars() == 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + testing::PrintToString(c.stored));
        MemoryPrefs prefs;
        // Goes through the backend with the variant as it is, so the same line serves int, float
        // and string rows.
        ASSERT_TRUE(prefs->Backend().Write(c.key, c.stored));
        // Has to exist before the launch: a warning may already be logged while the values load,
        // before c.reads runs.
        LogCapture log;
        Launch launch(kDefaultHighscore);
        EXPECT_TRUE(c.reads(*launch.store));
        // Looks for the key in its quotes, so that a warning about some other key is not counted.
        const int warnings = log.Count(td::LogLevel::Warning, {std::string("\"") + c.key + "\""});
        if (c.warns) {
            // At least one and not exactly one, so a key that is read more than once may warn
            // again.
            EXPECT_GE(warnings, 1);
        } else {
            EXPECT_EQ(warnings, 0);
        }
    }
}

TEST(UserDataTest, SoundSwitchedTwiceIsBackOn) {
    MemoryPrefs prefs;
    Launch launch;
    EXPECT_FALSE(launch.store->IsSoundDisabled());
    // Sets the opposite of what the getter says, as a toggle button would, so the second switch
    // works only if the getter follows the first.
    launch.store->SetIsSoundDisabled(!launch.store->IsSoundDisabled());
    // The key holds the inverse of the property: disabled is stored as 0, enabled as 1.
    EXPECT_EQ(prefs->GetInt("SoundSettingKey", -1), 0);
    launch.store->SetIsSoundDisabled(!launch.store->IsSoundDisabled());
    EXPECT_EQ(prefs->GetInt("SoundSettingKey", -1), 1);
    EXPECT_FALSE(launch.store->IsSoundDisabled());
}

TEST(UserDataTest, PlayCounterResetIsSeenByTheNextRun) {
    MemoryPrefs prefs;
    prefs->SetInt("CountOfGame", 6);
    {
        Launch launch;
        launch.store->SetPlayCounter(0);
    }
    Launch next;
    // Counts on from the stored 0 to 1. Had the reset stayed in the first launch's memory, this
    // would give 7.
    next.store->SetPlayCounter(next.store->PlayCounter() + 1);
    EXPECT_EQ(prefs->GetInt("CountOfGame", -1), 1);
}

namespace {

// Five cars (car 3 is a Level car, car 4 the default) and a road record out of place at 5.
void smallCatalogue(CarVaryGroup& cars, CarVaryGroup& roads) {
    for (int i = 0; i < 5; ++i) {
        // The default car sits at 4 because that is the position selected on a first launch.
        auto car = probeCar(i == 4   ? CarUnlockType::Default
                            : i == 3 ? CarUnlockType::Level
                                     : CarUnlockType::WithRubies,
                            "car" + std::to_string(i));
        car->Id = i;
        cars.Add(car);
    }
    // Each list gets one record of the other kind, here at position 5 and in the roads at position
    // 2, to show that typed lookups answer null for it.
    auto stray = std::make_shared<RoadAttrs>();
    stray->Key = "stray";
    cars.Add(stray);
    for (int i = 0; i < 2; ++i) {
        auto road = std::make_shared<RoadAttrs>();
        road->Key = "road" + std::to_string(i);
        road->UnlockType = i == 0 ? CarUnlockType::Default : CarUnlockType::WithRubies;
        roads.Add(road);
    }
    roads.Add(probeCar(CarUnlockType::WithRubies, "carInRoads"));
}

} // namespace

TEST(UserDataTest, CatalogueLookupsFollowPositionsAndSelections) {
    MemoryPrefs prefs;
    CarVaryGroup cars, roads;
    smallCatalogue(cars, roads);
    Launch launch(0, cars, roads);
    CarUserDataManager& s = *launch.store;

    ASSERT_NE(s.GetCurrentCarSetup(), nullptr);
    EXPECT_EQ(s.GetCurrentCarSetup()->Key, "car4") << "position 4 on first launch";
    // The lookup hands out the list's own record, not a copy, so the list keeps ownership and a
    // change made through the pointer is seen by later lookups.
    EXPECT_EQ(s.GetCar(2), s.carDetails[2].get());
    EXPECT_EQ(s.GetCurrentRoadSetup(), s.roadDetails[0].get());

    LogCapture log;
    EXPECT_EQ(s.GetCar(5), nullptr) << "a road record in the car list";
    EXPECT_EQ(s.GetCar(6), nullptr);
    EXPECT_EQ(s.GetCar(-1), nullptr);
    // Two and not three: position 5 exists but holds the wrong kind of record, which gives null
    // without this message. Counted before selection 9 is looked up, as that one is out of range
    // too.
    EXPECT_EQ(log.Count(td::LogLevel::Error, {"car index"}), 2) << "out of range is logged, not thrown";
    s.SetSelectedRoadIndex(2);
    EXPECT_EQ(s.GetCurrentRoadSetup(), nullptr) << "a car record in the road list";
    s.SetSelectedCarIndex(9);
    EXPECT_EQ(s.GetCurrentCarSetup(), nullptr) << "a stored selection outside the catalogue is not corrected";
    // The setter stores the index unchecked, so whoever asks for the current car has to allow for
    // null.
    EXPECT_EQ(prefs->GetInt("GameCarIndex", -1), 9);
}

TEST(UserDataTest, UnlockCarStoresTheFlagExceptForTheDefaultCar) {
    MemoryPrefs prefs;
    CarVaryGroup cars, roads;
    smallCatalogue(cars, roads);
    Launch launch(0, cars, roads);
    CarUserDataManager& s = *launch.store;

    EXPECT_FALSE(s.GetCar(3)->IsUnlocked());
    s.UnlockCar(3);
    EXPECT_TRUE(s.GetCar(3)->IsUnlocked());
    // The key comes from the record's Key, not from its position in the list.
    EXPECT_EQ(prefs->GetInt("car3Skin", -1), 1);

    // This car is unlocked by its type alone, so the call has nothing to record.
    s.UnlockCar(4);
    EXPECT_TRUE(s.GetCar(4)->IsUnlocked());
    EXPECT_FALSE(prefs->HasKey("car4Skin")) << "a Default car writes nothing";
}

// The unlock rule of a record by unlock type: what the stored flag and the daily car count
// make of it, and whether writing the flag stores anything.
TEST(SkinSetupTest, UnlockRulesByUnlockType) {
    // A row is one record: road picks RoadAttrs over CarSetup, and claimedCars is the daily count
    // that a car's ValueToUnlock is measured against.
    struct Case {
        CarUnlockType type;
        bool road;
        int storedFlag; // -1: absent
        int claimedCars;
        bool unlocked;
        bool writeStores;
    } cases[] = {
        {CarUnlockType::Default, false, 0, 0, true, false},
        {CarUnlockType::Default, true, 0, 0, true, false},
        {CarUnlockType::VIP, false, -1, 0, true, true},
        {CarUnlockType::VIP, true, 0, 0, true, true},
        {CarUnlockType::WithRubies, false, -1, 4, false, true},
        {CarUnlockType::WithRubies, false, 1, 0, true, true},
        {CarUnlockType::WithRubies, true, 2, 0, false, true}, // true only when 1
        {CarUnlockType::VideoWatch, false, 1, 0, true, true},
        {CarUnlockType::VideoWatch, true, -1, 0, false, true},
        {CarUnlockType::Level, false, 1, 0, true, true},
        {CarUnlockType::Mission, false, -1, 0, false, true},
        {CarUnlockType::LikeSocial, false, -1, 0, false, true},
        {CarUnlockType::DailyReward, false, 1, 1, false, true}, // the stored flag is not its rule
        {CarUnlockType::DailyReward, false, -1, 2, true, true},
        {CarUnlockType::DailyReward, true, -1, 4, false, true}, // a road skin reads its flag
        {CarUnlockType::DailyReward, true, 1, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.road ? "road " : "car ") << static_cast<int>(c.type) << " flag "
                                        << c.storedFlag << " claimed " << c.claimedCars);
        MemoryPrefs prefs;
        // For -1 the key stays absent, which tests the default apart from a stored 0.
        if (c.storedFlag >= 0) prefs->SetInt("itemSkin", c.storedFlag);
        prefs->SetInt("ClaimedCars", c.claimedCars);
        std::shared_ptr<SkinSetup> item;
        if (c.road) {
            item = std::make_shared<RoadAttrs>();
        } else {
            auto car = std::make_shared<CarSetup>();
            // Two claims are needed: a daily car is still locked with 1 counted and unlocked with
            // 2. The other types ignore this number.
            car->ValueToUnlock = 2;
            item = car;
        }
        item->Key = "item";
        item->UnlockType = c.type;
        EXPECT_EQ(item->IsUnlocked(), c.unlocked);
        // 7 is a marker that the code would not write itself. Locking turns it into 0 where the
        // type stores its flag and leaves it alone for Default. VIP records and daily cars store
        // the flag too, although it does not decide whether they are unlocked.
        prefs->SetInt("itemSkin", 7);
        item->SetIsUnlocked(false);
        EXPECT_EQ(prefs->GetInt("itemSkin", -1), c.writeStores ? 0 : 7);
    }
}

TEST(SkinSetupTest, DailyCarUnlocksTheMomentItsClaimIsCounted) {
    MemoryPrefs prefs;
    auto car = probeCar(CarUnlockType::DailyReward);
    car->ValueToUnlock = 2;
    prefs->SetInt("ClaimedCars", 1);
    EXPECT_FALSE(car->IsUnlocked());
    // Unlike the stored flag, the claim count is not cached in the record, so the same object
    // changes its answer.
    prefs->SetInt("ClaimedCars", 2);
    EXPECT_TRUE(car->IsUnlocked()) << "evaluated on every read";
    // Asking a daily car for its state leaves no flag or count behind in the store.
    EXPECT_FALSE(prefs->HasKey("probeSkin"));
    EXPECT_FALSE(prefs->HasKey("probeVedioValue"));
}

TEST(SkinSetupTest, StoredFlagAndVideoCountAreReadOnceAndShared) {
    MemoryPrefs prefs;
    // Two records of different classes with the same Key, and so with the same two preference
    // keys.
    auto a = probeCar(CarUnlockType::VideoWatch, "twin");
    auto b = std::make_shared<RoadAttrs>();
    b->Key = "twin";
    b->UnlockType = CarUnlockType::VideoWatch;

    EXPECT_FALSE(a->IsUnlocked());
    EXPECT_EQ(a->AccumulatedValue(), 0);
    // Changed behind the records' backs: a has read both keys already and keeps its answers, while
    // b has not and sees the new values.
    prefs->SetInt("twinSkin", 1);
    prefs->SetInt("twinVedioValue", 2);
    EXPECT_FALSE(a->IsUnlocked()) << "cached after the first read";
    EXPECT_EQ(a->AccumulatedValue(), 0);
    EXPECT_TRUE(b->IsUnlocked()) << "a record with the same Key shares the flag";
    EXPECT_EQ(b->AccumulatedValue(), 2);

    a->SetAccumulatedValue(3);
    EXPECT_EQ(prefs->GetInt("twinVedioValue", -1), 3);
    // A new record has nothing cached and so reads the 3 that a wrote. Asking b would not show
    // this, as it has read 2 already.
    EXPECT_EQ(probeCar(CarUnlockType::VideoWatch, "twin")->AccumulatedValue(), 3);
}
