// The market as a whole: the scroll position of the selected item, the bonus
// window across a relaunch, a selection reaching the next run and a stored
// selection the catalogue no longer has.
#include "MarketFixture.h"
#include "car/Car.h"
#include "car/PoliceCar.h"
#include "engine/core/Log.h"
#include "engine/prefs/FileTime.h"
#include "scenes/TrackScene.h"
#include "track/RoadFactory.h"

namespace {

using Market = MarketFixture;

// The expected values fit (p - 1.5) / (count - 4), limited to 0 and 1. For item 3 of 10 that is
// 1.5 / 6 = 0.25, for item 21 of 44 it is 19.5 / 40 = 0.4875, and item 8 of 10 goes past 1 and is
// cut off.
TEST(MarketScroll, TheTargetRunsFromOneAndAHalfToTwoAndAHalfFromTheEnd) {
    struct Case {
        int p, count;
        float target;
    };
    const Case cases[] = {
        {0, 10, 0},        {1, 10, 0},  {3, 10, 0.25f}, {8, 10, 1}, {9, 10, 1}, {0, 44, 0},
        {21, 44, 0.4875f}, {43, 44, 1}, {0, 3, 0},      {2, 3, 0}, // a row that fits leaves the view at its
                                                                   // left end
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MarketHandler::ScrollTarget(c.p, c.count), c.target, 1e-5f) << c.p << " of " << c.count;
}

TEST_F(Market, TheRowOpensScrolledToTheSelectedCar) {
    // Stored before Build, because the user data takes up the selection while it is being set up.
    // Car 9 is the last of ten, so the row must stand at its right end.
    prefs->SetInt(CarUserDataManager::CarPrefsValue, 9);
    Build();
    Open();
    EXPECT_NEAR(Cars()->scrollRect->HorizontalNormalizedPosition(), 1.0f, 1e-3f);
    // Selecting another car scrolls there with the half-second tween.
    Item(4)->SelectButtonPressed();
    // Outlasts the half-second tween; the target for car 4 is 2.5 / 6, about 0.417.
    Run(0.7f);
    EXPECT_NEAR(Cars()->scrollRect->HorizontalNormalizedPosition(), MarketHandler::ScrollTarget(4, 10),
                1e-3f);
    EXPECT_EQ(ActionOf(Item(4)), "selected");
    EXPECT_EQ(ActionOf(Item(9)), "select");
}

TEST_F(Market, TheBonusButtonPaysTenTimesAWindowAlsoAcrossARelaunch) {
    Build();
    const td::FileTime start = td::FileTimeNow();
    // Fixes the wall clock the bonus window is measured with. It is separate from the simulated
    // time, so Run does not move it.
    td::SetFileTimeOverride(start);
    Open();
    RubyBonusButton* bonus = market->rubyBonusButton;
    ASSERT_TRUE(bonus->Object().ActiveSelf());
    for (int i = 0; i < PopupMarket::kMaxRewardsPerWindow; ++i) {
        // The ten rewards come one second apart, so the check on the stored timestamp proves that
        // the window counts from the first reward and not from the latest.
        td::SetFileTimeOverride(start + i * td::kFileTimeTicksPerSecond);
        // Raises the event directly, so the counting is tested without watching ten videos.
        bonus->OnRewardCollected.Invoke();
    }
    EXPECT_FALSE(bonus->Object().ActiveSelf());
    EXPECT_EQ(prefs->GetInt(PopupMarket::TimesAwardedKey, 0), 10);
    EXPECT_EQ(prefs->GetString(PopupMarket::TimestampKey, ""), td::FileTimeToString(start));

    // A later launch, before the window has run its length from its first reward.
    market->Close(0);
    Run(0.1f);
    // Dropping the engine while the preferences stay is the relaunch: the count and the timestamp
    // can only come from storage now.
    engine.reset();
    td::SetFileTimeOverride(start +
                            (settings.MarketRewardButtonResetSeconds - 1) * td::kFileTimeTicksPerSecond);
    Build();
    Open();
    EXPECT_FALSE(market->rubyBonusButton->Object().ActiveSelf());
    // Once it has: a new window, the button back.
    td::SetFileTimeOverride(start + settings.MarketRewardButtonResetSeconds * td::kFileTimeTicksPerSecond);
    // The market is opened anew, since the expired window is expected to be noticed when the popup
    // opens.
    Reopen();
    EXPECT_TRUE(market->rubyBonusButton->Object().ActiveSelf());
    EXPECT_EQ(prefs->GetInt(PopupMarket::TimesAwardedKey, -1), 0);
    td::ClearFileTimeOverride();
}

// The stored start lies 7200 seconds ahead, twice the window's length. The elapsed time is
// therefore negative, and a comparison that ignored the sign would take the window for expired.
TEST_F(Market, AWindowStartingInTheFutureDoesNotReset) {
    const td::FileTime now = td::FileTimeNow();
    td::SetFileTimeOverride(now);
    prefs->SetString(PopupMarket::TimestampKey,
                     td::FileTimeToString(now + 7200 * td::kFileTimeTicksPerSecond));
    prefs->SetInt(PopupMarket::TimesAwardedKey, 10);
    Build();
    Open();
    EXPECT_FALSE(market->rubyBonusButton->Object().ActiveSelf());
    EXPECT_EQ(prefs->GetInt(PopupMarket::TimesAwardedKey, -1), 10);
    td::ClearFileTimeOverride();
}

TEST_F(Market, ASelectedCarAndRoadSkinReachTheNextRun) {
    // Changed before Build, which copies the list into the catalogue.
    cars[2] = {CarUnlockType::WithRubies, 200, CarTypes::PoliceCar};
    Build();
    // One car object per type, as the game scene has them.
    std::vector<Car*> objects;
    // The objects are stored in the order of the type values, so a car type can serve directly as
    // an index further down.
    for (int t = 0; t < kCarTypesCount; ++t) {
        Car* c = BuildCar(*engine, "Car", false, 0, nullptr, nullptr, static_cast<CarTypes>(t));
        c->Object().SetActive(t == 0);
        objects.push_back(c);
    }
    gm->cars = objects;
    // Covers both purchases, 200 for the car and 300 for the road skin. Buying also selects, so no
    // separate press on a select button follows.
    SetBalance(1000);
    Open();
    Item(2)->BuyButtonPressed();
    Run(0.1f);
    market->ClickTab(MarketHandler::TABROAD);
    RoadItem(1)->BuyButtonPressed();
    Run(0.1f);
    EXPECT_TRUE(dynamic_cast<PoliceCar*>(gm->car));

    // The next run: a fresh game manager reads the stored choices.
    market->Close(0);
    // The old manager gets a few frames to go away before its successor is created.
    engine->Destroy(&gm->Object());
    Run(0.1f);
    // Puts the scene back to the first car, so the police car can only be active later because the
    // new manager chose it from the stored value.
    for (Car* c : objects)
        c->Object().SetActive(c == objects[0]);
    gm = engine->CreateObject("GameManager")->AddComponent<GameManager>();
    gm->Settings = &settings;
    gm->cars = objects;
    Run(0.1f);
    EXPECT_EQ(gm->car, objects[static_cast<int>(CarTypes::PoliceCar)]);
    EXPECT_TRUE(gm->car->Object().ActiveSelf());
    EXPECT_FALSE(objects[0]->Object().ActiveSelf());
    EXPECT_EQ(prefs->GetInt(CarUserDataManager::CarPrefsValue, -1), 2);
    EXPECT_EQ(prefs->GetInt(CarUserDataManager::RoadPrefsValue, -1), 1);
}

TEST_F(Market, AStoredChoiceTheCatalogueLostFallsBackToTheDefaultWithAWarning) {
    // Both numbers lie outside the small catalogue, which has ten cars and three road skins.
    prefs->SetInt(CarUserDataManager::CarPrefsValue, 57);
    prefs->SetInt(CarUserDataManager::RoadPrefsValue, 12);
    std::vector<std::string> warnings;
    // Added before Build, because the warnings come up while the stored choices are read. It
    // writes into a local vector and is removed again right after Build.
    const td::ListenerId id = td::Log::LogMessageReceived().Add([&](td::LogLevel l, std::string_view m) {
        if (l == td::LogLevel::Warning) warnings.emplace_back(m);
    });
    Build();
    td::Log::LogMessageReceived().Remove(id);
    EXPECT_EQ(user->SelectedCarIndex(), CarUserDataManager::kDefaultCarIndex);
    EXPECT_EQ(user->SelectedRoadIndex(), CarUserDataManager::kDefaultRoadIndex);
    // The stored value is corrected as well, so the lost choice does not come back at the next
    // launch.
    EXPECT_EQ(prefs->GetInt(CarUserDataManager::CarPrefsValue, -1), CarUserDataManager::kDefaultCarIndex);
    // Each warning counts at most once, even if it held both numbers, so a total of 2 requires one
    // for the car and another for the road skin.
    int named = 0;
    for (const std::string& w : warnings)
        named += w.find("57") != std::string::npos || w.find("12") != std::string::npos;
    EXPECT_EQ(named, 2);
    Open();
    EXPECT_EQ(ActionOf(Item(4)), "selected");
}

} // namespace
