// The level list and the start dialog: badges, stars and locks, the prize picture by reward
// type, and the start button switching the game into level mode for that level.
#include "../popup/PopupFixture.h"
#include "../progress/ProgressFixture.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "framework/ObjectPooler.h"
#include "levels/LevelFactory.h"
#include "levels/LevelManager.h"
#include "track/RoadFactory.h"
#include "ui/levels/LevelArt.h"
#include "ui/levels/LevelButton.h"
#include "ui/levels/LevelConformPopup.h"
#include "ui/levels/LevelPopup.h"

using CorvidGames::BaseLevel;
using CorvidGames::LevelFactory;
using CorvidGames::LevelManager;
using CorvidGames::LevelRewardTypes;

namespace {

// Makes a level from its zero-based index; the visible name is one higher. The index is part of
// each key, so no two levels share a stored value: level 2 keeps its stars under "lv2_stars".
BaseLevel Level(int i) {
    BaseLevel l;
    l.Name = std::to_string(i + 1);
    l.Description = "Level title " + std::to_string(i + 1);
    const std::string k = "lv" + std::to_string(i);
    l.LevelRetryTimesKey = k + "_retry";
    l.LevelPlayTimeKey = k + "_time";
    l.LevelStarKey = k + "_stars";
    l.LevelFinishKey = k + "_finished";
    // Despite the name of the field, a stored 1 under this key means the level is open, as the
    // tests below use it.
    l.LevelLockedKey = k + "_open";
    l.ThreeRequireString = "three";
    l.ThreeStarString = "100 coins";
    // Cycles through 0, 1 and 2, so level 5 gets 5 % 3 = 2, a value other than zero for the start
    // test to find in RoadFactory.
    l.ColorLevel = i % 3;
    return l;
}

// Adds stored level progress, a button pool, the level manager and the factory to the popup
// fixture. A test calls Launch, writes progress with Store, and then opens the list with OpenList.
class LevelListTest : public PopupFixture {
protected:
    progress_test::MemoryPrefs prefs;
    LevelManager* levels = nullptr;
    LevelFactory* factory = nullptr;

    void Launch(int count) {
        // The batch lives until the end of the function, so it spans the creation of all three
        // objects and the filling of the pool entries and the level list.
        td::Engine::AwakeBatch batch(engine);
        auto* pool = engine.CreateObject("Pool")->AddComponent<CorvidGames::ObjectPooler>();
        // Four pooled buttons are fewer than the levels of any test that opens the list, so the
        // list has to get more than the prepared ones.
        pool->ItemsToPool.push_back(CorvidGames::ObjPoolEntry::Of<LevelButton>(&LevelButton::Build, 4, true));
        levels = engine.CreateObject("Levels")->AddComponent<LevelManager>();
        for (int i = 0; i < count; ++i)
            levels->levelList.push_back(Level(i));
        factory = engine.CreateObject("Factory")->AddComponent<LevelFactory>();
    }
    // The member pointer selects which of the level's key strings to write under: Store(l[1],
    // &BaseLevel::LevelStarKey, 1) puts 1 under "lv1_stars".
    void Store(const BaseLevel& l, std::string BaseLevel::*key, int v) { prefs->SetInt(l.*key, v); }
    // One frame passes first, so the objects from Launch have been through a tick before the list
    // looks for them; the half second afterwards lets the popup finish opening.
    LevelPopup* OpenList() {
        engine.Tick(1.0f / 60);
        LevelPopup* popup = LevelPopup::Open();
        Seconds(0.5f);
        return popup;
    }
};

// Levels 0 to 4 with level 2 passed once (so level 3 is open): 0 to 3 show their badges, level 3
// with no star yet, and level 4 a lock. More levels than the pool holds still all get a button.
TEST_F(LevelListTest, PassedLevelsShowTheirStarsAndTheNextOneOpens) {
    Launch(5);
    // A reference, not a copy, because the lock flag is later read back from the manager's own
    // level after the list has been opened.
    auto& l = levels->levelList;
    // Level 0 gets no such entry and is still expected to show its badge: the first level is open
    // without anything stored.
    Store(l[1], &BaseLevel::LevelLockedKey, 1);
    Store(l[2], &BaseLevel::LevelLockedKey, 1);
    Store(l[0], &BaseLevel::LevelStarKey, 3);
    Store(l[1], &BaseLevel::LevelStarKey, 1);
    Store(l[2], &BaseLevel::LevelStarKey, 2);
    Store(l[3], &BaseLevel::LevelLockedKey, 1); // opened by passing level 2
    LevelPopup* popup = OpenList();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(factory->levelPopup, popup);
    ASSERT_EQ(popup->buttons.size(), 5u);
    // Level 3 is open but has no stars stored, so its badge must be the picture for zero stars,
    // not a hidden one.
    const int stars[] = {3, 1, 2, 0};
    for (int i = 0; i < 4; ++i) {
        LevelButton* b = popup->GetLevelParams(i);
        EXPECT_TRUE(b->starSprite->Object().ActiveSelf()) << i;
        EXPECT_FALSE(b->lockImage->Object().ActiveSelf()) << i;
        EXPECT_EQ(b->starSprite->GetSprite(), LevelArt::Stars(stars[i])) << i;
        EXPECT_EQ(b->levelText->Text(), std::to_string(i + 1));
    }
    LevelButton* locked = popup->GetLevelParams(4);
    EXPECT_FALSE(locked->starSprite->Object().ActiveSelf());
    EXPECT_TRUE(locked->lockImage->Object().ActiveSelf());
    // Opening the list also records the lock state in the level itself, not only in the button's
    // picture.
    EXPECT_TRUE(l[4].isLocked);
    EXPECT_EQ(locked->entry, l[4].entry) << "the button keeps a copy of the level's track";

    popup->CloseButtonPressed();
    // The factory's pointer to the list is checked one frame after the close, not in the same
    // call.
    engine.Tick(1.0f / 60);
    EXPECT_EQ(factory->levelPopup, nullptr) << "a closed list is not kept";
}

// The list opens on the level being played: the top for the first levels, the bottom for the last.
TEST_F(LevelListTest, TheCurrentLevelIsInView) {
    struct Case {
        int current, count;
        float position;
    } cases[] = {{0, 20, 1}, {3, 20, 1}, {10, 20, 8.0f / 15}, {18, 20, 0}, {19, 20, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(LevelPopup::ScrollPositionFor(c.current, c.count), c.position, 1e-5f) << c.current;
}

// Each reward type gets a fresh dialog, so a picture left over from the type before cannot pass
// for the right one.
TEST_F(LevelListTest, TheStartDialogShowsThePrizeByRewardType) {
    Launch(2);
    struct Case {
        LevelRewardTypes type;
        const char* shown; // null: no picture
    } cases[] = {{LevelRewardTypes::Coin, nullptr},
                 {LevelRewardTypes::Car, "CarImage"},
                 {LevelRewardTypes::RainbowCar, "RainbowCar"},
                 {LevelRewardTypes::MotoCar, "MotoCar"},
                 {LevelRewardTypes::LightCar, "LightCar"}};
    for (const Case& c : cases) {
        BaseLevel l = Level(1);
        l.rewardType = c.type;
        LevelConformPopup* dialog = LevelConformPopup::Create(container);
        // The null stands for the list, as no list is open here. The last argument is the
        // zero-based index, so 1 reads as "Level 2"; the level is a local that stays alive until
        // the dialog is closed at the end of the round.
        dialog->Initialize(nullptr, &l, 1);
        td::SceneObject* prize = dialog->ShownPrize();
        if (!c.shown) {
            EXPECT_EQ(prize, nullptr);
            EXPECT_FALSE(dialog->carBack->ActiveSelf());
        } else {
            ASSERT_NE(prize, nullptr) << c.shown;
            EXPECT_EQ(prize->Name(), c.shown);
            EXPECT_TRUE(dialog->carBack->ActiveSelf()) << "every prize stands on its backdrop";
        }
        EXPECT_EQ(dialog->level->Text(), "Level 2");
        EXPECT_EQ(dialog->levelTitle->Text(), "Level title 2");
        EXPECT_EQ(dialog->rewardThreeText->Text(), "100 coins");
        if (c.type == LevelRewardTypes::RainbowCar) {
            // The colour is sampled twice with time in between and only has to differ, so the test
            // does not depend on the exact course of the animation.
            const td::Color before = dialog->rainbowCarImage->GetColor();
            Seconds(0.75f);
            EXPECT_FALSE(dialog->rainbowCarImage->GetColor() == before) << "the rainbow car's colours run";
        }
        dialog->Close(0);
        // Gives the closed dialog a frame to go away before the next round creates its own.
        engine.Tick(1.0f / 60);
    }
}

// Starting level 5 from its dialog (opened from the list) stores the level and level mode and
// closes the dialog and the list behind it.
TEST_F(LevelListTest, StartingALevelStoresItAndLevelMode) {
    Launch(8);
    LevelPopup* list = OpenList();
    ASSERT_NE(list, nullptr);
    // Stored after the list was opened, when the button had already been set up; the press below
    // is still expected to lead to the dialog.
    prefs->SetInt(levels->levelList[5].LevelLockedKey, 1);
    list->GetLevelParams(5)->LevelButtonPressed();
    Seconds(0.3f);
    auto* dialog = engine.FindObjectOfType<LevelConformPopup>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Popup, list);
    EXPECT_EQ(dialog->levelNumber, 5);
    dialog->OnStartButtonClick();
    // Both reads fall back to 0, so a start that stored nothing would fail here instead of passing
    // by accident.
    EXPECT_EQ(prefs->GetInt("CurrentLevel", 0), 5);
    EXPECT_EQ(prefs->GetInt("IsLevelMode", 0), 1);
    EXPECT_EQ(factory->currentLevel, 5);
    EXPECT_TRUE(factory->isLevelMode);
    EXPECT_EQ(RoadFactory::colorLevel, levels->levelList[5].ColorLevel);
    // The closing of both popups is checked after one more frame, while the stored values above
    // must be there as soon as the click returns.
    engine.Tick(1.0f / 60);
    EXPECT_FALSE(Alive("LevelConformPopup"));
    EXPECT_FALSE(Alive("LevelPopup"));
}

} // namespace
