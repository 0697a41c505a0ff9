/*
 * Shows one road skin in the market row and puts the chosen skin on the road. Setup binds the
 * record and name, UpdateButton redraws picture and action from the current progress, and
 * SelectButtonPressed stores the index, refreshes the row and then reskins the pooled road pieces.
 * The base class calls UnlockItem and ScrollAfterBuy from its buy and video flows.
 */
#include "ui/market/MarketRoadItem.h"
#include "common/DailyRewardCars.h"
#include "engine/animation/Animator.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "framework/ObjectPooler.h"
#include "game/GameManager.h"
#include "market/RoadAttrs.h"
#include "progress/CarUserDataManager.h"
#include "services/MainThreadExecuter.h"
#include "ui/SoundManager.h"
#include "ui/market/MarketBuyButton.h"
#include "ui/market/MarketHandler.h"
#include <cctype>
#include <string>
#include <vector>

namespace {

void Show(td::SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}

std::string Times(int n) {
    return td::Language::Format("shop.times", {{"n", n}});
}

// The selected skin goes onto every road piece the pool holds, laid or waiting.
void ApplySkin(int index) {
    if (auto* pool = CorvidGames::ObjectPooler::Instance()) pool->replaceRoadSprite(index);
}

} // namespace

// The phase is ignored, as road cards do not bob. A null record is accepted and leaves the card's
// look as it was.
void MarketRoadItem::Setup(RoadAttrs* setup, float) {
    itemDetail = setup;
    if (setup && nameText) {
        // Fallback caption for when the language table has no entry: "road_ice" gives "ICE", a key
        // without an underscore is used whole, and later underscores stay.
        const std::size_t cut = setup->Key.find('_');
        std::string name = cut == std::string::npos ? setup->Key : setup->Key.substr(cut + 1);
        for (char& ch : name)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (td::Language::Has("roads." + setup->Key))
            nameText->SetTextId("roads." + setup->Key);
        else
            nameText->SetText(name);
    }
    UpdateButton();
}

bool MarketRoadItem::IsUnLock() const {
    return itemDetail && itemDetail->IsUnlocked();
}

void MarketRoadItem::UpdateButton() {
    if (!itemDetail) return;
    td::SpritePtr picture = td::SpriteFactory::Instance().Get(itemDetail->Image);
    if (roadImage) roadImage->SetSprite(picture);
    if (roadShadow) roadShadow->SetSprite(picture);
    // All actions go off first, so a card that was just unlocked does not keep its old button next
    // to the new one.
    for (td::SceneObject* o : {videoButton, dailyButton, selectButton, selectedIcon})
        Show(o, false);
    if (buyButton) buyButton->Object().SetActive(false);

    if (IsUnLock()) {
        if (roadImage) roadImage->SetColor(td::Color::White());
        auto* user = CarUserDataManager::Instance();
        const bool selected = user && user->SelectedRoadIndex() == Index;
        Show(selectedIcon, selected);
        Show(selectButton, !selected);
        return;
    }
    const int value = itemDetail->ValueToUnlock;
    switch (itemDetail->UnlockType) {
    case CarUnlockType::VideoWatch:
        Show(videoButton, true);
        // Shows the videos left: 5 needed and 2 watched gives 3.
        if (videoText) videoText->SetText(Times(value - itemDetail->AccumulatedValue()));
        break;
    case CarUnlockType::WithRubies: {
        if (buyButton) buyButton->Object().SetActive(true);
        GameManager* gm = GameManager::Instance();
        if (buyButton) buyButton->SetAffordState(gm && gm->CanAfford(value));
        if (priceText) priceText->SetText(Times(value));
        break;
    }
    case CarUnlockType::DailyReward:
        Show(dailyButton, true);
        // Black until one reward remains: value 4 with 2 claimed cars leaves 2 and stays black;
        // with 3 claimed it leaves 1 and shows in colour.
        if (roadImage)
            roadImage->SetColor(value - DailyRewardCars::ClaimedCars() > 1 ? td::Color{0, 0, 0, 1}
                                                                           : td::Color::White());
        break;
    default:
        break;
    }
}

void MarketRoadItem::SelectButtonPressed() {
    // Stored first, because UpdateUI has the cards compare their Index with it.
    if (auto* user = CarUserDataManager::Instance()) user->SetSelectedRoadIndex(Index);
    if (Handler) {
        Handler->UpdateUI();
        Handler->HandleScroll(true);
    }
    ApplySkin(Index);
    if (selectedIcon)
        if (auto* anim = selectedIcon->GetComponent<td::Animator>()) anim->SetTrigger("Selected");
}

SkinSetup* MarketRoadItem::Record() const {
    return itemDetail;
}

void MarketRoadItem::ScrollAfterBuy() {
    if (Handler) Handler->HandleScroll(true);
}

// The callback does the two lasting steps of SelectButtonPressed, storing the index and reskinning
// the pool, for when the card no longer exists.
void MarketRoadItem::UnlockItem() {
    UnlockAndSelect([](int index) {
        if (auto* user = CarUserDataManager::Instance()) user->SetSelectedRoadIndex(index);
        ApplySkin(index);
    });
}
