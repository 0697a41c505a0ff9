// The market's items: the one action per unlock type and state, buying, the
// video unlocks, the random car and the tabs.
#include "MarketFixture.h"
#include "common/DailyRewardCars.h"
#include "engine/core/Tween.h"

namespace {

using MarketItems = MarketFixture;

TEST_F(MarketItems, EachUnlockTypeShowsItsOneAction) {
    prefs->SetInt(DailyRewardCars::ClaimedCarsKey, 0);
    Build();
    SetBalance(150);
    Open();
    struct Case {
        int index;
        const char* action;
        bool lit; // the picture is white, not black
        const char* text;
    };
    const Case cases[] = {
        {0, "buy", false, "x 100"},    // coins, affordable
        {1, "video", false, "x 3"},    // three videos to go
        {2, "buy", false, "x 200"},    // coins, short of them
        {3, "daily", false, ""},       // two daily cars away: dark
        {4, "selected", true, ""},     // the default car, in use
        {5, "level", true, "LEVEL 5"}, // won in a level
        {6, "level", true, "LEVEL 6"}, // won by a mission
        {7, "social", false, ""},      // nothing in the game sets it
        {9, "select", true, ""},       // VIP: always unlocked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        MarketCarItem* item = Item(c.index);
        EXPECT_EQ(ActionOf(item), c.action);
        EXPECT_EQ(item->carImage->GetColor().r, c.lit ? 1.0f : 0.0f);
        const std::string action = c.action;
        if (action == "buy") {
            EXPECT_EQ(TextOf(item->priceText), c.text);
        } else if (action == "video") {
            EXPECT_EQ(TextOf(item->videoText), c.text);
        } else if (action == "level") {
            EXPECT_EQ(TextOf(item->levelText), c.text);
        }
    }
    // The price button is full strength only when the balance covers the price.
    EXPECT_TRUE(Item(0)->buyButton->CanAfford());
    EXPECT_FALSE(Item(2)->buyButton->CanAfford());
    EXPECT_FLOAT_EQ(Item(2)->buyButton->buttonBackground->GetColor().a, MarketBuyButton::kShortAlpha);
}

TEST_F(MarketItems, ADailyCarOneClaimAwayIsLitAndBobs) {
    prefs->SetInt(DailyRewardCars::ClaimedCarsKey, 1);
    Build();
    Open();
    EXPECT_EQ(ActionOf(Item(3)), "daily");
    EXPECT_EQ(Item(3)->carImage->GetColor().r, 1.0f);
    EXPECT_TRUE(Item(3)->Bobs());
    // Coin and video cars still locked stay still; unlocked ones bob.
    EXPECT_FALSE(Item(0)->Bobs());
    EXPECT_TRUE(Item(4)->Bobs());
    // Claiming the second daily car unlocks it without a write of its own.
    prefs->SetInt(DailyRewardCars::ClaimedCarsKey, 2);
    Cars()->UpdateUI();
    EXPECT_EQ(ActionOf(Item(3)), "select");
    EXPECT_FALSE(prefs->HasKey(Record(3)->SkinPrefsKey()));
}

TEST_F(MarketItems, BuyingTakesThePriceUnlocksAndSelectsTheCar) {
    Build();
    SetBalance(250);
    Open();
    Item(2)->BuyButtonPressed();
    EXPECT_EQ(Balance(), 50);
    EXPECT_TRUE(Record(2)->IsUnlocked());
    EXPECT_EQ(prefs->GetInt(Record(2)->SkinPrefsKey(), 0), 1);
    EXPECT_EQ(prefs->GetInt(VexUserDataManager::CurrencyKey, -1), 50);
    EXPECT_EQ(Count("marker_car_select:1:3"), 1);
    // The unlock presentation runs on the main thread's next turn: then the car is in use.
    Run(0.1f);
    EXPECT_EQ(user->SelectedCarIndex(), 2);
    EXPECT_EQ(ActionOf(Item(2)), "selected");
    EXPECT_EQ(ActionOf(Item(4)), "select");
}

TEST_F(MarketItems, BuyingWithoutTheCoinsSpendsNothingAndShakesTheBonusButton) {
    Build();
    SetBalance(150);
    Open();
    Item(2)->BuyButtonPressed();
    Run(0.05f);
    EXPECT_EQ(Balance(), 150);
    EXPECT_FALSE(Record(2)->IsUnlocked());
    EXPECT_FALSE(prefs->HasKey(Record(2)->SkinPrefsKey()));
    EXPECT_TRUE(td::Tween::IsTweening(&market->rubyBonusButton->Object()));
    EXPECT_EQ(user->SelectedCarIndex(), 4);
}

TEST_F(MarketItems, ThreeWatchedVideosUnlockAVideoCarAndAnEarlyCloseCountsNothing) {
    Build();
    Open();
    MarketCarItem* item = Item(1);
    WatchVideo(item, true);
    EXPECT_EQ(TextOf(item->videoText), "x 2");
    WatchVideo(item, false); // closed before the reward
    EXPECT_EQ(TextOf(item->videoText), "x 2");
    EXPECT_EQ(Record(1)->AccumulatedValue(), 1);
    WatchVideo(item, true);
    EXPECT_EQ(TextOf(item->videoText), "x 1");
    EXPECT_FALSE(Record(1)->IsUnlocked());
    WatchVideo(item, true);
    EXPECT_TRUE(Record(1)->IsUnlocked());
    EXPECT_EQ(user->SelectedCarIndex(), 1);
    EXPECT_EQ(ActionOf(item), "selected");
    EXPECT_EQ(Count(MarketCarItem::AD_REWARD_SHOW_CAR), 4);
    EXPECT_EQ(Count(MarketCarItem::AD_REWARD_END_CAR), 7); // three rewards, four closes
    // The handlers went half a second after each close.
    EXPECT_FALSE(item->isEventsAdded());
}

TEST_F(MarketItems, AVideoThatCannotBeShownUnlocksNothing) {
    Build("offline");
    Open();
    Item(1)->VideoButtonPressed();
    Run(1.0f);
    EXPECT_EQ(presenter.presented, 0);
    EXPECT_FALSE(Item(1)->isEventsAdded());
    EXPECT_EQ(Record(1)->AccumulatedValue(), 0);
    bool failEvent = false;
    for (auto& e : HalyardSDK::Analytics::Recorded())
        failEvent = failEvent || e.id.rfind("ad_reward_show_3:", 0) == 0;
    EXPECT_TRUE(failEvent);
}

TEST_F(MarketItems, ARoadSkinBoughtOrWatchedIsSelected) {
    Build();
    SetBalance(400);
    Open(MarketHandler::TABROAD);
    EXPECT_TRUE(Shown(RoadItem(1)->buyButton));
    RoadItem(1)->BuyButtonPressed();
    Run(0.1f);
    EXPECT_EQ(Balance(), 100);
    EXPECT_EQ(user->SelectedRoadIndex(), 1);
    EXPECT_TRUE(Shown(RoadItem(1)->selectedIcon));
    EXPECT_TRUE(Shown(RoadItem(0)->selectButton));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(RunUntil([&] { return ads->isRewardReady(); }));
        RoadItem(2)->VideoButtonPressed();
        ASSERT_TRUE(RunUntil([&] { return presenter.listener != nullptr; }));
        presenter.Finish(true);
        Run(1.0f);
    }
    EXPECT_EQ(user->SelectedRoadIndex(), 2);
    EXPECT_EQ(Count(MarketRoadItem::AD_REWARD_END_ROAD), 4);
}

TEST_F(MarketItems, TheRandomCarComesFromTheLockedCoinCarsForItsPrice) {
    Build();
    SetBalance(1000);
    Open();
    EXPECT_TRUE(Cars()->unlockRandomButton->IsPulsing());
    Cars()->UnlockRandomPressed();
    EXPECT_EQ(Balance(), 500);
    int unlocked = 0;
    for (int i : {0, 2, 8})
        unlocked += Record(i)->IsUnlocked();
    EXPECT_EQ(unlocked, 1);
    EXPECT_FALSE(Record(1)->IsUnlocked()); // a video car is never picked
    Run(0.1f);
    const int picked = user->SelectedCarIndex();
    EXPECT_TRUE(picked == 0 || picked == 2 || picked == 8) << picked;
    EXPECT_EQ(LastValue(MarketHandler::MARKET_RANDOM_CLICK), static_cast<float>(picked + 1));
    // Short of the price: nothing moves, the event says -1 and the bonus button shakes.
    Cars()->UnlockRandomPressed();
    EXPECT_EQ(Balance(), 0);
    Cars()->UnlockRandomPressed();
    EXPECT_EQ(Balance(), 0);
    EXPECT_EQ(LastValue(MarketHandler::MARKET_RANDOM_CLICK), -1.0f);
    EXPECT_TRUE(td::Tween::IsTweening(&market->rubyBonusButton->Object()));
    EXPECT_FALSE(Cars()->unlockRandomButton->IsPulsing());
}

TEST_F(MarketItems, TheRandomCarIsNotOfferedWhenNoCoinCarIsLeft) {
    cars = {{CarUnlockType::VideoWatch, 1}, {CarUnlockType::Level, 0},   {CarUnlockType::Level, 0},
            {CarUnlockType::Level, 0},      {CarUnlockType::Default, 0}, {CarUnlockType::WithRubies, 50}};
    Build();
    SetBalance(5000);
    Open();
    Item(5)->BuyButtonPressed();
    Run(0.1f);
    EXPECT_TRUE(Cars()->unlockRandomButton->IsUnlockAll());
    EXPECT_FALSE(Cars()->unlockRandomButton->IsPulsing());
    // Pressed anyway: the unlock sound plays, nothing is spent or changed.
    Cars()->UnlockRandomPressed();
    EXPECT_EQ(Balance(), 4950);
    EXPECT_FALSE(Record(0)->IsUnlocked());
}

TEST_F(MarketItems, ThePulseStartsOnlyWhenTheStateChanges) {
    Build();
    Open();
    UnlockRandomButton* b = Cars()->unlockRandomButton;
    const td::Vec3 idle = b->Object().LocalScale();
    EXPECT_FLOAT_EQ(idle.x, UnlockRandomButton::kIdleScale);
    b->SetAffordState(true, false);
    Run(0.15f);
    const float mid = b->Object().LocalScale().x;
    // Refreshing with the same state neither restarts nor compounds the pulse.
    b->SetAffordState(true, false);
    b->SetAffordState(true, false);
    Run(0.6f);
    EXPECT_LE(b->Object().LocalScale().x, idle.x * UnlockRandomButton::kPulseScale + 1e-4f);
    EXPECT_GT(mid, idle.x);
    b->SetAffordState(false, false);
    EXPECT_FLOAT_EQ(b->Object().LocalScale().x, UnlockRandomButton::kIdleScale);
}

TEST_F(MarketItems, TheTabsShowTheirOwnRow) {
    Build();
    Open();
    EXPECT_TRUE(Cars()->Object().ActiveInHierarchy());
    EXPECT_FALSE(Roads()->Object().ActiveInHierarchy());
    market->ClickTab(MarketHandler::TABROAD);
    EXPECT_FALSE(Cars()->Object().ActiveInHierarchy());
    EXPECT_TRUE(Roads()->Object().ActiveInHierarchy());
    EXPECT_FALSE(Cars()->unlockRandomButton->Object().ActiveSelf());
    EXPECT_FALSE(Cars()->carParams->ActiveSelf());
    EXPECT_EQ(LastValue(MarketHandler::MARKER_ROAD_TAB_SHOW), 1.0f); // only the default skin is unlocked
    market->ClickTab(MarketHandler::TABCAR);
    EXPECT_TRUE(Cars()->unlockRandomButton->Object().ActiveSelf());
    EXPECT_EQ(LastValue(MarketHandler::MARKER_CAR_TAB_SHOW), 2.0f); // the default car and the VIP car
}

} // namespace
