// The main menu's buttons: which exist, their badges, the mode pair's lock and check
// marks, what a tap opens and the slide away when the run starts.
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"
#include "framework/ScreenDirectory.h"
#include "game/GameManager.h"
#include "platform/Analytics.h"
#include "platform/Haptics.h"
#include "progress/CarUserDataManager.h"
#include "progress/Currency.h"
#include "scenes/MainMenu.h"
#include "track/RoadFactory.h"
#include "ui/ButtonPressSoundHandler.h"
#include "ui/StartMenu.h"
#include "ui/menu/MenuButtons.h"
#include "ui/menu/MenuForms.h"
#include <gtest/gtest.h>
#include <map>
#include <string>

using CorvidGames::ScreenDirectory;

namespace {

// The tests build the whole main menu over an in-memory store and work its buttons by hand. Build
// registers a counting callback for each named screen, then makes the user data, game manager,
// coin panel and StartMenu, which BuildMainMenu needs; a tap that opens a screen goes through
// ScreenDirectory and raises a count in opened. Stored flags and RoadFactory::LevelModeOn are set
// before Build, so that the menu comes up in that state. The screen registry, the level mode and
// the current store are global: the destructor resets them, and two worlds must not be alive at
// once.
struct MenuWorld {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    td::Engine engine;
    td::UiSystem ui{engine};
    CarUserDataManager* user = nullptr;
    GameManager* gm = nullptr;
    CorvidGames::Economy::Currency* currency = nullptr;
    StartMenu* start = nullptr;
    MainMenu menu;
    std::map<std::string, int> opened;

    // `screens`: the names the game has screens for.
    void Build(std::initializer_list<const char*> screens) {
        td::Prefs::SetCurrent(prefs.get());
        ScreenDirectory::Clear();
        // The callback keeps its own copy of the name but points back at this world, so the
        // registry has to be emptied before the world dies.
        for (const char* name : screens)
            ScreenDirectory::Register(name, [this, n = std::string(name)] {
                ++opened[n];
                return true;
            });
        ui.SetScreenSize({540, 960});
        user = engine.CreateObject("UserData")->AddComponent<CarUserDataManager>();
        gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        currency = engine.CreateObject("Coins")->AddComponent<CorvidGames::Economy::Currency>();
        gm->CurrencyPanel = currency;
        start = engine.CreateObject("StartMenu")->AddComponent<StartMenu>();
        menu = BuildMainMenu(engine, *start, currency);
        start->menuButton = menu.buttons;
        // 30 frames are half a second for the menu to settle; the closing test reads the shown
        // positions right after Build.
        Tick(30);
    }
    ~MenuWorld() {
        ScreenDirectory::Clear();
        RoadFactory::LevelModeOn = false;
        td::Prefs::SetCurrent(nullptr);
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Tick(1.0f / 60.0f);
    }
    // Null both when no object has the name and when it carries no MenuButtonItem, so tests for a
    // left-out button can compare with null.
    MenuButtonItem* Item(const char* name) const {
        td::SceneObject* o = engine.FindObject(name);
        return o ? o->GetComponent<MenuButtonItem>() : nullptr;
    }
};

TEST(MenuButtonsTest, AButtonWhoseScreenIsNotInTheGameIsLeftOut) {
    // No screen is named endless: Endless and Levels come as a pair with the levels screen, and
    // the first case shows both gone without it.
    struct Case {
        std::initializer_list<const char*> screens;
        std::initializer_list<const char*> present, absent;
    } cases[] = {
        {{"settings"},
         {"Settings"},
         {"Feedback", "Leaderboard", "Upgrades", "Daily", "Missions", "Market", "Endless", "Levels"}},
        {{"settings", "feedback", "leaderboard", "upgrades"},
         {"Settings", "Feedback", "Leaderboard", "Upgrades"},
         {"Daily", "Missions", "Market", "Levels"}},
        {{"settings", "missions", "market", "daily", "levels"},
         {"Missions", "Market", "Daily", "Endless", "Levels"},
         {"Feedback", "Leaderboard"}},
    };
    for (const Case& c : cases) {
        MenuWorld w;
        w.Build(c.screens);
        for (const char* name : c.present)
            EXPECT_NE(w.Item(name), nullptr) << name;
        for (const char* name : c.absent)
            EXPECT_EQ(w.Item(name), nullptr) << name;
    }
}

TEST(MenuButtonsTest, EachButtonOpensItsScreenWithItsEvent) {
    MenuWorld w;
    w.Build({"settings", "feedback", "leaderboard", "missions", "market", "daily", "levels"});
    // Cleared after Build, so that only events from the taps are counted.
    HalyardSDK::Analytics::ClearRecorded();
    const std::pair<const char*, const char*> taps[] = {
        {"Settings", "settings"}, {"Feedback", "feedback"}, {"Leaderboard", "leaderboard"},
        {"Missions", "missions"}, {"Market", "market"},     {"Daily", "daily"},
        {"Levels", "levels"}};
    for (auto [button, screen] : taps) {
        MenuButtonItem* item = w.Item(button);
        ASSERT_NE(item, nullptr) << button;
        // In an empty store the level mode is locked and its button off; switching each button on
        // keeps the lock out of this test.
        item->button->SetInteractable(true);
        item->button->onClick.Invoke();
        EXPECT_EQ(w.opened[screen], 1) << button;
        EXPECT_NE(item->Object().GetComponent<ButtonPressSoundHandler>(), nullptr) << button;
    }
    std::map<std::string, int> events;
    // A missing id reads as 0 and a doubled one as 2, so both fail the check for 1.
    for (const auto& e : HalyardSDK::Analytics::Recorded())
        ++events[e.id];
    for (const char* id : {"rank_click", "mission_click", "market_click", "level_mode_click"})
        EXPECT_EQ(events[id], 1) << id;
}

TEST(MenuButtonsTest, TheMarketBadgeFollowsTheBalanceAtEachCoinUpdate) {
    MenuWorld w;
    w.Build({"market"});
    MenuButtonItem* market = w.Item("Market");
    ASSERT_NE(market, nullptr);
    EXPECT_FALSE(market->IsNotiShow());
    // The badge starts at exactly 1000 coins. The notice is fired by hand after each change, so
    // the badge is checked against the balance at that moment.
    w.user->SetCurrency(999);
    w.currency->OnCurrencyUpdate.Invoke();
    EXPECT_FALSE(market->IsNotiShow());
    w.user->SetCurrency(1000);
    w.currency->OnCurrencyUpdate.Invoke();
    EXPECT_TRUE(market->IsNotiShow());
}

TEST(MenuButtonsTest, TheFeedbackBadgeGoesWithTheRewardAndTheButtonWithTheRemoteSwitch) {
    {
        MenuWorld w;
        w.Build({"feedback"});
        EXPECT_TRUE(w.Item("Feedback")->IsNotiShow());
    }
    {
        MenuWorld w;
        // The flag goes in before Build, so the menu comes up as for a player who already had the
        // reward.
        w.prefs->SetInt(CorvidGames::FeedbackFrame::KRY_COINACQUIRED, 1);
        w.Build({"feedback"});
        EXPECT_FALSE(w.Item("Feedback")->IsNotiShow());
    }
}

TEST(MenuButtonsTest, TheModePairShowsItsLockAndCheckMarks) {
    struct Case {
        // showUnlock is false in all four rows; a waiting unlock has its own test. An unlocked
        // store in endless mode, the second row, gives no lock, a mark on Endless and a usable
        // Levels button.
        bool unlocked, showUnlock, levelMode;
        bool lockShown, endlessChecked, levelsChecked, levelsUsable;
    } cases[] = {
        {false, false, false, true, true, false, false},
        {true, false, false, false, true, false, true},
        {true, false, true, false, false, true, true},
        {false, false, true, true, false, false, false}, // level mode while locked: marks untouched
    };
    for (const Case& c : cases) {
        MenuWorld w;
        w.prefs->SetInt(GameManager::LEVEL_UNLOCK_KEY, c.unlocked ? 1 : 0);
        w.prefs->SetInt(GameManager::LEVEL_SHOW_UNLOCK_KEY, c.showUnlock ? 1 : 0);
        RoadFactory::LevelModeOn = c.levelMode;
        w.Build({"levels"});
        MenuButtonItem* endless = w.Item("Endless");
        MenuButtonItem* levels = w.Item("Levels");
        ASSERT_TRUE(endless && levels);
        const std::string at = std::to_string(&c - cases);
        EXPECT_EQ(levels->lockLevel->ActiveSelf(), c.lockShown) << at;
        EXPECT_EQ(levels->button->Interactable(), c.levelsUsable) << at;
        // Level mode with the levels locked is the fourth row: its lock and button are checked,
        // its marks are not.
        if (!(c.levelMode && !c.unlocked)) {
            EXPECT_EQ(endless->checkImage->ActiveSelf(), c.endlessChecked) << at;
            EXPECT_EQ(levels->checkImage->ActiveSelf(), c.levelsChecked) << at;
        }
    }
}

TEST(MenuButtonsTest, AnUnlockWaitingToBeShownPlaysOnceAndLeavesTheBadgeUntilTheListOpens) {
    MenuWorld w;
    w.prefs->SetInt(GameManager::LEVEL_UNLOCK_KEY, 1);
    // Two states are told apart: the unlock still to be presented, used up during Build's ticks,
    // and the list not yet opened, which keeps the badge on until ClickLevels.
    w.prefs->SetInt(GameManager::LEVEL_SHOW_UNLOCK_KEY, 1);
    w.Build({"levels"});
    MenuButtonItem* levels = w.Item("Levels");
    EXPECT_FALSE(levels->lockLevel->ActiveSelf());
    EXPECT_TRUE(levels->IsNotiShow());
    EXPECT_FALSE(w.gm->IsShowLevelUnlock());
    EXPECT_TRUE(w.gm->IsLevelNotShow());
    w.menu.buttons->ClickLevels();
    EXPECT_FALSE(levels->IsNotiShow());
    EXPECT_FALSE(w.gm->IsLevelNotShow());
}

TEST(MenuButtonsTest, EndlessInEndlessModeOnlyReportsTheTap) {
    MenuWorld w;
    w.Build({"levels"});
    HalyardSDK::Analytics::ClearRecorded();
    w.menu.buttons->EndlessModeButtonPressed();
    // ASSERT stops the test here, before element 0 is read from a list that may be empty.
    ASSERT_EQ(HalyardSDK::Analytics::Recorded().size(), 1u);
    EXPECT_EQ(HalyardSDK::Analytics::Recorded()[0].id, "endless_click");
    EXPECT_FALSE(RoadFactory::LevelModeOn);
    EXPECT_FALSE(w.gm->IsStarted());
}

TEST(MenuButtonsTest, ClosingSlidesEveryButtonAway) {
    MenuWorld w;
    w.Build({"settings", "leaderboard", "missions", "market"});
    td::UiRect* settings = w.Item("Settings")->GetComponent<td::UiRect>();
    td::UiRect* ranks = w.Item("Leaderboard")->GetComponent<td::UiRect>();
    td::UiRect* missions = w.Item("Missions")->GetComponent<td::UiRect>();
    // The side buttons slide along x and the bottom row along y, so each is checked on its own
    // axis, first in its shown place.
    EXPECT_FLOAT_EQ(settings->AnchoredPosition().x, w.menu.buttons->left.itemShown);
    EXPECT_FLOAT_EQ(ranks->AnchoredPosition().x, w.menu.buttons->right.itemShown);
    EXPECT_FLOAT_EQ(missions->AnchoredPosition().y, MenuButtonItem::kBottomLowY);
    w.start->Hide();
    // 40 frames are two thirds of a second; the comparisons below hold only once the slide has
    // ended.
    w.Tick(40);
    EXPECT_FLOAT_EQ(settings->AnchoredPosition().x, w.menu.buttons->left.itemHidden);
    EXPECT_FLOAT_EQ(ranks->AnchoredPosition().x, w.menu.buttons->right.itemHidden);
    EXPECT_FLOAT_EQ(missions->AnchoredPosition().y, MenuButtonItem::kBottomHiddenY);
}

TEST(ScrollHapticControllerTest, TicksOncePerSensitivityOfTravel) {
    MenuWorld w;
    w.Build({});
    td::SceneObject* root = &td::UiBuild::NewCanvas(w.engine, "List")->Object();
    td::UiRect* view = td::UiBuild::NewRect(root, "View", {400, 400});
    auto* list = view->Object().AddComponent<td::ScrollView>();
    td::UiRect* content = td::UiBuild::NewRect(&view->Object(), "Content", {400, 2000});
    list->SetContent(content);
    ScrollHapticController::AddToScrollViews(root);
    ScrollHapticController::AddToScrollViews(root);
    auto* haptic = view->Object().GetComponent<ScrollHapticController>();
    ASSERT_NE(haptic, nullptr);
    w.Tick();
    // 4 and 9 are less than 10 from 0 and 20 is only 8 from 12, so these three give no tick.
    const float ys[] = {4, 9, 12, 20, 23, 40};
    for (float y : ys) {
        content->SetAnchoredPosition({0, y});
        // The argument is the same on each call; the travel comes from the content's position.
        haptic->OnScrollValueChanged({0, 0});
    }
    // 12 is past 10 from 0, 23 past 10 from 12, 40 past 10 from 23.
    EXPECT_EQ(haptic->Ticks(), 3);
}

} // namespace
