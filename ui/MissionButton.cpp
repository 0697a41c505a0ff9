/*
 * One mission's row in the missions list. Build creates the pieces for all states once and binds
 * them to no mission; Initialize then fills the texts from MissionInfo and shows the pieces that
 * fit the mission's state. MissionInfo must be set before Initialize, and Popup before a press can
 * start the car sequence; WashOut clears both. The claim and skip handlers change the mission
 * through MissionsManager inside SaveAction and act on the result once it is known whether the
 * save succeeded.
 */
#include "ui/MissionButton.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "game/GameManager.h"
#include "progress/ActionSave.h"
#include "progress/BaseChallenge.h"
#include "progress/CarUserDataManager.h"
#include "progress/MissionsManager.h"
#include "ui/MissionsPopup.h"
#include "ui/RetentionAnalytics.h"
#include "ui/RetentionArt.h"
#include "ui/SoundManager.h"
#include <algorithm>
#include <cstdio>

using namespace td;
using namespace RetentionArt;

namespace {

constexpr Vec2 kRowSize{880, 176};

// Null both without a game manager and without settings on it, so callers have a single case to
// check.
const GameSettings* Settings() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->Settings ? gm->Settings : nullptr;
}

// The member pointer picks which colour of the settings to read. An alpha of 0 counts as not set
// and gives the fallback, as does having no settings: a SkippedColor with alpha 0 shows as kGrey.
Color StateColor(Color GameSettings::*field, Color fallback) {
    const GameSettings* s = Settings();
    return s && (s->*field).a > 0 ? s->*field : fallback;
}

// Starts out empty; the caller sets a fixed text by id, or Initialize fills in the mission's
// values later.
UiText* Label(SceneObject* parent, std::string_view name, float size, FontFace face, Color c, HAlign h) {
    UiText* t = UiBuild::NewText(parent, name, "", size, face, c);
    t->SetAlignment(h, VAlign::Middle);
    t->SetWrap(false);
    t->SetRaycastTarget(false);
    return t;
}

} // namespace

// The click handlers hold the raw pointer `b`, which belongs to the row object that is also the
// buttons' parent. They read the row's fields at the time of the press, so the same row can be
// given another mission without wiring it again.
SceneObject* MissionButton::Build(SceneObject* parent) {
    UiRect* row = UiBuild::NewRect(parent, "MissionButton", kRowSize);
    SceneObject* o = &row->Object();
    auto* b = o->AddComponent<MissionButton>();
    b->background = o->AddComponent<UiImage>(Color::Hex(0x2B2F3A), 34);
    b->background->SetShadow(Color{0, 0, 0, 0.3f}, {0, -6}, 12);

    UiImage* disc = UiBuild::NewImage(o, "Number", Color{1, 1, 1, 0.16f}, {92, 92});
    disc->SetSprite(UiArt::Disc());
    disc->SetRaycastTarget(false);
    Place(disc->GetRect(), {0, 0.5f}, {0, 0.5f}, {26, 0}, {92, 92});
    b->numberText = Label(&disc->Object(), "Text", 42, FontFace::Title, kInk, HAlign::Center);
    b->numberText->GetRect()->Stretch(0, 2, 0, 0);

    // The goal and its progress.
    UiRect* detail = UiBuild::NewStretched(o, "Detail", 140, 0, 250, 0);
    b->detailGroup = &detail->Object();
    // A child of the row and not of detailGroup, so hiding that group does not hide it; Initialize
    // blanks its text for a locked mission.
    b->explanationText = Label(o, "Explanation", 36, FontFace::BodyBold, kInk, HAlign::Left);
    b->explanationText->SetWrap(true);
    b->explanationText->SetMinFontSize(26);
    b->explanationText->GetRect()->SetAnchors({0, 0.5f}, {1, 0.5f});
    b->explanationText->GetRect()->SetOffsetMin({140, -4});
    // Together with the line above this makes a strip from 4 below the row's middle to 76 above
    // it. The right margin of 250 keeps clear of the reward, which takes 220 plus a margin of 26.
    b->explanationText->GetRect()->SetOffsetMax({-250, 76});
    b->progressBackground = UiBuild::NewImage(b->detailGroup, "ProgressBack", Color{0, 0, 0, 0.28f}, {}, 22);
    b->progressBackground->GetRect()->SetAnchors({0, 0.5f}, {0, 0.5f});
    b->progressBackground->GetRect()->SetPivot({0, 0.5f});
    // With the pivot on its vertical middle and a height of 46, the bar runs from 67 to 21 below
    // the row's middle, under the goal text that ends at 4 below.
    b->progressBackground->GetRect()->SetAnchoredPosition({0, -44});
    b->progressBackground->GetRect()->SetSizeDelta({200, 46});
    b->progressText =
        Label(&b->progressBackground->Object(), "Progress", 32, FontFace::Title, kGold, HAlign::Center);
    b->progressText->GetRect()->Stretch(0, 2, 0, 0);

    // The reward: a coin and the amount, top right.
    UiRect* reward = UiBuild::NewRect(o, "Reward", {220, 60});
    Place(reward, {1, 0.5f}, {1, 0.5f}, {-26, 44}, {220, 60});
    b->rewardGroup = &reward->Object();
    UiImage* coin = Icon(b->rewardGroup, "RubyIcon", "coin", Color::White(), {56, 56});
    Place(coin->GetRect(), {0, 0.5f}, {0, 0.5f}, {10, 0}, {56, 56});
    b->rubyIcon = &coin->Object();
    b->rewardAmountText = Label(b->rewardGroup, "Amount", 44, FontFace::Title, kGold, HAlign::Left);
    b->rewardAmountText->GetRect()->Stretch(76, 0, 0, 0);

    // The actions, bottom right; at most one shows.
    const Vec2 at{-26, -38};
    // Claim, skip and the skipped label all take this same rectangle, so Initialize has to hide
    // the others before it shows one.
    const Vec2 size{220, 72};
    b->claimButton = UiBuild::NewButton(o, "Claim", "missions.claim", size, kGreen, Color::White(), 38);
    Place(b->claimButton->GetRect(), {1, 0.5f}, {1, 0.5f}, at, size);
    b->claimButton->onClick.Add([b] { b->ClaimButtonPressed(); });

    // The button's own text stays empty because the word, the coin and the price are separate
    // children.
    b->skipButton = UiBuild::NewButton(o, "Skip", "", size, kOrange, Color::White(), 34);
    Place(b->skipButton->GetRect(), {1, 0.5f}, {1, 0.5f}, at, size);
    UiText* skipWord =
        Label(&b->skipButton->Object(), "Word", 32, FontFace::Title, Color::White(), HAlign::Left);
    skipWord->SetTextId("missions.skip");
    skipWord->GetRect()->Stretch(20, 2, 100, 0);
    UiImage* skipCoin = Icon(&b->skipButton->Object(), "Coin", "coin", Color::White(), {36, 36});
    Place(skipCoin->GetRect(), {1, 0.5f}, {1, 0.5f}, {-92, 0}, {36, 36});
    b->skipPriceText =
        Label(&b->skipButton->Object(), "Price", 30, FontFace::Title, Color::White(), HAlign::Right);
    b->skipPriceText->GetRect()->Stretch(120, 2, 14, 0);
    b->skipButton->onClick.Add([b] { b->SkipButtonPressed(); });

    b->skippedText = Label(o, "Skipped", 34, FontFace::Title, Color{1, 1, 1, 0.75f}, HAlign::Center);
    b->skippedText->SetTextId("missions.skipped");
    Place(b->skippedText->GetRect(), {1, 0.5f}, {1, 0.5f}, at, size);

    b->claimedTick = UiBuild::NewImage(o, "ClaimedTick", Color::White(), {72, 72});
    b->claimedTick->SetSprite(UiArt::Disc());
    b->claimedTick->SetRaycastTarget(false);
    // Pivots on its centre, unlike the buttons: -136 is their margin of -26 less half their width
    // of 220, so the tick sits in the middle of the place they leave empty.
    Place(b->claimedTick->GetRect(), {1, 0.5f}, {0.5f, 0.5f}, {-136, -38}, {72, 72});
    Icon(&b->claimedTick->Object(), "Check", "icon_check", kGreen, {44, 44});

    // The size of the goals above it: every row reads alike.
    b->inActiveText = Label(o, "Locked", 36, FontFace::BodyBold, Color{1, 1, 1, 0.45f}, HAlign::Left);
    b->inActiveText->SetTextId("missions.locked");
    b->inActiveText->GetRect()->SetAnchors({0, 0.5f}, {1, 0.5f});
    b->inActiveText->GetRect()->SetOffsetMin({140, -40});
    b->inActiveText->GetRect()->SetOffsetMax({-110, 40});
    // Hangs from the locked label, so it appears and disappears with it and needs no switching of
    // its own.
    UiImage* lock = Icon(&b->inActiveText->Object(), "Lock", "icon_lock", Color{1, 1, 1, 0.4f}, {52, 52});
    Place(lock->GetRect(), {1, 0.5f}, {0, 0.5f}, {20, 0}, {52, 52});
    return o;
}

// PopIn starts from zero and WashOut can stop it half-way, so a row used again needs its full
// scale put back.
void MissionButton::Init() {
    Object().SetLocalScale({1, 1, 1});
}

// Unbinds the row from its mission. The tween stops first so that it no longer scales a row that
// is out of use; the pointers are only cleared, not deleted. Initialize does nothing afterwards
// until MissionInfo is set again.
void MissionButton::WashOut() {
    Tween::StopAll(&Object());
    MissionInfo = nullptr;
    Popup = nullptr;
    missionNumber = 0;
}

// Refreshes the row from the mission and can be called again after any change. `isActive` counts
// only for a mission that is neither skipped nor completed: it decides between the skip button and
// the locked look.
void MissionButton::Initialize(int number, bool isActive) {
    if (!MissionInfo) return;
    BaseChallenge& m = *MissionInfo;
    char buf[48];
    td::Language::FromEnglish(scratch_, "missions.goal.", m.Description);
    explanationText->SetText(scratch_);
    // Progress past the goal is shown as just reached: 12 of 10 reads "10/10". Two ints and the
    // slash need at most 23 characters, so the buffer has room to spare.
    std::snprintf(buf, sizeof buf, "%d/%d", std::min(m.CurrentValue(), m.Target), m.Target);
    progressText->SetText(buf);
    std::snprintf(buf, sizeof buf, "+%d", m.Reward);
    rewardAmountText->SetText(buf);
    const int price = m.SkipPrice();
    std::snprintf(buf, sizeof buf, "-%d", price);
    skipPriceText->SetText(buf);
    numberText->SetText(std::to_string(number));
    // Counted from 1: the skip handler looks the mission up as Missions[number - 1].
    missionNumber = number;

    rewardGroup->SetActive(true);
    detailGroup->SetActive(true);
    explanationText->Object().SetActive(true);
    // Everything that belongs to a single state is hidden first, so a row going from claimable to
    // claimed keeps nothing of its old look.
    skipButton->Object().SetActive(false);
    skippedText->Object().SetActive(false);
    claimedTick->Object().SetActive(false);
    claimButton->Object().SetActive(false);
    inActiveText->Object().SetActive(false);

    // The order of the tests is the priority: a skipped mission reads as skipped even if it also
    // counts as completed, and the claimed case must come before the plain completed one, which
    // would match it too.
    if (m.IsSkipped()) {
        background->SetColor(StateColor(&GameSettings::SkippedColor, kGrey));
        skippedText->Object().SetActive(true);
    } else if (m.IsCompleted() && m.IsClaimed()) {
        background->SetColor(StateColor(&GameSettings::CompletedColor, kGreen));
        claimedTick->Object().SetActive(true);
    } else if (m.IsCompleted()) {
        background->SetColor(StateColor(&GameSettings::CompletedColor, kGreen));
        claimButton->Object().SetActive(true);
    } else if (isActive) {
        background->SetColor(StateColor(&GameSettings::ActiveColor, kHeader));
        skipButton->Object().SetActive(true);
        GameManager* gm = GameManager::Instance();
        const int balance = gm ? gm->GetCurrency() : 0;
        // A balance equal to the price is enough: at a price of 500, 499 disables the button and
        // 500 enables it. It is worked out only here, so a change of balance shows after the next
        // Initialize.
        skipButton->SetInteractable(balance >= price);
    } else {
        background->SetColor(StateColor(&GameSettings::InactiveColor, kPanelDeep));
        inActiveText->Object().SetActive(true);
        // A locked row keeps its number and the lock, but gives away neither the goal nor the
        // reward.
        rewardGroup->SetActive(false);
        detailGroup->SetActive(false);
        progressText->SetText("");
        explanationText->SetText("");
    }
}

void MissionButton::ClaimButtonPressed() {
    SoundManager::PlaySound(AudioTypes::Success);
    MissionsManager* manager = MissionsManager::Instance();
    if (!manager) return;
    // The reward and the car it may bring are stored together.
    bool car = false;
    // The lambda's `car` is read after the call, but counts only together with `saved`: it can be
    // true for a claim that was not kept.
    const bool saved = CorvidGames::SaveAction([&] {
        manager->MissionClaimed(missionNumber, rubyIcon);
        car = UnlockRewardCar();
    });
    if (saved) RetentionAnalytics::MissionClaimClick(missionNumber);
    // The car is shown once it is kept.
    if (saved && car && Popup) Popup->StartCarSequence(missionNumber);
    // A claim that was not saved leaves the mission claimable: its row shows it so.
    if (!saved) manager->UpdateMissions();
}

void MissionButton::SkipButtonPressed() {
    MissionsManager* manager = MissionsManager::Instance();
    if (!manager) return;
    // Copies of the row's fields, since the calls below may lead to this row being washed out or
    // given another mission, after which missionNumber and Popup would no longer be those of the
    // press.
    const int number = missionNumber;
    MissionsPopup* popup = Popup;
    bool car = false;
    const bool saved = CorvidGames::SaveAction([&] {
        // Taken before the skip, so that a car is won only on the change from not skipped to
        // skipped, and a second press on a mission already skipped wins nothing.
        const bool wasSkipped = MissionInfo && MissionInfo->IsSkipped();
        manager->MissionSkipped(number);
        if (popup) popup->ScrollToNewMission();
        RetentionAnalytics::MissionSkipClick(number);
        // A skip the player could not pay for changes nothing, so it wins no car either.
        const bool skipped =
            manager->Missions.Count() >= number && manager->Missions[number - 1]->IsSkipped();
        if (skipped && !wasSkipped) {
            // Puts the pressed mission back on the row: UnlockRewardCar reads missionNumber, and
            // the car sequence after the save uses both fields.
            missionNumber = number;
            Popup = popup;
            car = UnlockRewardCar();
        }
    });
    // The skip was not kept, so the rows are refreshed from the missions as they now stand.
    if (!saved) manager->UpdateMissions();
    if (saved && car && Popup) Popup->StartCarSequence(missionNumber);
}

// A negative position means the mission brings no car, while 0 is a valid one. The result tells
// that the mission carries a car, not that the player lacked it before.
bool MissionButton::UnlockRewardCar() {
    const int position = MissionsManager::CarRewardFor(missionNumber);
    if (position < 0) return false;
    if (CarUserDataManager* u = CarUserDataManager::Instance()) u->UnlockCar(position);
    return true;
}

// Sets the zero scale itself, so the row stays invisible until its delay has passed and then grows
// in 0.25 s, slightly overshooting. Any earlier tween is stopped first, or the two would pull at
// the same scale.
void MissionButton::PopIn(float delay) {
    Tween::StopAll(&Object());
    Object().SetLocalScale({0, 0, 1});
    Tween::Scale(&Object(), {1, 1, 1}, 0.25f).SetDelay(delay).SetEase(Ease::OutBack);
}
