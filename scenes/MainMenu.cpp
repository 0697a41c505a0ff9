/*
 * Builds the main menu's canvas: two side columns, the best-score plate, the bottom row and the
 * goal band across the top. A button that leads to an optional screen is made only if
 * ScreenDirectory already has that screen, so screens must be registered before BuildMainMenu
 * runs. The buttons start at their hidden positions and are stored by index in MenuButtons, which
 * holds the lists and receives most of the taps. When the start menu closes, the whole canvas
 * stops taking touches, fades out and is switched off.
 */
#include "scenes/MainMenu.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "framework/ScreenDirectory.h"
#include "ui/ButtonPressSoundHandler.h"
#include "ui/StartMenu.h"
#include "ui/menu/MenuButtons.h"

using CorvidGames::ScreenDirectory;
using td::Color;
using td::UiBuild;
using td::Vec2;

namespace {

constexpr Vec2 kSideSize{230, 112};
constexpr Color kInk = Color::Hex(0x2B2D42);

// A red dot with an exclamation mark, built hidden and returned so that the menu item can switch
// it on. Its centre lies 10 inside the button's top right corner, so with a radius of 25 it sticks
// out 15 past both edges.
td::SceneObject* Badge(td::SceneObject* parent) {
    td::UiImage* dot = UiBuild::NewImage(parent, "Badge", Color::Hex(0xFF4D5E), {50, 50}, 25);
    dot->GetRect()->Place({1, 1}, {0.5f, 0.5f}, {-10, -10}, {50, 50});
    dot->SetRaycastTarget(false);
    dot->SetShadow(Color{0, 0, 0, 0.3f}, {0, -3}, 6);
    td::UiText* mark = UiBuild::NewText(&dot->Object(), "Mark", "!", 36, td::FontFace::Heavy, Color::White());
    mark->GetRect()->Stretch();
    mark->SetRaycastTarget(false);
    dot->Object().SetActive(false);
    return &dot->Object();
}

// A rounded button of a side column; `fromLeft` anchors it to the left edge.
MenuButtonItem* SideButton(td::SceneObject* parent, const char* name, const char* label, Color fill,
                           bool fromLeft, float y, float hiddenX) {
    td::UiButton* b = UiBuild::NewButton(parent, name, label, kSideSize, fill, Color::White(), 38);
    const float ax = fromLeft ? 0.0f : 1.0f;
    // Anchor and pivot share the same edge, so x is the distance from that edge to the button's
    // near side: positive on the left, negative on the right. The button starts at the hidden x it
    // is given.
    b->GetRect()->Place({ax, 0.5f}, {ax, 0.5f}, {hiddenX, y}, kSideSize);
    if (auto* img = b->Object().GetComponent<td::UiImage>()) {
        img->SetCornerRadius(34);
        img->SetShadow(Color{0, 0, 0, 0.3f}, {0, -8}, 14);
    }
    // Lets a long translation shrink from 38 down to 24 before it outgrows the button.
    if (td::UiText* l = UiBuild::LabelOf(b)) l->SetMinFontSize(24);
    auto* item = b->Object().AddComponent<MenuButtonItem>();
    item->button = b;
    item->notificationIcon = Badge(&b->Object());
    return item;
}

// The best score (left) and its title (right): two halves of one plate across the middle.
MenuButtonItem* NumberHalf(td::SceneObject* parent, bool fromLeft, float y, float hiddenX) {
    const Vec2 size{240, 100};
    const float ax = fromLeft ? 0.0f : 1.0f;
    td::UiImage* plate =
        UiBuild::NewImage(parent, fromLeft ? "BestNumber" : "BestTitle",
                          fromLeft ? Color{0.03f, 0.03f, 0.1f, 0.6f} : Color::Hex(0xFFD43B), size, 30);
    plate->GetRect()->Place({ax, 0.5f}, {ax, 0.5f}, {hiddenX, y}, size);
    plate->SetRaycastTarget(false);
    // Only the outer corners are rounded. The inner sides stay square so that the two halves join
    // into one plate.
    plate->SetRoundCorners(fromLeft ? (td::UiImage::TopLeft | td::UiImage::BottomLeft)
                                    : (td::UiImage::TopRight | td::UiImage::BottomRight));
    td::UiText* t = UiBuild::NewText(&plate->Object(), "Text", "", fromLeft ? 64 : 46, td::FontFace::Heavy,
                                     fromLeft ? Color::White() : kInk);
    t->GetRect()->Stretch(16, 0, 16, 0);
    t->SetWrap(false);
    t->SetMinFontSize(28);
    t->SetRaycastTarget(false);
    // Each half fills only one of the item's two text fields: the left half levelText, the right
    // half levelTitle.
    auto* item = plate->Object().AddComponent<MenuButtonItem>();
    (fromLeft ? item->levelText : item->levelTitle) = t;
    return item;
}

// Builds a button of the bottom row, below its shown place at first. With `mode` set it is a
// smaller one of the game mode pair and also gets a star; other buttons leave the item's
// checkImage unset.
MenuButtonItem* BottomButton(td::SceneObject* parent, const char* name, const char* label, Color fill,
                             float x, bool mode) {
    const Vec2 size{mode ? 300.0f : 360.0f, mode ? 110.0f : 124.0f};
    td::UiButton* b = UiBuild::NewButton(parent, name, label, size, fill, Color::White(), mode ? 40 : 48);
    b->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {x, MenuButtonItem::kBottomHiddenY}, size);
    if (auto* img = b->Object().GetComponent<td::UiImage>()) {
        img->SetCornerRadius(size.y / 2);
        img->SetShadow(Color{0, 0, 0, 0.3f}, {0, -8}, 14);
    }
    auto* item = b->Object().AddComponent<MenuButtonItem>();
    item->button = b;
    item->notificationIcon = Badge(&b->Object());
    if (mode) {
        td::UiImage* check = UiBuild::NewImage(&b->Object(), "Check", Color::White(), {40, 40});
        check->SetSprite(td::SpriteFactory::Instance().Get("icon_star"));
        check->SetPreserveAspect(true);
        check->SetRaycastTarget(false);
        // The star is centred 44 from the left edge and 40 wide, so it ends at 64, and the label's
        // inset of 70 starts just after it.
        check->GetRect()->Place({0, 0.5f}, {0.5f, 0.5f}, {44, 0}, {40, 40});
        item->checkImage = &check->Object();
        // The label keeps clear of the star, however long the language makes it.
        if (td::UiText* text = UiBuild::LabelOf(b)) text->GetRect()->Stretch(70, 0, 22, 0);
    }
    return item;
}

// A dark band across the top under the coin counter: the way from the start point to the next goal.
TopPanel* BuildTopPanel(td::SceneObject* root) {
    td::UiImage* band = UiBuild::NewImage(root, "TopPanel", Color{0.02f, 0.02f, 0.08f, 0.93f}, {});
    // Anchored to both top corners, so the band follows the screen's width while its height stays
    // 190.
    band->GetRect()->SetAnchors({0, 1}, {1, 1});
    band->GetRect()->SetPivot({0.5f, 1});
    band->GetRect()->SetSizeDelta({0, 190});
    band->GetRect()->SetAnchoredPosition({0, 0});
    band->SetRaycastTarget(false);
    td::UiImage* edge = UiBuild::NewImage(&band->Object(), "Edge", Color{1, 1, 1, 0.12f}, {});
    edge->GetRect()->SetAnchors({0, 0}, {1, 0});
    edge->GetRect()->SetPivot({0.5f, 0});
    edge->GetRect()->SetSizeDelta({0, 4});
    edge->GetRect()->SetAnchoredPosition({0, 0});
    edge->SetRaycastTarget(false);
    auto* panel = band->Object().AddComponent<TopPanel>();
    // Has to equal the width of the Track image below, 300, since the bar is measured against it.
    panel->barWidth = 300;

    td::UiRect* holder = UiBuild::NewRect(&band->Object(), "Goal", {480, 92});
    holder->Place({1, 1}, {1, 1}, {-56, -48}, {480, 92});
    td::UiImage* track = UiBuild::NewImage(&holder->Object(), "Track", Color{1, 1, 1, 0.18f}, {300, 18}, 9);
    track->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 18});
    track->SetRaycastTarget(false);
    td::UiImage* bar = UiBuild::NewImage(&track->Object(), "Bar", Color::Hex(0xFFD43B), {0, 18}, 9);
    // Starts with no width and has its pivot on the left, so setting the width makes it grow to
    // the right from the start point.
    bar->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {0, 0}, {0, 18});
    bar->SetRaycastTarget(false);
    panel->barRect = bar->GetRect();
    td::UiImage* marker = UiBuild::NewImage(&track->Object(), "Marker", Color::White(), {34, 34}, 17);
    // The marker is anchored to the track's middle, so x runs from -150 at the start to 150 at the
    // goal.
    marker->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {-150, 0}, {34, 34});
    marker->SetRaycastTarget(false);
    panel->currentPointBg = marker->GetRect();
    auto text = [](td::SceneObject* parent, const char* name, float x, float y, float size, Color c) {
        td::UiText* t = UiBuild::NewText(parent, name, "", size, td::FontFace::Title, c, {90, 50});
        t->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {90, 50});
        t->SetWrap(false);
        t->SetRaycastTarget(false);
        return t;
    };
    // The figures sit beyond the ends of the track: a box 90 wide centred at -200 ends at -155,
    // just short of the track's end at -150.
    panel->startPointText = text(&holder->Object(), "Start", -200, 0, 38, Color{1, 1, 1, 0.7f});
    panel->destinationText = text(&holder->Object(), "Goal", 200, 0, 38, Color::Hex(0xFFD43B));
    // A child of the track, not of the holder, so it shares the marker's coordinates and begins
    // right above it.
    panel->currentPointText = text(&track->Object(), "Current", -150, 34, 28, Color::White());
    return panel;
}

} // namespace

// Builds the menu and returns its MenuButtons, along with the upgrades button when that screen
// exists. The closing handler added to `start` keeps raw pointers to the menu's nodes, so they
// must still exist when Closing fires.
MainMenu BuildMainMenu(td::Engine& e, StartMenu& start, CorvidGames::Economy::Currency* currency,
                       int sortOrder) {
    MainMenu out;
    td::Canvas* canvas = UiBuild::NewCanvas(e, "MainMenu", sortOrder);
    td::SceneObject* root = &canvas->Object();
    auto* group = root->AddComponent<td::UiGroup>();
    auto* menu = root->AddComponent<MenuButtons>();
    menu->currency = currency;
    out.buttons = menu;

    // Side columns below the title, clear of the road.
    const float colTop = -60, step = 150;
    float ly = colTop, ry = colTop;
    // The first three slots of each side have fixed meanings: settings, feedback and best score on
    // the left, leaderboard, upgrades and score title on the right. A slot whose screen is missing
    // stays null, so code walking these lists has to allow for gaps.
    menu->leftButtons.resize(3, nullptr);
    menu->rightButtons.resize(3, nullptr);
    MenuButtonItem* settings =
        SideButton(root, "Settings", "menu.settings", Color::Hex(0x5B4BD6), true, ly, menu->left.itemHidden);
    settings->button->onClick.Add([menu] { menu->ClickSetting(); });
    menu->leftButtons[0] = settings;
    ly -= step;
    if (ScreenDirectory::Has("feedback")) {
        MenuButtonItem* feedback = SideButton(root, "Feedback", "menu.feedback", Color::Hex(0x2F9E8F), true,
                                              ly, menu->left.itemHidden);
        feedback->button->onClick.Add([menu] { menu->ClickFeedback(); });
        feedback->ShowNotification();
        menu->leftButtons[1] = feedback;
        menu->feedbackMenuButton = feedback;
        // The next place moves down only when a button was really made. Replays lands at -360
        // below Feedback, or at -210 without it, so the column shows no hole.
        ly -= step;
    }
    if (ScreenDirectory::Has("replays")) {
        MenuButtonItem* replays = SideButton(root, "Replays", "menu.replays", Color::Hex(0x3A78E0), true, ly,
                                             menu->left.itemHidden);
        replays->button->onClick.Add([] { ScreenDirectory::TryOpen("replays"); });
        // Appended behind the fixed slots, because index 2 is kept for the score plate set further
        // down.
        menu->leftButtons.push_back(replays);
    }
    if (ScreenDirectory::Has("leaderboard")) {
        MenuButtonItem* ranks = SideButton(root, "Leaderboard", "menu.ranks", Color::Hex(0xE0567A), false, ry,
                                           menu->right.itemHidden);
        ranks->button->onClick.Add([menu] { menu->OnLeaderboardButtonTap(); });
        menu->rightButtons[0] = ranks;
        ry -= step;
    }
    if (ScreenDirectory::Has("upgrades")) {
        MenuButtonItem* upgrades = SideButton(root, "Upgrades", "menu.upgrades", Color::Hex(0x7A4FE0), false,
                                              ry, menu->right.itemHidden);
        // No tap handler is added here; the button is handed to the caller through `out`.
        out.upgrades = upgrades->button;
        menu->rightButtons[1] = upgrades;
        ry -= step;
    }
    if (ScreenDirectory::Has("daily")) {
        MenuButtonItem* daily =
            SideButton(root, "Daily", "menu.daily", Color::Hex(0xF08A24), false, ry, menu->right.itemHidden);
        daily->button->onClick.Add([menu] { menu->OnDailyButtonTap(); });
        menu->rightButtons.push_back(daily);
    }
    // The best score sits across the middle, just under the title.
    menu->left.numberShown = 540 - 240;
    // Mirror of the left value, measured from the right edge. On a canvas 1080 wide the left half
    // covers 300 to 540 and the right half 540 to 780, so they meet in the middle.
    menu->right.numberShown = -(540 - 240);
    menu->leftButtons[2] = NumberHalf(root, true, 190, menu->left.numberHidden);
    menu->rightButtons[2] = NumberHalf(root, false, 190, menu->right.numberHidden);

    // Bottom row, by position: 1 missions, 2 market; 3 endless, 4 level mode (a pair, only with the level
    // list).
    menu->bottomButtons.assign(5, nullptr);
    // Both are looked up before either button is built, since each one's place depends on whether
    // the other exists.
    const bool missions = ScreenDirectory::Has("missions"), market = ScreenDirectory::Has("market");
    // As a pair the buttons stand 200 to each side, which leaves 40 between two that are 360 wide.
    // One alone goes to the middle.
    const float pairX = missions && market ? 200.0f : 0.0f;
    if (missions) {
        MenuButtonItem* m =
            BottomButton(root, "Missions", "menu.missions", Color::Hex(0x2F9E8F), -pairX, false);
        m->button->onClick.Add([menu] { menu->OnMissonsButtonTap(); });
        menu->bottomButtons[1] = m;
    }
    if (market) {
        MenuButtonItem* m = BottomButton(root, "Market", "menu.shop", Color::Hex(0xF08A24), pairX, false);
        m->button->onClick.Add([menu] { menu->OnCarMarketButtonTap(); });
        menu->bottomButtons[2] = m;
    }
    if (ScreenDirectory::Has("levels")) {
        MenuButtonItem* endless =
            BottomButton(root, "Endless", "menu.endless", Color::Hex(0x5B4BD6), -165, true);
        endless->button->onClick.Add([menu] { menu->EndlessModeButtonPressed(); });
        menu->bottomButtons[3] = endless;
        MenuButtonItem* levels = BottomButton(root, "Levels", "menu.levels", Color::Hex(0x5B4BD6), 165, true);
        levels->button->onClick.Add([menu] { menu->ClickLevels(); });
        // The lock covers the caption (the two never show through each other): a padlock and the
        // condition.
        td::UiImage* lock = UiBuild::NewImage(&levels->Object(), "Lock", Color::Hex(0x1E1A4A), {}, 55);
        lock->GetRect()->Stretch();
        // The cover lies over the whole button, so it must let touches through to the button
        // underneath.
        lock->SetRaycastTarget(false);
        levels->lockLevel = &lock->Object();
        td::UiImage* padlock = UiBuild::NewImage(&lock->Object(), "Padlock", Color{1, 1, 1, 0.7f}, {40, 40});
        padlock->SetSprite(td::SpriteFactory::Instance().Get("icon_lock"));
        padlock->SetPreserveAspect(true);
        padlock->SetRaycastTarget(false);
        padlock->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {22, 0}, {40, 40});
        td::UiText* cond =
            UiBuild::NewText(&lock->Object(), "Unlock", "", 26, td::FontFace::BodyBold, Color::White());
        // The padlock covers 22 to 62 from the left, so the condition text starts at 70, clear of
        // it.
        cond->GetRect()->Stretch(70, 0, 14, 0);
        cond->SetRaycastTarget(false);
        levels->unlockCondition = cond;
        menu->bottomButtons[4] = levels;
    }

    BuildTopPanel(root);
    // Runs once all the buttons exist, as it is given only the root to find them from.
    ButtonPressSoundHandler::AddToButtons(root);
    td::SceneObject* menuObj = root;
    start.Closing.Add([menu, group, menuObj] {
        menu->Close();
        // Touches are cut off at once, not at the end of the fade, so a half-faded button cannot
        // be tapped.
        group->SetBlocksRaycasts(false);
        // Fades for half a second and only then switches the canvas off; doing that earlier would
        // make the menu vanish at once.
        td::Tween::Value(menuObj, 1.0f, 0.0f, 0.5f)
            .SetOnUpdate([group](float a) { group->SetAlpha(a); })
            .SetOnComplete([menuObj] { menuObj->SetActive(false); });
    });
    return out;
}
