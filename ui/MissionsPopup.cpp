/*
 * Builds the missions popup in code, fills it with pooled rows and runs its scroll, pop-in and
 * won-car animations. Open creates the object inactive, shows it through the popup manager and
 * calls Init, which on an inactive popup only stores the delay for Start to use. Init then takes
 * the rows, lays them out by hand and starts the routine that scrolls and pops them. Mission state
 * stays in MissionsManager, whose OnMissionsUpdate callback refreshes the rows until the close
 * button drops it.
 */
#include "ui/MissionsPopup.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiLayout.h"
#include "framework/ObjectPooler.h"
#include "market/CarSetup.h"
#include "progress/CarUserDataManager.h"
#include "progress/MissionsManager.h"
#include "ui/MissionButton.h"
#include "ui/PopupManager.h"
#include "ui/RetentionAnalytics.h"
#include "ui/RetentionArt.h"
#include "ui/SoundManager.h"
#include <algorithm>

using namespace td;
using namespace RetentionArt;
using CorvidGames::Popup::PopupManager;

namespace {
constexpr float kHeaderHeight = 236;
constexpr int kPopRows = 7;
constexpr Vec2 kRowSize{880, 176};
constexpr float kRowGap = 16;

// A mission that is both completed and skipped counts once, since the || adds 0 or 1.
std::string Subtitle(MissionsManager& m) {
    int done = 0;
    for (auto& mission : m.Missions)
        done += mission->IsCompleted() || mission->IsSkipped();
    // The skip price is on each skip button; the header only counts.
    return td::Language::Format("missions.subtitle",
                                {{"done", done}, {"n", static_cast<int>(m.Missions.Count())}});
}
} // namespace

// With more than five missions the result falls evenly from 1 at index 3 to 0 at index count - 2,
// and is clamped beyond. For 50 missions a is 47, so index 25 gives (24 - 47) / (2 - 47), about
// 0.51. Five missions make a equal b, which would divide by zero.
float MissionsPopup::ScrollPositionFor(int active, int count) {
    const float a = static_cast<float>(count - 3), b = 2.0f;
    if (a == b) return 1;
    return math::Clamp01((static_cast<float>(active - 1) - a) / (b - a));
}

// Keeps three rows above the active one except near the ends. With 50 missions, index 10 starts at
// row 7, and index 47 starts at 43, so that rows 43 to 49 fill the window. The max stops a list
// shorter than seven rows from starting below 0.
int MissionsPopup::FirstPopRow(int active, int count) {
    if (active < 3) return 0;
    if (active > count - 4) return std::max(0, count - kPopRows);
    return active - 3;
}

MissionsPopup* MissionsPopup::Create(SceneObject* parent) {
    UiRect* root = UiBuild::NewRect(parent, "MissionsPopup", {960, 1560});
    SceneObject* o = &root->Object();
    auto* popup = o->AddComponent<MissionsPopup>();
    Frame frame = BuildFrame(o, "missions.title", "", kHeaderHeight);
    popup->subtitle = frame.subtitle;
    frame.close->onClick.Add([popup] { popup->CloseButtonPressed(); });
    popup->backButton = frame.close;

    const ScrollWell list = BuildScrollWell(o, "List", kPanelDeep, kHeaderHeight);
    popup->scroll = list.scroll;
    popup->missionsList = list.content;

    // The car won by missions 30, 40 and 50, shown over the list.
    UiRect* panel = UiBuild::NewStretched(o, "CarUnlockedPanel");
    popup->carUnlockedPanel = &panel->Object();
    UiImage* back = UiBuild::NewImage(&panel->Object(), "Back", Color{0.03f, 0.03f, 0.1f, 0.92f}, {}, 56);
    back->GetRect()->Stretch();
    popup->back = &back->Object();
    UiImage* glow = Icon(&panel->Object(), "RedParticle", "glow", Color{1, 0.3f, 0.35f, 0.8f}, {760, 760});
    Place(glow->GetRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {760, 760});
    popup->redParticle = &glow->Object();
    UiRect* carGroup = UiBuild::NewRect(&panel->Object(), "CarGroup", {300, 420});
    Place(carGroup, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {300, 420});
    popup->carGroup = &carGroup->Object();
    UiRect* normal = UiBuild::NewStretched(&carGroup->Object(), "NormalCar");
    popup->normalCar = &normal->Object();
    popup->carShadowImage = Icon(&normal->Object(), "Shadow", "white", Color{0, 0, 0, 0.45f}, {300, 420});
    popup->carShadowImage->GetRect()->SetAnchoredPosition({14, -18});
    popup->carImage = Icon(&normal->Object(), "Car", "white", Color::White(), {300, 420});
    UiRect* red = UiBuild::NewStretched(&carGroup->Object(), "RedLightCar");
    popup->redLightCar = &red->Object();
    Icon(&red->Object(), "Glow", "glow", Color{1, 0.2f, 0.25f, 0.9f}, {420, 520});
    popup->redLightCarImage = Icon(&red->Object(), "Car", "white", Color::White(), {300, 420});
    UiText* caption = UiBuild::NewText(&panel->Object(), "CarUnlockedText", "common.new_car", 76,
                                       FontFace::Heavy, kGold, {900, 120});
    Place(caption->GetRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -330}, {900, 120});
    caption->SetShadow(Color{0, 0, 0, 0.5f}, {0, -6}, 2);
    popup->carUnlockedText = &caption->Object();
    popup->carUnlockedPanel->SetActive(false);
    return popup;
}

MissionsPopup* MissionsPopup::Open() {
    PopupManager* pm = PopupManager::Instance();
    if (!pm || !pm->parent || !MissionsManager::Instance() || !CorvidGames::ObjectPooler::Instance())
        return nullptr;
    MissionsPopup* popup = Create(pm->parent);
    // Inactive before Show, so the Init below can find the popup still hidden and leave its work
    // to Start.
    popup->Object().SetActive(false);
    pm->Show(popup, 0.1f);
    popup->Init(0.1f);
    return popup;
}

void MissionsPopup::Start() {
    if (MissionsManager* m = MissionsManager::Instance())
        RetentionAnalytics::MissionShow(m->GetUnclaimedMissionCount(), m->GetClaimedMissionCount());
    // Initialised while the popup manager still held it back: the rows are taken now that it shows
    // (the pool hands out rows that are not active, which rows under a hidden popup are not).
    if (pendingDelay_ >= 0) Init(pendingDelay_);
}

// Can run twice for one opening: a call on an inactive popup stores only the delay, and the call
// from Start does the work. If the first call already finds it active, pendingDelay_ stays -1 and
// Start does not take the rows again.
void MissionsPopup::Init(float delay) {
    if (!Object().ActiveInHierarchy()) {
        pendingDelay_ = delay;
        return;
    }
    pendingDelay_ = -1;
    SoundManager::PlaySound(AudioTypes::Switch);
    MissionsManager* manager = MissionsManager::Instance();
    auto* pool = CorvidGames::ObjectPooler::Instance();
    if (!manager || !pool) return;
    for (int i = 0; i < manager->Missions.Count(); ++i) {
        BaseChallenge* mission = manager->Missions[i].get();
        // Settled before the row is initialised, so the row is set up from the mission's current
        // state.
        if (mission->CompletionCheck()) mission->CompleteMission();
        MissionButton* row = pool->GetPooledObject<MissionButton>();
        // Stopping here keeps buttons[i] paired with mission i, which UpdateButtons relies on; the
        // remaining missions get no row.
        if (!row) break;
        row->Object().SetParent(missionsList, false);
        row->Object().SetLocalScale({1, 1, 1});
        row->MissionInfo = mission;
        // Row numbers start at 1, while ActiveMission is a zero-based index. The mission is not an
        // argument, so MissionInfo has to be set first.
        row->Initialize(i + 1, i == manager->ActiveMission);
        row->Popup = this;
        buttons.push_back(row);
    }
    // A little room under the last row.
    UiRect* spacer = UiBuild::NewRect(missionsList, "NullMissionButton", {kRowSize.x, kRowGap * 2});
    nullMissionButton = &spacer->Object();
    LayOutRows();
    // Hooked up once the rows and spacer exist. It holds a pointer to this popup, so
    // CloseButtonPressed clears it before closing.
    manager->OnMissionsUpdate = [this] { UpdateButtons(); };
    subtitle->SetText(Subtitle(*manager));
    StartRoutine(ScrollAndPop(delay));
}

void MissionsPopup::UpdateButtons() {
    MissionsManager* manager = MissionsManager::Instance();
    if (!manager) return;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->Initialize(static_cast<int>(i) + 1, static_cast<int>(i) == manager->ActiveMission);
    subtitle->SetText(Subtitle(*manager));
}

void MissionsPopup::LayOutRows() {
    // Rows of one height, one under the other from the top, centred across the list.
    float y = kRowGap;
    // y is the distance from the top to the next free spot: rows land at 16, 208, 400 and so on,
    // each step being 176 plus the gap of 16.
    auto place = [&y](SceneObject* o, float h) {
        UiRect* r = o->GetComponent<UiRect>();
        r->SetAnchors({0.5f, 1}, {0.5f, 1});
        r->SetPivot({0.5f, 1});
        r->SetAnchoredPosition({0, -y});
        r->SetSizeDelta({kRowSize.x, h});
        y += h + kRowGap;
    };
    for (MissionButton* b : buttons)
        place(&b->Object(), kRowSize.y);
    place(nullMissionButton, kRowGap);
    // y now covers rows, spacer and gaps: 50 rows give 16 + 50 * 192 + 32 = 9648.
    missionsList->GetComponent<UiRect>()->SetSizeDelta({0, y});
}

float MissionsPopup::activePosition() const {
    MissionsManager* manager = MissionsManager::Instance();
    return manager ? ScrollPositionFor(manager->ActiveMission, manager->Missions.Count()) : 1;
}

Routine MissionsPopup::ScrollAndPop(float delay) {
    co_await EndOfFrame{};
    // The normalized position depends on the content's height, so the layout is rebuilt before the
    // scroll is set.
    scroll->RebuildLayout();
    scroll->SetVerticalNormalizedPosition(activePosition());

    MissionsManager* manager = MissionsManager::Instance();
    const int n = static_cast<int>(buttons.size());
    const int first = FirstPopRow(manager ? manager->ActiveMission : -1, n);
    // Rows start 0.1 s apart: with a delay of 0.1 the first pops at 0.1 and the seventh at 0.7.
    for (int k = 0; k < kPopRows && first + k < n; ++k)
        buttons[static_cast<std::size_t>(first + k)]->PopIn(delay + 0.1f * static_cast<float>(k));
}

// The goal is worked out once, when the tween is made, so ActiveMission must already have moved
// on.
void MissionsPopup::ScrollToNewMission() {
    Tween::Value(&Object(), scroll->VerticalNormalizedPosition(), activePosition(), 0.5f)
        .SetEase(Ease::OutSine)
        .SetOnUpdate([this](float v) { scroll->SetVerticalNormalizedPosition(v); });
}

void MissionsPopup::CloseButtonPressed() {
    MissionsManager* manager = MissionsManager::Instance();
    if (manager) {
        RetentionAnalytics::MissionClose(manager->GetUnclaimedMissionCount());
        manager->OnMissionsUpdate = nullptr;
    }
    Close(0);
}

void MissionsPopup::StartCarSequence(int missionNumber) {
    StartRoutine(CarSequence(missionNumber));
}

// Lasts three seconds: the car grows for 2 s, holds until 2.5 s and shrinks for 0.5 s. The waits
// are matched to the tween lengths, so change them together.
Routine MissionsPopup::CarSequence(int missionNumber) {
    carUnlockedPanel->SetActive(true);
    carGroup->SetLocalScale({0, 0, 1});
    carUnlockedText->SetLocalScale({0, 0, 1});
    // A previous run ends with the backdrop scaled to zero; without this a second win would show
    // none.
    back->SetLocalScale({1, 1, 1});
    const int position = MissionsManager::CarRewardFor(missionNumber);
    const bool red = missionNumber == 50;
    redLightCar->SetActive(red);
    normalCar->SetActive(!red);
    EnsureCarPictures();
    CarUserDataManager* u = CarUserDataManager::Instance();
    // With no manager or no car at this position, the images keep their earlier sprites and the
    // sequence still plays.
    if (CarSetup* car = u ? u->GetCar(position) : nullptr) {
        SpritePtr picture = SpriteFactory::Instance().Get(car->Image);
        carImage->SetSprite(picture);
        carShadowImage->SetSprite(picture);
        redLightCarImage->SetSprite(picture);
    }
    redParticle->SetActive(true);
    Tween::Scale(carGroup, {1.5f, 1.5f, 1}, 2.0f).SetEase(Ease::OutExpo);
    Tween::Scale(carUnlockedText, {1, 1, 1}, 0.5f).SetEase(Ease::OutBack);
    co_await Wait(0.5f);
    SoundManager::PlaySound(AudioTypes::ShopUnlockDaily);
    co_await Wait(2.0f);
    // The glow is not a child of carGroup and would stay full size while the car shrinks, so it is
    // switched off.
    redParticle->SetActive(false);
    for (SceneObject* o : {carGroup, carUnlockedText, back})
        Tween::Scale(o, {0, 0, 1}, 0.5f).SetEase(Ease::InBack);
    co_await Wait(0.5f);
    carUnlockedPanel->SetActive(false);
}
