/*
 * Lays out the five-day reward popup and runs the claim from the tap to the closing. Create builds
 * everything once, Initialize animates it in for a given day and decides whether that day can be
 * claimed, and the claim button starts ClaimSequence. That routine asks DailyRewardsManager to
 * record the reward first and only then closes the popup or hands over to CarSequence. The manager
 * holds pointers to the day tiles, so its list has to be emptied before the tiles go. Days count
 * from 1 when tiles are built and from 0 everywhere else.
 */
#include "ui/DailyRewardsPopup.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiBuild.h"
#include "progress/DailyRewardsManager.h"
#include "ui/DailyRewardButton.h"
#include "ui/PopupManager.h"
#include "ui/RetentionAnalytics.h"
#include "ui/RetentionArt.h"
#include "ui/SoundManager.h"

using namespace td;
using namespace RetentionArt;
using CorvidGames::Popup::PopupManager;

namespace {
constexpr float kHeaderHeight = 236;
// Three tiles and two gaps of 25 take 860, which fits the 880 left of the popup's 960 after the
// side margins.
constexpr Vec2 kDay{270, 340};
} // namespace

DailyRewardsPopup* DailyRewardsPopup::Create(SceneObject* parent) {
    UiRect* root = UiBuild::NewRect(parent, "DailyRewardsPopup", {960, 1420});
    SceneObject* o = &root->Object();
    auto* popup = o->AddComponent<DailyRewardsPopup>();
    Frame frame = BuildFrame(o, "daily.title", "daily.subtitle", kHeaderHeight);
    // The reward is taken, not dismissed: the close button shows only while nothing can be claimed.
    popup->closeButton = &frame.close->Object();
    popup->closeButton->SetActive(false);
    frame.close->onClick.Add([popup] { popup->CloseAnimated(); });
    popup->backButton = frame.close;

    // The bottom margin of 230 clears the claim button, which is centred at 130 with a height of
    // 150 and so reaches up to 205.
    UiRect* panel = UiBuild::NewStretched(o, "RewardPanel", 40, 230, 40, kHeaderHeight + 40);
    popup->rewardPanel = &panel->Object();
    const float gap = 25;
    for (int day = 1; day <= 5; ++day) {
        const bool big = day == 5;
        const Vec2 size = big ? Vec2{kDay.x * 2 + gap, kDay.y} : kDay;
        DailyRewardButton* b = DailyRewardButton::Build(popup->rewardPanel, day, size);
        // Three tiles to a row: days 1 to 3 fill row 0, days 4 and 5 row 1.
        const int row = (day - 1) / 3, col = (day - 1) % 3;
        // Columns sit at -295, 0 and 295. The wide fifth day moves half a step further, from 0 to
        // 147.5; at 565 wide it covers -135 to 430, exactly under days 2 and 3.
        const float x =
            -(kDay.x + gap) + static_cast<float>(col) * (kDay.x + gap) + (big ? (kDay.x + gap) * 0.5f : 0);
        Place(b->GetComponent<UiRect>(), {0.5f, 1}, {0.5f, 1}, {x, -static_cast<float>(row) * (kDay.y + gap)},
              size);
        if (big) {
            // The car day keeps a background of its own.
            b->buttonBackground->SetColor(Color::Hex(0x7C3AED));
            b->buttonBackground->SetGradient(Color::Hex(0x4C1D95));
        }
        // Pushed in day order, so the tile of day n is at index n - 1.
        popup->buttons.push_back(b);
    }

    popup->claimButton =
        UiBuild::NewButton(o, "DailyClaimButton", "daily.claim", {600, 150}, kGreen, Color::White(), 64);
    Place(popup->claimButton->GetRect(), {0.5f, 0}, {0.5f, 0.5f}, {0, 130}, {600, 150});
    popup->claimLabel = UiBuild::LabelOf(popup->claimButton);
    popup->claimButton->onClick.Add([popup] { popup->OKButtonPressed(); });

    UiRect* carPanel = UiBuild::NewStretched(o, "CarUnlockedPanel");
    popup->carUnlockedPanel = &carPanel->Object();
    UiImage* glow = Icon(popup->carUnlockedPanel, "Glow", "glow", Color{1, 0.85f, 0.3f, 0.6f}, {760, 760});
    Place(glow->GetRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {760, 760});
    UiRect* carGroup = UiBuild::NewRect(popup->carUnlockedPanel, "CarGroup", {300, 420});
    Place(carGroup, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {300, 420});
    popup->carGroup = &carGroup->Object();
    popup->CarClaimShadow = Icon(popup->carGroup, "Shadow", "white", Color{0, 0, 0, 0.45f}, {300, 420});
    popup->CarClaimShadow->GetRect()->SetAnchoredPosition({14, -18});
    popup->CarClaimImage = Icon(popup->carGroup, "Car", "white", Color::White(), {300, 420});
    UiText* caption = UiBuild::NewText(popup->carUnlockedPanel, "CarUnlockedText", "common.new_car", 76,
                                       FontFace::Heavy, kGold, {900, 120});
    Place(caption->GetRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -330}, {900, 120});
    caption->SetShadow(Color{0, 0, 0, 0.5f}, {0, -6}, 2);
    popup->carUnlockedText = &caption->Object();
    // Stays hidden until CarSequence presents a car.
    popup->carUnlockedPanel->SetActive(false);
    return popup;
}

// Returns null without a popup manager or a parent to build under. The popup is switched off after
// building and handed to the manager to be shown.
DailyRewardsPopup* DailyRewardsPopup::Show() {
    PopupManager* pm = PopupManager::Instance();
    if (!pm || !pm->parent) return nullptr;
    DailyRewardsPopup* popup = Create(pm->parent);
    popup->Object().SetActive(false);
    pm->Show(popup, 0);
    return popup;
}

// True means the popup is up or has been asked for, false that a manager is missing. A popup
// already closing does not count, so a new one can be requested during its exit.
bool DailyRewardsPopup::OpenFromManager() {
    DailyRewardsManager* m = DailyRewardsManager::Instance();
    PopupManager* pm = PopupManager::Instance();
    if (!m || !pm) return false;
    // Already up (the start shows it on its own when a reward waits): one is enough.
    for (const auto* p : pm->activePopups)
        if (dynamic_cast<const DailyRewardsPopup*>(p) && !p->IsClosing()) return true;
    m->ShowDailyRewards();
    return true;
}

void DailyRewardsPopup::Initialize(int day) {
    SoundManager::PlaySound(AudioTypes::Switch);
    claimButton->Object().SetLocalScale({0, 0, 1});
    claimButton->SetInteractable(true);
    // The tiles pop in one after another at 0.5, 0.6, 0.7, 0.8 and 0.9 seconds. The loop leaves
    // delay at 1.0, so the claim button follows at 1.2.
    float delay = 0.5f;
    for (DailyRewardButton* b : buttons) {
        Tween::StopAll(&b->Object());
        b->Object().SetLocalScale({0, 0, 1});
        Tween::Scale(&b->Object(), {1, 1, 1}, 0.25f).SetDelay(delay).SetEase(Ease::OutBack);
        delay += 0.1f;
    }
    Tween::Scale(&claimButton->Object(), {1, 1, 1}, 0.25f).SetDelay(delay + 0.2f).SetEase(Ease::OutBack);
    claimedDay = day;

    // Opened while the day is still waiting (from the menu, or by name): nothing can be claimed yet.
    DailyRewardsManager* m = DailyRewardsManager::Instance();
    // The range is tested before day is used as an index; a missing manager or a day outside 0 to
    // 4 counts as not ready.
    const bool ready = m && day >= 0 && day < 5 &&
                       m->ButtonStates()[static_cast<std::size_t>(day)] == AwardDailyStatus::Ready;
    if (!ready) {
        claimButton->SetInteractable(false);
        claimLabel->SetTextId("daily.come_back");
        claimLabel->SetFontSize(50);
        claimLabel->SetColor(Color{1, 1, 1, 0.7f});
        if (auto* fill = claimButton->GetComponent<UiImage>()) fill->SetColor(kGrey);
        // With nothing to claim, this button is the way out that Create left hidden.
        closeButton->SetActive(true);
        return;
    }
}

std::vector<IDailyRewardButton*> DailyRewardsPopup::GetButtons() {
    // Converts the pointers one by one: the interface is a second base class, so its address can
    // differ from the tile's. The tiles still belong to the popup.
    return {buttons.begin(), buttons.end()};
}

void DailyRewardsPopup::OKButtonPressed() {
    // Further taps are ignored while a claim runs. The flag is lowered again when the claim could
    // not be saved and stays up after a success, so a closing popup cannot pay twice.
    if (claiming_) return;
    claiming_ = true;
    SoundManager::PlaySound(AudioTypes::DailyDialog);
    StartRoutine(ClaimSequence());
}

Routine DailyRewardsPopup::ClaimSequence() {
    DailyRewardsManager* m = DailyRewardsManager::Instance();
    if (!m) co_return;
    // Read before the claim so that the picture and the logged number belong to the car being
    // given now, whatever the claim does to the count.
    const int c = m->ClaimedCars();
    // Index 4 is the fifth day. Counts 0 to 3 give a car; from 4 on, the fifth day takes the other
    // branch like an ordinary day.
    if (claimedDay == 4 && c <= 3) {
        if (static_cast<std::size_t>(c) < m->DailyCarImages.size()) {
            EnsureCarPictures();
            SpritePtr picture = SpriteFactory::Instance().Get(m->DailyCarImages[static_cast<std::size_t>(c)]);
            CarClaimImage->SetSprite(picture);
            CarClaimShadow->SetSprite(picture);
        }
        // The car is presented once it is kept; a claim that was not saved leaves the popup as it was.
        if (!m->DailyRewardButtonPressed()) {
            claiming_ = false;
            co_return;
        }
        // Logged counting from 1: the first car has c = 0 and is reported as 1.
        RetentionAnalytics::DailyCarSelect(c + 1);
        StartRoutine(CarSequence());
    } else {
        claimButton->SetInteractable(false);
        // Paid while the day buttons still exist: the coins fly from the day's coin icon.
        if (!m->DailyRewardButtonPressed()) {
            // Not saved: the popup stays, and the reward can be claimed again.
            claimButton->SetInteractable(true);
            claiming_ = false;
            co_return;
        }
        // The manager lets go of the tiles before the closing popup takes them away.
        m->buttons.clear();
        Close(0);
    }
    co_await NextFrame{};
}

// The caption is full size after 0.5 seconds, when the sound plays. The car grows for 2 seconds,
// holds for another half, and at 2.5 both start to shrink.
Routine DailyRewardsPopup::CarSequence() {
    rewardPanel->SetActive(false);
    claimButton->Object().SetActive(false);
    carUnlockedPanel->SetActive(true);
    carGroup->SetLocalScale({0, 0, 1});
    carUnlockedText->SetLocalScale({0, 0, 1});
    Tween::Scale(carGroup, {1.5f, 1.5f, 1}, 2.0f).SetEase(Ease::OutExpo);
    Tween::Scale(carUnlockedText, {1, 1, 1}, 0.5f).SetEase(Ease::OutBack);
    co_await Wait(0.5f);
    SoundManager::PlaySound(AudioTypes::ShopUnlockDaily);
    co_await Wait(2.0f);
    Tween::Scale(carGroup, {0, 0, 1}, 0.5f).SetEase(Ease::InBack);
    Tween::Scale(carUnlockedText, {0, 0, 1}, 0.5f).SetEase(Ease::InBack);
    // The same half second as the shrink tweens above; change them together.
    Close(0.5f);
}

void DailyRewardsPopup::OnDestroy() {
    // Covers the ways out that skip the claim, such as the close button, after which the manager
    // would keep pointers to destroyed tiles. The manager may already be gone here.
    if (DailyRewardsManager* m = DailyRewardsManager::Instance()) m->buttons.clear();
}
