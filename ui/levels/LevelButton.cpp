/*
 * Builds one entry of the level list and opens the start dialog when it is tapped. Build lays out
 * the objects once and leaves them inactive; Initialize then fills them from a level record and
 * ends in ShowLevel, which shows either the star badge or the lock. The button keeps a pointer to
 * the record, not a copy, so the record must outlive its use. Because buttons are pooled,
 * Initialize and WashOut both have to clear the ring animation of an earlier use.
 */
#include "ui/levels/LevelButton.h"
#include "engine/core/Tween.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "levels/LevelFactory.h"
#include "platform/Analytics.h"
#include "ui/PopupManager.h"
#include "ui/levels/LevelArt.h"
#include "ui/levels/LevelConformPopup.h"
#include "ui/levels/LevelPopup.h"
#include <algorithm>
#include <string>

using namespace td;
using CorvidGames::BaseLevel;
using CorvidGames::LevelFactory;
using HalyardSDK::Analytics;

namespace {

constexpr Vec2 kButtonSize{220, 230};
constexpr float kDisc = 150;

// One colour per colour level, so neighbouring levels of one colour read as a stretch of the map.
Color DiscColor(int colorLevel) {
    static constexpr Color kColors[] = {Color::Hex(0x6C5CE7), Color::Hex(0x00B894), Color::Hex(0xE17055),
                                        Color::Hex(0x0984E3), Color::Hex(0xE84393), Color::Hex(0xF39C12)};
    const int n = static_cast<int>(std::size(kColors));
    // The second modulo handles negative levels, since C++ keeps the sign: -1 gives -1, then 5,
    // the last colour. Level 8 wraps to index 2.
    return kColors[((colorLevel % n) + n) % n];
}

} // namespace

SceneObject* LevelButton::Build(SceneObject* parent) {
    UiRect* root = UiBuild::NewRect(parent, "LevelButton", kButtonSize);
    SceneObject* o = &root->Object();
    auto* b = o->AddComponent<LevelButton>();
    b->popupConform = &LevelConformPopup::Create;
    // The index in the list is the star count, which ShowLevel relies on.
    for (int s = 0; s <= 3; ++s)
        b->starSprites.push_back(LevelArt::Stars(s));

    UiImage* ring = UiBuild::NewImage(o, "Current", Color::Hex(0xFFD43B), {kDisc + 40, kDisc + 40});
    ring->SetSprite(UiArt::Ring());
    ring->SetRaycastTarget(false);
    // Ring, button and lock use the same anchor and offset, 83 below the top edge, so they stay
    // concentric. At 190 across, the ring shows 20 around the disc of 150.
    ring->GetRect()->Place({0.5f, 1}, {0.5f, 0.5f}, {0, -kDisc / 2 - 8}, {kDisc + 40, kDisc + 40});
    b->currentRing = &ring->Object();

    UiButton* button = UiBuild::NewButton(o, "Button", "", {kDisc, kDisc}, DiscColor(0));
    button->GetRect()->Place({0.5f, 1}, {0.5f, 0.5f}, {0, -kDisc / 2 - 8}, {kDisc, kDisc});
    b->disc = button->Object().GetComponent<UiImage>();
    b->disc->SetSprite(UiArt::Disc());
    b->disc->SetShadow(Color{0, 0, 0, 0.4f}, {0, -8}, 12);
    button->onClick.Add([b] { b->LevelButtonPressed(); });
    UiImage* shine = UiBuild::NewImage(&button->Object(), "Shine", Color{1, 1, 1, 0.18f}, {kDisc - 26, 60});
    shine->SetCornerRadius(30);
    // Decorations are kept out of hit testing so that taps on them reach the button.
    shine->SetRaycastTarget(false);
    shine->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -14}, {kDisc - 40, 56});
    b->levelText = UiBuild::NewText(&button->Object(), "Number", "1", 68, FontFace::Heavy, Color::White());
    b->levelText->GetRect()->Stretch(6, 4, 6, 0);
    b->levelText->SetWrap(false);
    b->levelText->SetMinFontSize(36);
    b->levelText->SetShadow(Color{0, 0, 0, 0.35f}, {0, -4}, 1);
    b->levelText->SetRaycastTarget(false);

    UiImage* badge = UiBuild::NewImage(o, "Stars", Color::White(), {168, 62});
    badge->SetPreserveAspect(true);
    badge->SetRaycastTarget(false);
    badge->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, 0}, {168, 62});
    b->starSprite = badge;

    // The lock lies over the button, so a locked level takes no tap.
    UiImage* lock = UiBuild::NewImage(o, "Lock", Color{0.04f, 0.05f, 0.12f, 0.62f}, {kDisc, kDisc});
    lock->SetSprite(UiArt::Disc());
    lock->GetRect()->Place({0.5f, 1}, {0.5f, 0.5f}, {0, -kDisc / 2 - 8}, {kDisc, kDisc});
    UiImage* plate = UiBuild::NewImage(&lock->Object(), "Plate", Color::Hex(0x2B2F45), {70, 70});
    plate->SetSprite(UiArt::Disc());
    plate->SetRaycastTarget(false);
    plate->GetRect()->Place({0.5f, 0}, {0.5f, 0.5f}, {0, -4}, {70, 70});
    UiImage* icon = UiBuild::NewImage(&plate->Object(), "Icon", Color::Hex(0xC9D1F0), {38, 38});
    icon->SetSprite(SpriteFactory::Instance().Get("icon_lock"));
    icon->SetPreserveAspect(true);
    icon->SetRaycastTarget(false);
    b->lockImage = lock;
    // Initialize does not switch the object on; whoever takes the button has to do that.
    o->SetActive(false);
    return o;
}

// A missing key counts as 0, and the clamp keeps an odd stored value from running outside the
// badge list.
int LevelButton::StoredStars() const {
    if (!baseLevel) return 0;
    return std::clamp(Prefs::Current().GetInt(baseLevel->LevelStarKey, 0), 0, 3);
}

// The number counts from 0 and the label from 1, so level 0 reads "1". A null record returns at
// once and leaves the earlier contents in place.
void LevelButton::Initialize(int number, BaseLevel* record) {
    if (!record) return;
    levelNumber = number;
    baseLevel = record;
    Level = record->ColorLevel;
    entry = record->entry;
    levelText->SetText(std::to_string(number + 1));
    if (disc) disc->SetColor(DiscColor(Level));
    if (currentRing) {
        // A reused button may still be pulsing, or be stuck at a scale such as 1.05, so the tween
        // is stopped and the scale reset before a new pulse can start.
        Tween::StopAll(currentRing);
        const LevelFactory* f = LevelFactory::Instance();
        const bool current = f && f->currentLevel == number;
        currentRing->SetActive(current);
        currentRing->SetLocalScale({1, 1, 1});
        // The pulse loops without end and ignores the time scale, so it keeps running while the
        // game is paused.
        if (current)
            Tween::Scale(currentRing, {1.08f, 1.08f, 1}, 0.6f)
                .SetEase(Ease::InOutSine)
                .SetLoop(LoopType::PingPong, -1)
                .SetIgnoreTimeScale();
    }
    // Must come after baseLevel is set, because ShowLevel reads the stars through it.
    ShowLevel(!record->isLocked);
}

// The badge index is capped at the last sprite, so a shorter list shows its highest badge. An
// empty list leaves the sprite as it was.
void LevelButton::ShowLevel(bool isShow) {
    starSprite->Object().SetActive(isShow);
    lockImage->Object().SetActive(!isShow);
    if (isShow && !starSprites.empty())
        starSprite->SetSprite(starSprites[static_cast<std::size_t>(
            std::min<int>(StoredStars(), static_cast<int>(starSprites.size()) - 1))]);
}

void LevelButton::LevelButtonPressed() {
    CorvidGames::Popup::PopupManager* pm = CorvidGames::Popup::PopupManager::Instance();
    if (!pm || !pm->parent || !popupConform) return;
    LevelConformPopup* dialog = popupConform(pm->parent);
    // The dialog is hidden, handed to the popup manager and only then filled, the same order as in
    // LevelConformPopup::Open.
    dialog->Object().SetActive(false);
    pm->Show(dialog, 0);
    Analytics::DesignEvent(LEVEL_CLICK, static_cast<float>(levelNumber + 1));
    // Passes the list along so that the dialog can close it on start. The level number goes in
    // counting from 0, unlike the analytics value above.
    dialog->Initialize(Popup, baseLevel, levelNumber);
}

void LevelButton::WashOut() {
    // The current level's pulse stops when the list gives the button back.
    if (currentRing) Tween::StopAll(currentRing);
}
