/*
 * Fills one market tab with cards, keeps them current and moves the row to the selected one.
 * InitializeUI makes the cards from the user's catalogue, ties them to this handler and ends with
 * a scroll; from then on the cards call back into UpdateUI and the scroll methods when something
 * is chosen or bought. HandleScroll picks the row position and the focus, then the Scroll routine
 * does the moving at the end of the frame. currentType decides which list and template are used,
 * so it must be set before InitializeUI.
 */
#include "ui/market/MarketHandler.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiSystem.h"
#include "framework/Helpers.h"
#include "game/GameManager.h"
#include "market/CarSetup.h"
#include "market/RoadAttrs.h"
#include "platform/Analytics.h"
#include "progress/ActionSave.h"
#include "progress/CarUserDataManager.h"
#include "ui/RubyBonusButton.h"
#include "ui/SoundManager.h"
#include "ui/market/MarketCarItem.h"
#include "ui/market/MarketRoadItem.h"
#include "ui/market/UnlockRandomButton.h"
#include <algorithm>

using HalyardSDK::Analytics;

namespace {

// The first selectable on an item's object or below it: the item's focus target.
td::UiSelectable* FocusOf(td::SceneObject* o) {
    if (!o) return nullptr;
    if (auto* s = o->GetComponent<td::UiSelectable>()) return s;
    return o->GetComponentInChildren<td::UiSelectable>();
}

} // namespace

void MarketHandler::Start() {
    if (!scrollRect) scrollRect = GetComponent<td::ScrollView>();
    // The cars tab shows first, unless a tab was chosen before this first frame.
    if (currentType == TABROAD && contentTransform && !tabChosen_) contentTransform->SetActive(false);
}

// The game's settings win over this handler's own; with neither, the price is 0.
int MarketHandler::RandomPrice() const {
    if (GameManager* gm = GameManager::Instance(); gm && gm->Settings) return gm->Settings->RandomUnlockPrice;
    return settings ? settings->RandomUnlockPrice : 0;
}

void MarketHandler::InitializeUI() {
    auto* user = CarUserDataManager::Instance();
    if (!user) {
        td::Log::Error("MarketHandler: no user data; the market row stays empty");
        return;
    }
    td::Engine& e = td::Engine::Current();
    float phase = 0;
    if (currentType == TABCAR) {
        for (int i = 0; i < user->carDetails.Count(); ++i) {
            CarSetup* car = user->GetCar(i);
            td::SceneObject* o =
                marketButtonTemplate ? e.Instantiate(marketButtonTemplate, contentTransform) : nullptr;
            auto* item = o ? o->GetComponent<MarketCarItem>() : nullptr;
            // A missing template or component skips the card without advancing the phase, so a
            // position in marketButtons can differ from the card's Index.
            if (!item) continue;
            o->SetLocalScale({1, 1, 1});
            item->Index = i;
            item->Handler = this;
            item->RubyBonus = rubyBonusButton;
            marketButtons.push_back(item);
            item->Setup(car, phase);
            // Neighbours start a tenth of a cycle apart: the fourth card gets phase 0.3.
            phase += 0.1f;
        }
        UpdateUI();
        HandleScroll(false);
    } else {
        for (int i = 0; i < user->roadDetails.Count(); ++i) {
            auto* road = dynamic_cast<RoadAttrs*>(user->roadDetails[i].get());
            td::SceneObject* o = marketRoadButtonTemplate
                                     ? e.Instantiate(marketRoadButtonTemplate, contentTransform)
                                     : nullptr;
            auto* item = o ? o->GetComponent<MarketRoadItem>() : nullptr;
            if (!item) continue;
            o->SetLocalScale({1, 1, 1});
            item->Index = i;
            item->Handler = this;
            item->RubyBonus = rubyBonusButton;
            marketRoadButtons.push_back(item);
            item->Setup(road, phase);
            item->UpdateButton();
            phase += 0.1f;
        }
        HandleScroll(false);
    }
}

void MarketHandler::UpdateUI() {
    if (currentType == TABCAR) {
        // A hidden tab is not refreshed here; OnEnable calls this again when it shows.
        if (marketButtons.empty() || !unlockRandomButton || !Object().ActiveInHierarchy()) return;
        GameManager* gm = GameManager::Instance();
        const bool canAfford = gm && gm->CanAfford(RandomPrice());
        bool anyEligible = false;
        // The loop does not stop at the first eligible car, since it also redraws the cards.
        for (MarketCarItem* item : marketButtons) {
            item->UpdateButton();
            anyEligible = anyEligible || item->IsEligibleForRandom();
        }
        unlockRandomButton->price = RandomPrice();
        // The second argument is true once no locked coin car remains to draw.
        unlockRandomButton->SetAffordState(canAfford, !anyEligible);
    } else {
        for (MarketRoadItem* item : marketRoadButtons)
            item->UpdateButton();
    }
}

float MarketHandler::ScrollTarget(int p, int count) {
    const float lo = 1.5f;
    // With 10 cards the limits are 1.5 and 7.5: card 0 clamps to 0, card 4 gives 2.5 / 6, about
    // 0.42, and card 9 clamps to 1. With four cards or fewer hi is no larger than lo, so the row
    // stays at the left end and the division by zero is avoided.
    const float hi = static_cast<float>(count) - 1.5f - 1.0f;
    if (hi <= lo) return 0;
    return std::clamp((static_cast<float>(p) - lo) / (hi - lo), 0.0f, 1.0f);
}

int MarketHandler::RowOfCar(int id) const {
    for (std::size_t i = 0; i < marketButtons.size(); ++i)
        if (marketButtons[i]->itemDetail && marketButtons[i]->itemDetail->Id == id)
            return static_cast<int>(i);
    return -1;
}

void MarketHandler::HandleScroll(bool withAnim, int scrollTo) {
    auto* user = CarUserDataManager::Instance();
    int p = -1;
    td::SceneObject* focus = nullptr;
    int count = 0;
    if (currentType == TABCAR) {
        // scrollTo counts on the cars tab alone; the roads tab goes to its selected skin.
        const int target = scrollTo >= 0 ? scrollTo : (user ? user->SelectedCarIndex() : 0);
        p = RowOfCar(target);
        if (p >= 0) focus = &marketButtons[static_cast<std::size_t>(p)]->Object();
        count = static_cast<int>(marketButtons.size());
    } else {
        p = user ? user->SelectedRoadIndex() : 0;
        // An index outside the list leaves focus null, and the check below then ends the scroll.
        if (p >= 0 && p < static_cast<int>(marketRoadButtons.size()))
            focus = &marketRoadButtons[static_cast<std::size_t>(p)]->Object();
        count = static_cast<int>(marketRoadButtons.size());
    }
    if (p < 0 || !focus) return;
    if (auto* ui = td::Engine::Current().GetSystem<td::UiSystem>())
        if (td::UiSelectable* s = FocusOf(focus)) ui->SetSelected(s);
    // Focus moves even on a hidden tab, but the routine is started only on an active object.
    if (Object().ActiveInHierarchy()) StartRoutine(Scroll(withAnim, p, count));
}

td::Routine MarketHandler::Scroll(bool withAnim, int p, int count) {
    // Waits for the frame's end, so that cards made or changed in this frame are in place before
    // the row is measured.
    co_await td::EndOfFrame{};
    if (!scrollRect) co_return;
    // The row may have been laid out only now.
    scrollRect->RebuildLayout();
    const float target = ScrollTarget(p, count);
    td::ScrollView* view = scrollRect;
    if (withAnim) {
        td::Tween::Value(&Object(), view->HorizontalNormalizedPosition(), target, kScrollTime)
            .SetEase(td::Ease::OutSine)
            .SetOnUpdate([view](float v) { view->SetHorizontalNormalizedPosition(v); });
    } else {
        view->SetHorizontalNormalizedPosition(target);
    }
    scrollRect->RebuildLayout();
}

void MarketHandler::ScrollToSelected() {
    HandleScroll(true);
}

void MarketHandler::UnlockRandomPressed() {
    if (unlockRandomButton && unlockRandomButton->CanAfford()) {
        SoundManager::PlaySound(AudioTypes::ShopUnlock);
        std::vector<MarketCarItem*> eligible;
        for (MarketCarItem* item : marketButtons)
            if (item->IsEligibleForRandom()) eligible.push_back(item);
        if (!eligible.empty()) {
            MarketCarItem* picked = CorvidGames::CorvidExtensionMethods::GetRandom(eligible);
            GameManager* gm = GameManager::Instance();
            bool paid = false;
            // Payment and unlock share one SaveAction, so they are kept or dropped together.
            // SpendCurrency can refuse, and then paid stays false and the car stays locked.
            CorvidGames::SaveAction([&] {
                paid = gm && gm->SpendCurrency(RandomPrice());
                if (paid) picked->UnlockItem();
            });
            // Counted once the car is kept, not for a pick the store rolled back.
            if (paid && picked->itemDetail && picked->itemDetail->IsUnlocked())
                Analytics::DesignEvent(MARKET_RANDOM_CLICK, static_cast<float>(picked->Index + 1));
        }
        // Redraws whatever the outcome. UnlockItem only queues the selection, which refreshes and
        // scrolls again for the new car.
        UpdateUI();
        HandleScroll(true);
        return;
    }
    Analytics::DesignEvent(MARKET_RANDOM_CLICK, -1);
    if (rubyBonusButton) rubyBonusButton->Shake();
    SoundManager::PlaySound(AudioTypes::Error);
}

// A handler shows its row, view and header when the tab is its own and hides them otherwise, so
// the handlers of both tabs need the call.
void MarketHandler::ClickTab(int tab) {
    tabChosen_ = true;
    if (carParams) carParams->SetActive(tab != TABROAD);
    const bool mine = tab == currentType;
    if (contentTransform) contentTransform->SetActive(mine);
    if (scrollRect) scrollRect->Object().SetActive(mine);
    if (headerTab) headerTab->SetActive(mine);
    if (mine) {
        auto* user = CarUserDataManager::Instance();
        int unlocked = 0;
        bool empty = true;
        if (user) {
            CarVaryGroup& group = currentType == TABCAR ? user->carDetails : user->roadDetails;
            empty = group.Count() == 0;
            for (const auto& r : group)
                if (r && r->IsUnlocked()) ++unlocked;
        }
        // The event carries the number of unlocked records, 0 included; -1 stands for an empty
        // catalogue or missing user data.
        Analytics::DesignEvent(currentType == TABCAR ? MARKER_CAR_TAB_SHOW : MARKER_ROAD_TAB_SHOW,
                               empty ? -1.0f : static_cast<float>(unlocked));
    }
    // Goes by the tab asked for, not by mine, so the handler of either tab sets the same state.
    if (unlockRandomButton) unlockRandomButton->Object().SetActive(tab == TABCAR);
}
