/*
 * Builds the level list and fills it with a winding path, scenery and one button per level. Open
 * creates the popup, hands it to the popup manager and calls Init, which puts the work off until
 * Start if the popup is not yet active. RowX and RowY are the single source of positions: dots,
 * scenery and buttons all derive from them and so stay aligned. Once the buttons are laid out, a
 * routine waits for the end of the frame and scrolls to the level factory's current level.
 */
#include "ui/levels/LevelPopup.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "framework/ObjectPooler.h"
#include "levels/LevelFactory.h"
#include "levels/LevelManager.h"
#include "ui/PopupManager.h"
#include "ui/RetentionArt.h"
#include "ui/SoundManager.h"
#include "ui/levels/LevelArt.h"
#include "ui/levels/LevelButton.h"
#include <algorithm>
#include <cmath>
#include <string>

using namespace td;
using CorvidGames::LevelFactory;
using CorvidGames::LevelManager;
using CorvidGames::Popup::PopupManager;

namespace {

constexpr float kHeaderHeight = 236;
// Distances in the list's units: from one row to the next, the padding above the first and below
// the last, and how far the path swings to either side.
constexpr float kRowStep = 250, kTopPad = 40, kSwing = 220;
constexpr int kDotsPerGap = 5;

// Where the path puts level i across the list: it winds left and right as it goes down.
float RowX(int i) {
    // A quarter turn per level gives 0, 220, 0, -220 and then repeats. The zeros are only
    // approximate in floating point, which is why Init compares x with 1 and -1 instead of 0.
    return kSwing * std::sin(static_cast<float>(i) * 1.5707964f);
}
// Measured downwards from the top of the list: level 0 lies at 40, level 1 at 290. Callers negate
// it when they set an anchored position.
float RowY(int i) {
    return kTopPad + static_cast<float>(i) * kRowStep;
}

// The terrain the path runs through: a new stretch of country every six levels.
LevelArt::Terrain StretchOf(int i) {
    static constexpr LevelArt::Terrain kOrder[] = {LevelArt::Terrain::Meadows,   LevelArt::Terrain::Deserts,
                                                   LevelArt::Terrain::SandTiles, LevelArt::Terrain::Wetlands,
                                                   LevelArt::Terrain::Jungles,   LevelArt::Terrain::Villages};
    // Levels 0 to 5 get the first terrain and 6 to 11 the second; after six stretches, level 36
    // starts again with the first.
    return kOrder[(i / 6) % 6];
}

std::string Subtitle(const std::vector<CorvidGames::BaseLevel>& levels) {
    int passed = 0, stars = 0;
    for (const auto& l : levels) {
        // The comparison adds 1 for a passed level and 0 otherwise. Stars are clamped to 0 to 3,
        // so a stray stored value cannot push the sum past the total of three per level.
        passed += Prefs::Current().GetInt(l.LevelFinishKey, 0) == 1;
        stars += std::clamp(Prefs::Current().GetInt(l.LevelStarKey, 0), 0, 3);
    }
    return td::Language::Format("levels.subtitle", {{"passed", passed},
                                                    {"n", static_cast<int>(levels.size())},
                                                    {"stars", stars},
                                                    {"all", static_cast<int>(levels.size() * 3)}});
}

// Places a decorative square picture by its centre, with at.y counted down from the top middle of
// the parent. It is no raycast target, so it does not take input meant for the buttons.
UiImage* Piece(SceneObject* parent, const char* name, const SpritePtr& sprite, Vec2 at, float size,
               Color tint) {
    UiImage* img = UiBuild::NewImage(parent, name, tint, {size, size});
    img->SetSprite(sprite);
    img->SetPreserveAspect(true);
    img->SetRaycastTarget(false);
    UiRect* r = img->GetRect();
    r->SetAnchors({0.5f, 1}, {0.5f, 1});
    r->SetPivot({0.5f, 0.5f});
    r->SetSizeDelta({size, size});
    r->SetAnchoredPosition({at.x, -at.y});
    return img;
}

} // namespace

// Maps the level linearly between the top and bottom of the list. With 20 levels, current 3 or
// less gives 1, 18 or more gives 0, and 10 gives (9 - 17) / (2 - 17), about 0.53. With 5 levels
// both ends coincide, and the early return avoids a division by zero.
float LevelPopup::ScrollPositionFor(int current, int count) {
    const float a = static_cast<float>(count - 3), b = 2.0f;
    if (a == b) return 1;
    return math::Clamp01((static_cast<float>(current - 1) - a) / (b - a));
}

LevelPopup* LevelPopup::Create(SceneObject* parent) {
    UiRect* root = UiBuild::NewRect(parent, "LevelPopup", {960, 1600});
    SceneObject* o = &root->Object();
    auto* popup = o->AddComponent<LevelPopup>();
    popup->emptyLevelButton = &LevelButton::Build;
    RetentionArt::Frame frame = RetentionArt::BuildFrame(o, "levels.title", "", kHeaderHeight);
    popup->subtitle = frame.subtitle;
    frame.close->onClick.Add([popup] { popup->CloseButtonPressed(); });
    popup->backButton = frame.close;

    // The map the levels lie on.
    const RetentionArt::ScrollWell map =
        RetentionArt::BuildScrollWell(o, "Map", Color::Hex(0x2C5F4A), kHeaderHeight);
    map.well->SetGradient(Color::Hex(0x173A2E));
    popup->scroll = map.scroll;
    popup->levelsList = map.content;
    return popup;
}

LevelPopup* LevelPopup::Open() {
    PopupManager* pm = PopupManager::Instance();
    LevelManager* levels = LevelManager::Instance();
    if (!pm || !pm->parent || !levels || levels->levelList.empty()) return nullptr;
    LevelPopup* popup = Create(pm->parent);
    // Kept inactive until the manager shows it. If it is still held back when Init is called
    // below, Init only sets pendingInit_ and Start finishes the job.
    popup->Object().SetActive(false);
    pm->Show(popup, 0);
    popup->Init();
    if (LevelFactory* f = LevelFactory::Instance()) f->levelPopup = popup;
    return popup;
}

void LevelPopup::Start() {
    // Initialised while the popup manager still held it back: the buttons are taken now that it
    // shows (the pool hands out copies that are not active, which those under a hidden popup are not).
    if (pendingInit_) Init();
}

void LevelPopup::OnDestroy() {
    // Clears the factory's pointer only if it still refers to this popup, because a list opened
    // later may have registered itself in the meantime.
    if (LevelFactory* f = LevelFactory::Instance(); f && f->levelPopup == this) f->levelPopup = nullptr;
    PopupBase::OnDestroy();
}

void LevelPopup::Init() {
    // The caller need not know whether the popup is visible yet: the request is remembered, and
    // nothing is built or played until Start repeats it.
    if (!Object().ActiveInHierarchy()) {
        pendingInit_ = true;
        return;
    }
    pendingInit_ = false;
    SoundManager::PlaySound(AudioTypes::Switch);
    buttons.clear();
    LevelManager* manager = LevelManager::Instance();
    if (!manager) return;
    auto* pool = CorvidGames::ObjectPooler::Instance();
    auto& levels = manager->levelList;
    const int n = static_cast<int>(levels.size());

    // The path and the country around it first, so the buttons lie on top.
    const SpritePtr dot = UiArt::Disc();
    // There is one stretch of path per pair of neighbours, so a single level draws none.
    for (int i = 0; i + 1 < n; ++i)
        for (int k = 1; k <= kDotsPerGap; ++k) {
            // Dividing by six puts the five dots at 1/6 to 5/6 of the gap, never on a row point
            // itself. Between levels 0 and 1 the third dot has t = 0.5 and lands at x 110, y 165 +
            // 82 = 247.
            const float t = static_cast<float>(k) / (kDotsPerGap + 1);
            const Vec2 at{math::Lerp(RowX(i), RowX(i + 1), t), math::Lerp(RowY(i), RowY(i + 1), t) + 82};
            Piece(levelsList, "Path", dot, at, 18, Color{1, 1, 1, 0.28f});
        }
    for (int i = 0; i < n; ++i) {
        // Beside each button, on the side the path does not take, and one smaller piece further out.
        const std::vector<SpritePtr> set = LevelArt::TerrainSet(StretchOf(i));
        const float x = RowX(i);
        // On a swing to the right the large piece goes left, and the reverse. In the middle the
        // side alternates: right for levels 0, 4, 8 and left for 2, 6, 10.
        const float side = x > 1 ? -1.0f : (x < -1 ? 1.0f : (i % 4 == 0 ? 1.0f : -1.0f));
        const float big = std::abs(x) > 1 ? side * 290 : side * 350;
        Piece(levelsList, "Terrain", set[static_cast<std::size_t>(i) % set.size()], {big, RowY(i) + 90}, 140,
              Color{1, 1, 1, 0.92f});
        // The small piece takes the opposite side to the large one: at x = 220 the large one is at
        // -290 and the small one at 395.
        const float small = std::abs(x) > 1 ? -side * 395 : -side * 385;
        Piece(levelsList, "Terrain", set[static_cast<std::size_t>(i + 1) % set.size()],
              {small, RowY(i) + (std::abs(x) > 1 ? 40.0f : 150.0f)}, 80, Color{1, 1, 1, 0.75f});
    }

    for (int i = 0; i < n; ++i) {
        // The pool is tried first; the builder function stands in when there is no pool or it has
        // nothing to give.
        LevelButton* button = pool ? pool->GetPooledObject<LevelButton>() : nullptr;
        if (!button && emptyLevelButton) {
            SceneObject* made = emptyLevelButton(levelsList);
            made->SetActive(true);
            button = made->GetComponent<LevelButton>();
        }
        // Stopping, rather than skipping this level, keeps the position in buttons equal to the
        // level index, which GetLevelParams and LayOut rely on.
        if (!button) break;
        button->Object().SetParent(levelsList, false);
        button->Object().SetLocalScale({1, 1, 1});
        // A reference into the manager's own list, so the lock state set below is seen by others
        // who read that list.
        CorvidGames::BaseLevel& record = levels[static_cast<std::size_t>(i)];
        // The first level is always open.
        if (i >= 1) record.isLocked = Prefs::Current().GetInt(record.LevelLockedKey, 0) == 0;
        button->Initialize(i, &record);
        button->Popup = this;
        buttons.push_back(button);
    }
    if (subtitle) subtitle->SetText(Subtitle(levels));
    LayOut();
    StartRoutine(ScrollToCurrent());
}

void LevelPopup::LayOut() {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        UiRect* r = buttons[i]->Object().GetComponent<UiRect>();
        // Anchored and pivoted at the top middle, so a button hangs down from its row position.
        // The dots' extra 82 units bring the path below that top edge.
        r->SetAnchors({0.5f, 1}, {0.5f, 1});
        r->SetPivot({0.5f, 1});
        r->SetAnchoredPosition({RowX(static_cast<int>(i)), -RowY(static_cast<int>(i))});
    }
    // Each button is as tall as a row less the gap; a little room under the last one.
    const float h = RowY(static_cast<int>(buttons.size())) + kTopPad;
    // The content height sets how far the list can scroll. For 20 buttons it is 40 + 20 * 250 + 40
    // = 5080.
    levelsList->GetComponent<UiRect>()->SetSizeDelta({0, h});
}

Routine LevelPopup::ScrollToCurrent() {
    // The scroll position is a fraction of the scrollable height, so the layout is rebuilt with
    // the new content size before the position is set.
    co_await EndOfFrame{};
    scroll->RebuildLayout();
    const LevelFactory* f = LevelFactory::Instance();
    // Without a level factory level 0 is assumed.
    OnScrollUpdate(ScrollPositionFor(f ? f->currentLevel : 0, static_cast<int>(buttons.size())));
}

// Returns null for an index outside the buttons built so far, including any index before Init has
// run.
LevelButton* LevelPopup::GetLevelParams(int level) {
    if (level < 0 || level >= static_cast<int>(buttons.size())) return nullptr;
    return buttons[static_cast<std::size_t>(level)];
}

void LevelPopup::OnScrollUpdate(float val) {
    if (scroll) scroll->SetVerticalNormalizedPosition(val);
}

void LevelPopup::CloseButtonPressed() {
    Close(0);
}
