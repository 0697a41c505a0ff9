/*
 * Builds and fills the dialog that presents one level's goals and prize and starts it. Create lays
 * out every part once, with all prize pictures hidden; Initialize then writes the level's texts,
 * turns on the picture its reward type calls for and fits the card's height to it. Which prize
 * holder is active is the only record of the choice, and ShownPrize reads it back. Initialize has
 * to run before the start button does anything, because OnStartButtonClick needs the level record
 * it stores.
 */
#include "ui/levels/LevelConformPopup.h"
#include "engine/content/Language.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "game/GameManager.h"
#include "levels/LevelFactory.h"
#include "levels/LevelManager.h"
#include "market/CarSetup.h"
#include "progress/CarUserDataManager.h"
#include "track/RoadFactory.h"
#include "ui/PopupManager.h"
#include "ui/RetentionArt.h"
#include "ui/levels/LevelArt.h"
#include "ui/levels/LevelPopup.h"

using namespace td;
using namespace RetentionArt;
using CorvidGames::BaseLevel;
using CorvidGames::LevelFactory;
using CorvidGames::LevelRewardTypes;
using CorvidGames::Popup::PopupManager;

namespace {

constexpr float kHeaderH = 236, kPrize = 500, kRow = 170, kWidth = 920;
constexpr Vec2 kCarBox{210, 368};

// Header, prize band or a 30 unit gap, three goal rows, and 230 for the start button's area: 236 +
// 500 + 510 + 230 = 1476 with a prize, 1006 without.
float CardHeight(bool withPrize) {
    return kHeaderH + (withPrize ? kPrize : 30) + 3 * kRow + 230;
}

// Long translations may shrink to 60% of the asked size, so a 40 point label goes down to 24.
// Raycasts are off so that the text does not take taps meant for what lies under it.
UiText* Label(SceneObject* parent, const char* name, float size, FontFace face, Color c, HAlign h, Vec2 box) {
    UiText* t = UiBuild::NewText(parent, name, "", size, face, c, box);
    t->SetAlignment(h, VAlign::Middle);
    t->SetMinFontSize(size * 0.6f);
    t->SetRaycastTarget(false);
    return t;
}

// One goal row: the stars it earns, what it asks and what it pays.
void GoalRow(SceneObject* parent, int stars, float y, UiText*& require, UiText*& reward) {
    UiImage* row = UiBuild::NewImage(parent, "Goal", Color{1, 1, 1, 0.06f}, {kWidth - 80, kRow - 20}, 30);
    row->SetRaycastTarget(false);
    // Anchored to the top edge, so y counts downwards. The row is 20 shorter than kRow, which
    // leaves the gap between neighbours.
    row->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -y}, {kWidth - 80, kRow - 20});
    SceneObject* o = &row->Object();
    UiImage* badge = Icon(o, "Stars", "white", Color::White(), {170, 62});
    badge->SetSprite(LevelArt::Stars(stars));
    badge->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {24, 0}, {170, 62});
    require = Label(o, "Require", 40, FontFace::BodyBold, kInk, HAlign::Left, {420, kRow - 30});
    require->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {214, 0}, {400, kRow - 30});
    reward = Label(o, "Reward", 40, FontFace::Title, kGold, HAlign::Right, {220, kRow - 30});
    reward->GetRect()->Place({1, 0.5f}, {1, 0.5f}, {-28, 0}, {210, kRow - 30});
}

// A prize picture: the car on its own object, optionally with a coloured glow under it.
UiImage* PrizeCar(SceneObject* parent, const char* name, SceneObject*& holder, Color glow) {
    // The holder is handed back through the reference so that the caller can switch glow, shadow
    // and car together. It starts hidden, and a glow colour with zero alpha adds no glow object.
    UiRect* r = UiBuild::NewRect(parent, name, kCarBox);
    r->SetAnchoredPosition({0, 0});
    holder = &r->Object();
    if (glow.a > 0) Icon(holder, "Glow", "glow", glow, {460, 560});
    UiImage* shadow = Icon(holder, "Shadow", "white", Color{0, 0, 0, 0.4f}, kCarBox);
    shadow->GetRect()->SetAnchoredPosition({12, -16});
    UiImage* car = Icon(holder, "Car", "white", Color::White(), kCarBox);
    holder->SetActive(false);
    car->Object().SetLocalRotation(0);
    // The shadow follows the picture the dialog gives the car.
    shadow->Object().SetName("CarShadow");
    return car;
}

// Gives a null sprite when the manager or the car is missing; ShowPicture then leaves the image as
// it was.
SpritePtr CarPicture(int id) {
    EnsureCarPictures();
    CarUserDataManager* u = CarUserDataManager::Instance();
    CarSetup* car = u ? u->GetCar(id) : nullptr;
    return car ? SpriteFactory::Instance().Get(car->Image) : SpritePtr{};
}

// Sets the car and its shadow to the same sprite. The shadow is found by name under the shared
// holder, so the name PrizeCar gives it must match the one looked up here.
void ShowPicture(UiImage* image, const SpritePtr& picture) {
    if (!image || !picture) return;
    image->SetSprite(picture);
    if (SceneObject* shadow =
            image->Object().Parent() ? image->Object().Parent()->Find("CarShadow") : nullptr)
        if (auto* s = shadow->GetComponent<UiImage>()) s->SetSprite(picture);
}

} // namespace

LevelConformPopup* LevelConformPopup::Create(SceneObject* parent) {
    // Sized for the taller card at first; Initialize shrinks it when the level has no prize to
    // show.
    UiRect* root = UiBuild::NewRect(parent, "LevelConformPopup", {kWidth, CardHeight(true)});
    SceneObject* o = &root->Object();
    auto* popup = o->AddComponent<LevelConformPopup>();
    Frame frame = BuildFrame(o, "", "", kHeaderH);
    popup->levelTitle = frame.title;
    popup->levelTitle->SetMinFontSize(44);
    popup->level = frame.subtitle;
    popup->level->SetFontSize(44);
    popup->level->SetFont(FontFace::Title);
    popup->level->SetColor(kGold);
    frame.close->onClick.Add([popup] { popup->Close(0); });
    popup->backButton = frame.close;

    // The prize: a sunburst backdrop and the car that three stars win.
    UiRect* prize = UiBuild::NewRect(o, "Prize", {kWidth, kPrize});
    // The pivot is the band's centre, so half its height is added to the header's: -236 - 250 =
    // -486.
    prize->Place({0.5f, 1}, {0.5f, 0.5f}, {0, -kHeaderH - kPrize / 2}, {kWidth, kPrize});
    UiRect* back = UiBuild::NewRect(&prize->Object(), "CarBack", {kWidth, kPrize});
    popup->carBack = &back->Object();
    Icon(popup->carBack, "Glow", "glow", Color{1, 0.83f, 0.23f, 0.55f}, {620, 620});
    UiImage* ring = Icon(popup->carBack, "Ring", "white", Color{1, 1, 1, 0.12f}, {420, 420});
    ring->SetSprite(UiArt::Ring());
    UiImage* plate = Icon(popup->carBack, "Plate", "white", Color{0, 0, 0, 0.25f}, {330, 330});
    plate->SetSprite(UiArt::Disc());
    UiText* caption = Label(popup->carBack, "Caption", 36, FontFace::Title, kGold, HAlign::Center, {700, 60});
    caption->SetTextId("levelstart.car_prize");
    caption->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, 6}, {700, 60});
    popup->carBack->SetActive(false);

    // This holder is not kept in a field; later code reaches it as the parent of carImage, so the
    // image must stay its direct child.
    SceneObject* normal = nullptr;
    popup->carImage = PrizeCar(&prize->Object(), "CarImage", normal, Color::Clear());
    popup->carImage->Object().Parent()->SetActive(false);
    popup->rainbowCarImage =
        PrizeCar(&prize->Object(), "RainbowCar", popup->rainbowCar, Color{1, 1, 1, 0.5f});
    popup->motoCarImage = PrizeCar(&prize->Object(), "MotoCar", popup->motoCar, Color{1, 0.62f, 0.1f, 0.4f});
    popup->lightCarImage =
        PrizeCar(&prize->Object(), "LightCar", popup->lightCar, Color{0.55f, 0.9f, 1, 0.85f});

    UiRect* goals = UiBuild::NewRect(o, "Goals", {kWidth, 3 * kRow});
    goals->Place({0.5f, 1}, {0.5f, 1}, {0, -kHeaderH - kPrize}, {kWidth, 3 * kRow});
    popup->goals = &goals->Object();
    // The rows start at 10, 180 and 350 below the top of the goals block, best result first; the
    // last ends at 500 of 510.
    GoalRow(popup->goals, 3, 10, popup->requireThreeText, popup->rewardThreeText);
    GoalRow(popup->goals, 2, 10 + kRow, popup->requireTwoText, popup->rewardTwoText);
    GoalRow(popup->goals, 1, 10 + 2 * kRow, popup->requireOneText, popup->rewardOneText);

    UiButton* start =
        UiBuild::NewButton(o, "StartButton", "levelstart.start", {620, 170}, kGreen, Color::White(), 84);
    start->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, 44}, {620, 170});
    if (auto* img = start->Object().GetComponent<UiImage>()) {
        // Half the button's height of 170, which rounds the ends into a pill.
        img->SetCornerRadius(85);
        img->SetShadow(Color{0, 0.2f, 0.05f, 0.45f}, {0, -10}, 16);
        img->SetGradient(Color::Hex(0x16A34A));
    }
    if (UiText* l = UiBuild::LabelOf(start)) l->SetFont(FontFace::Heavy);
    start->onClick.Add([popup] { popup->OnStartButtonClick(); });
    popup->startButton = start;
    return popup;
}

// Opens the dialog for a level of the list, or returns null when a manager or the popup layer is
// missing or the index is outside levelList. The given list is kept so that starting the level can
// close it too.
LevelConformPopup* LevelConformPopup::Open(LevelPopup* list, int index) {
    PopupManager* pm = PopupManager::Instance();
    CorvidGames::LevelManager* levels = CorvidGames::LevelManager::Instance();
    if (!pm || !pm->parent || !levels || index < 0 || index >= static_cast<int>(levels->levelList.size()))
        return nullptr;
    LevelConformPopup* dialog = Create(pm->parent);
    dialog->Object().SetActive(false);
    pm->Show(dialog, 0);
    // The dialog keeps this pointer into levelList until the start press, so the vector must not
    // be reallocated while the dialog is open.
    dialog->Initialize(list, &levels->levelList[static_cast<std::size_t>(index)], index);
    return dialog;
}

void LevelConformPopup::Initialize(LevelPopup* popup, const BaseLevel* record, int index) {
    Popup = popup;
    baseLevel = record;
    levelNumber = index;
    // With no record the texts and pictures stay as built, and the start button does nothing
    // because baseLevel is null.
    if (!record) return;
    std::string t;
    // The buffer t is refilled by each call, so a text has to be set before the next one is looked
    // up.
    auto fill = [&t](UiText* text, std::string_view group, const std::string& english) {
        td::Language::FromEnglish(t, group, english);
        text->SetText(t);
    };
    fill(levelTitle, "levels.names.", record->Description);
    level->SetText(td::Language::Format("levelstart.level", {{"name", record->Name}}));
    fill(requireThreeText, "levels.goal.", record->ThreeRequireString);
    fill(requireTwoText, "levels.goal.", record->TwoRequireString);
    fill(requireOneText, "levels.goal.", record->OneRequireString);
    fill(rewardThreeText, "levels.prize.", record->ThreeStarString);
    fill(rewardTwoText, "levels.prize.", record->TwoStarString);
    fill(rewardOneText, "levels.prize.", record->OneStarString);

    // Everything is hidden first, so a second call with another level cannot leave two prizes
    // showing.
    SceneObject* normal = carImage->Object().Parent();
    for (SceneObject* o : {normal, rainbowCar, motoCar, lightCar, carBack})
        o->SetActive(false);
    // The special prizes show the car the level grants; a plain prize the car the record names.
    const int prizeId = record->rewardCarId >= 0 ? record->rewardCarId : record->carId;
    switch (record->rewardType) {
    case LevelRewardTypes::Car:
        normal->SetActive(true);
        ShowPicture(carImage, CarPicture(record->carId));
        carBack->SetActive(true);
        break;
    case LevelRewardTypes::RainbowCar: {
        carBack->SetActive(true);
        rainbowCar->SetActive(true);
        ShowPicture(rainbowCarImage, CarPicture(prizeId));
        // The rainbow car's colours run round the hue circle and back, as on the road.
        UiImage* img = rainbowCarImage;
        // The loop has no end, so without this a repeated Initialize would leave two tweens
        // setting the same colour.
        Tween::StopAll(&img->Object());
        Tween::Value(&img->Object(), 0.0f, 1.0f, 3.0f)
            .SetEase(Ease::InOutSine)
            .SetLoop(LoopType::PingPong, -1)
            .SetIgnoreTimeScale()
            .SetOnUpdate([img](float v) { img->SetColor(HSVToRGB(v, 0.7f, 1)); });
        break;
    }
    case LevelRewardTypes::MotoCar:
        motoCar->SetActive(true);
        ShowPicture(motoCarImage, CarPicture(prizeId));
        carBack->SetActive(true);
        break;
    case LevelRewardTypes::LightCar:
        lightCar->SetActive(true);
        ShowPicture(lightCarImage, CarPicture(prizeId));
        carBack->SetActive(true);
        break;
    // Coins have no picture: all holders stay hidden and ShownPrize returns null, which selects
    // the short card.
    case LevelRewardTypes::Coin:
        break;
    }
    // Without a prize the goals move up under the header and the card is shorter.
    const bool prize = ShownPrize() != nullptr;
    Object().GetComponent<UiRect>()->SetSizeDelta({kWidth, CardHeight(prize)});
    // The goals' top edge sits at -736 under a prize and at -266 without one, in step with
    // CardHeight.
    goals->GetComponent<UiRect>()->SetAnchoredPosition({0, -kHeaderH - (prize ? kPrize : 30)});
}

// Looks at each holder's own active flag, so the answer does not depend on whether the dialog
// itself is active. The backdrop carBack is left out because it is no prize of its own.
SceneObject* LevelConformPopup::ShownPrize() const {
    SceneObject* normal = carImage ? carImage->Object().Parent() : nullptr;
    for (SceneObject* o : {normal, rainbowCar, motoCar, lightCar})
        if (o && o->ActiveSelf()) return o;
    return nullptr;
}

void LevelConformPopup::OnStartButtonClick() {
    // The scene reloads after this frame: one press is one start.
    if (started_ || !baseLevel) return;
    started_ = true;
    if (LevelFactory* f = LevelFactory::Instance()) {
        // The level and the mode are set before the restart is requested, so that the restarted
        // game finds them.
        f->SetCurrentLevel(levelNumber);
        f->SetIsLevelMode(true);
    }
    if (GameManager* gm = GameManager::Instance()) gm->RestartGame();
    RoadFactory::colorLevel = baseLevel->ColorLevel;
    // Taken before Close so that no field of this dialog is read after it has closed.
    LevelPopup* list = Popup;
    Close(0);
    // The list is null when the level-end panel opened the dialog, and it may have been closed
    // already.
    if (list && !list->IsClosed()) list->Close(0);
}
