/*
 * Draws one car card from its catalogue record and runs the idle bob of its picture. Setup binds
 * the record, fills in what stays fixed (name, bars, special body) and calls UpdateButton, which
 * redraws what changes with progress: tint, price and action button. The buying and video flows
 * live in MarketItemBase and come back through Record, UnlockItem and ScrollAfterBuy. Bob runs
 * beside all this as a routine and reads the record's state anew each frame.
 */
#include "ui/market/MarketCarItem.h"
#include "car/CarArt.h"
#include "common/DailyRewardCars.h"
#include "engine/animation/Animator.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "game/GameManager.h"
#include "market/CarSetup.h"
#include "progress/CarUserDataManager.h"
#include "services/MainThreadExecuter.h"
#include "ui/SoundManager.h"
#include "ui/market/MarketBuyButton.h"
#include "ui/market/MarketHandler.h"
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr td::Color kLit = td::Color::White();
constexpr td::Color kDark = td::Color{0, 0, 0, 1};

void Show(td::SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}

void Show(td::Component* c, bool on) {
    if (c) c->Object().SetActive(on);
}

// "car_runabout" reads "RUNABOUT": the key without its kind.
std::string DisplayName(const std::string& key) {
    // A key without an underscore is kept whole. After the first cut, further underscores turn
    // into spaces, so "car_red_light" reads "RED LIGHT".
    const std::size_t cut = key.find('_');
    std::string name = cut == std::string::npos ? key : key.substr(cut + 1);
    for (char& ch : name)
        ch = ch == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return name;
}

std::string Times(int n) {
    return td::Language::Format("shop.times", {{"n", n}});
}

} // namespace

// A null record clears itemDetail and leaves the visuals untouched; IsUnLock, Bobs and
// UpdateButton all cope with that null.
void MarketCarItem::Setup(CarSetup* setup, float phase) {
    itemDetail = setup;
    if (!setup) return;
    if (nameText) {
        if (td::Language::Has("cars." + setup->Key))
            nameText->SetTextId("cars." + setup->Key);
        else
            nameText->SetText(DisplayName(setup->Key));
    }
    if (speedSlider) speedSlider->SetValueWithoutNotify(setup->SpeedPercent);
    if (turnSpeedSlider) turnSpeedSlider->SetValueWithoutNotify(setup->TurnSpeedPercent);
    UpdateButton();
    phasing = phase;
    // Forgetting the bobbed picture makes Bob choose it anew, since another record may use another
    // picture (the rainbow car has its own).
    bobbed_ = nullptr;
    // A hidden card starts no routine here; OnEnable does that once the card shows. The old loop
    // is stopped first, or two loops would run at once.
    if (Object().ActiveInHierarchy()) {
        StopAllRoutines();
        StartRoutine(Bob());
    }

    Show(policeCar, false);
    Show(batCar, false);
    Show(carImage, setup->UnlockType != CarUnlockType::VIP && setup->Type != CarTypes::RainbowCar);
    Show(pinkCarImage, setup->Type == CarTypes::PinkCar);
    Show(rainbowCar, setup->Type == CarTypes::RainbowCar);
    Show(fireCar, setup->Type == CarTypes::FireCar);
    Show(lightCar, setup->Type == CarTypes::LightCar);
    Show(redLightCar, setup->Type == CarTypes::RedLightCar);
    Show(policeCar, setup->Type == CarTypes::PoliceCar);
    Show(batCar, setup->Type == CarTypes::BatCar);
    // The special bodies draw the car's own picture too.
    td::SpritePtr body = CarArt::Body(*setup);
    for (td::UiImage* img : {rainbowCarImage, pinkCarImage})
        if (img) img->SetSprite(body);
}

bool MarketCarItem::IsUnLock() const {
    return itemDetail && itemDetail->IsUnlocked();
}

bool MarketCarItem::IsEligibleForRandom() const {
    return itemDetail && itemDetail->UnlockType == CarUnlockType::WithRubies && !itemDetail->IsUnlocked();
}

void MarketCarItem::UpdateButton() {
    if (!itemDetail) return;
    td::SpritePtr body = CarArt::Body(*itemDetail);
    if (carImage) carImage->SetSprite(body);
    if (carShadow) {
        carShadow->SetSprite(body);
        Show(carShadow, itemDetail->Type != CarTypes::BatCar);
    }
    // Everything is switched off first, so that the branch below turns on just what the present
    // state calls for and nothing lingers from the last one.
    for (td::SceneObject* o :
         {instagramButton, videoButton, dailyButton, selectButton, selectedIcon, levelButton})
        Show(o, false);
    Show(buyButton, false);

    if (IsUnLock()) {
        if (carImage) carImage->SetColor(kLit);
        auto* user = CarUserDataManager::Instance();
        const bool selected = user && user->SelectedCarIndex() == Index;
        Show(selectedIcon, selected);
        Show(selectButton, !selected);
        return;
    }
    const int value = itemDetail->ValueToUnlock;
    switch (itemDetail->UnlockType) {
    case CarUnlockType::VideoWatch:
        if (carImage) carImage->SetColor(kDark);
        Show(videoButton, true);
        // Counts down the videos left: with 3 needed and 1 watched it shows 2.
        if (videoText) videoText->SetText(Times(value - itemDetail->AccumulatedValue()));
        break;
    case CarUnlockType::WithRubies: {
        if (carImage) carImage->SetColor(kDark);
        Show(buyButton, true);
        GameManager* gm = GameManager::Instance();
        if (buyButton) buyButton->SetAffordState(gm && gm->CanAfford(value));
        if (priceText) priceText->SetText(Times(value));
        break;
    }
    case CarUnlockType::DailyReward:
        // The picture lights up one reward ahead: with value 7 it is dark at 5 claimed cars (2
        // left) and lit at 6 (1 left). Bobs uses the same limit.
        if (carImage) carImage->SetColor(value - DailyRewardCars::ClaimedCars() > 1 ? kDark : kLit);
        Show(dailyButton, true);
        break;
    case CarUnlockType::LikeSocial:
        if (carImage) carImage->SetColor(kDark);
        Show(instagramButton, true);
        break;
    case CarUnlockType::Level:
    case CarUnlockType::Mission:
        if (carImage) carImage->SetColor(kLit);
        Show(levelButton, true);
        if (levelText) {
            std::string shown;
            td::Language::FromEnglish(shown, "shop.unlock_at.", itemDetail->levelText);
            levelText->SetText(shown);
        }
        break;
    // Locked VIP cars land here and get no action button.
    default:
        break;
    }
}

bool MarketCarItem::Bobs() const {
    if (!itemDetail) return false;
    switch (itemDetail->UnlockType) {
    case CarUnlockType::VIP:
    case CarUnlockType::Level:
    case CarUnlockType::Mission:
        return true;
    case CarUnlockType::DailyReward:
        return itemDetail->ValueToUnlock - DailyRewardCars::ClaimedCars() <= 1;
    default:
        return itemDetail->IsUnlocked();
    }
}

td::UiImage* MarketCarItem::BobTarget() const {
    if (!itemDetail) return nullptr;
    // The special bodies hang on the plain picture (or, for the rainbow car, stand in for it),
    // so moving that picture moves the body with it.
    if (itemDetail->Type == CarTypes::RainbowCar) return rainbowCarImage;
    return carImage;
}

td::Routine MarketCarItem::Bob() {
    GameManager* gm = GameManager::Instance();
    const GameSettings* gs = gm && gm->Settings ? gm->Settings : (Handler ? Handler->settings : nullptr);
    // A zero length would reach the fmod and the division by T below, so the loop is not entered.
    if (!gs || gs->CarMarketAnimationTime <= 0) co_return;
    const float T = gs->CarMarketAnimationTime;
    // Keeps the fraction alone: phase 1.3 becomes 0.3, which with T = 2 starts the timer at 0.6.
    float phase = phasing - std::floor(phasing);
    float timer = phase * T;
    // The rest position is read once per Setup. A restart from OnEnable keeps it, as the picture
    // may then stand partway up its bob.
    if (!bobbed_) {
        bobbed_ = BobTarget();
        if (bobbed_) position = bobbed_->GetRect()->AnchoredPosition();
    }
    if (!bobbed_) co_return;
    const td::Vec2 top = position + td::Vec2{0, gs->MaxCarAnimationHeight * kBobUnits};
    for (;;) {
        timer = std::fmod(timer + td::Time::deltaTime(), T);
        if (timer < 0) timer += T;
        // Bobs is asked each frame, so a car unlocked while on show starts moving without a new
        // routine. The timer runs on meanwhile, which keeps the spacing between neighbours.
        if (Bobs())
            bobbed_->GetRect()->SetAnchoredPosition(
                position + (top - position) * gs->CarMarketAnimation.Evaluate(timer / T));
        co_await td::NextFrame{};
    }
}

void MarketCarItem::OnEnable() {
    if (itemDetail) StartRoutine(Bob());
}

// The index is stored before UpdateUI, because UpdateButton reads it to choose between the
// selected mark and the select button. The animation is triggered last, after that refresh.
void MarketCarItem::SelectButtonPressed() {
    if (auto* user = CarUserDataManager::Instance()) user->SetSelectedCarIndex(Index);
    if (Handler) {
        Handler->UpdateUI();
        Handler->ScrollToSelected();
    }
    if (GameManager* gm = GameManager::Instance()) gm->UpdateSelectedCar();
    if (selectedIcon)
        if (auto* anim = selectedIcon->GetComponent<td::Animator>()) anim->SetTrigger("Selected");
}

SkinSetup* MarketCarItem::Record() const {
    return itemDetail;
}

void MarketCarItem::ScrollAfterBuy() {
    if (Handler) Handler->ScrollToSelected();
}

// The callback captures nothing from the card, which may be destroyed by the time it runs; the
// index arrives as its argument.
void MarketCarItem::UnlockItem() {
    UnlockAndSelect([](int index) {
        if (auto* user = CarUserDataManager::Instance()) user->SetSelectedCarIndex(index);
        if (GameManager* gm = GameManager::Instance()) gm->UpdateSelectedCar();
    });
}
