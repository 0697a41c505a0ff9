/*
 * Runs the buy and rewarded-video flows that market cards share. Both end in the derived
 * UnlockItem, called inside a SaveAction so that the payment or video count is stored with the
 * unlock, while UnlockAndSelect puts the selection off to the main-thread queue. The ad handlers
 * are added when a ready video is about to be shown and removed after it closes or fails, or when
 * the card is disabled.
 */
#include "ui/market/MarketItemBase.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameManager.h"
#include "market/SkinSetup.h"
#include "platform/Analytics.h"
#include "platform/Haptics.h"
#include "progress/ActionSave.h"
#include "services/AdsManager.h"
#include "services/MainThreadExecuter.h"
#include "ui/RubyBonusButton.h"
#include "ui/SoundManager.h"
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

using HalyardSDK::Analytics;

namespace {

float Balance() {
    GameManager* gm = GameManager::Instance();
    return gm ? static_cast<float>(gm->GetCurrency()) : 0.0f;
}

} // namespace

void MarketItemBase::ItemTapped() {
    CorvidGames::Haptic::HapticFeedback::Instance().Trigger(
        CorvidGames::Haptic::iOSFeedbackType::ImpactLight);
}

void MarketItemBase::BuyButtonPressed() {
    SkinSetup* record = Record();
    if (!record) return;
    Analytics::DesignEvent(std::string(MarkerKey()) + ":1:" + std::to_string(Index + 1), Balance());
    GameManager* gm = GameManager::Instance();
    // Stays false both when the balance is short and when SpendCurrency refuses; either way the
    // error sound and shake follow if there is a bonus button.
    bool bought = false;
    if (gm && gm->CanAfford(record->UnlockValue())) {
        // The coins and the item are stored in one commit: a kill never keeps one without the other.
        if (!CorvidGames::SaveAction([&] {
                bought = gm->SpendCurrency(record->UnlockValue());
                if (bought) UnlockItem();
            })) {
            // Still locked, coins untouched: the row shows it as before.
            UpdateButton();
            return;
        }
    }
    if (bought) {
        ScrollAfterBuy();
    } else if (RubyBonus) {
        SoundManager::PlaySound(AudioTypes::Error);
        RubyBonus->Shake();
    }
}

void MarketItemBase::VideoButtonPressed() {
    SkinSetup* record = Record();
    if (!record) return;
    Analytics::DesignEvent(std::string(MarkerKey()) + ":2:" + std::to_string(Index + 1),
                           static_cast<float>(record->UnlockValue() - record->AccumulatedValue()));
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        Analytics::DesignEvent(std::string(ShowRewardKey()) + ":" + AdsManager::NOT_INITIALIZE);
        return;
    }
    if (ads->isRewardReady()) {
        Analytics::DesignEvent(ShowRewardKey(), 0);
        handlers_.Add([this] { HandleRewarded(); }, [this] { HandleClosed(); }, [this] { HandleFailed(); });
    } else {
        Analytics::DesignEvent(std::string(ShowRewardKey()) + ":" +
                               ads->Report_Fail_Load_Reward_Video_Reason);
    }
    ads->tryShowRewardVideo();
}

void MarketItemBase::HandleRewarded() {
    AddWatchedVideo();
    Analytics::DesignEvent(EndRewardKey(), 0);
}

void MarketItemBase::HandleClosed() {
    Analytics::DesignEvent(EndRewardKey(), 1);
    // The handlers outlast the close by kRemoveDelay, so a reward reported just after it still
    // counts.
    StartRoutine(RemoveLater());
}

void MarketItemBase::HandleFailed() {
    handlers_.Remove();
}

td::Routine MarketItemBase::RemoveLater() {
    co_await td::Wait(kRemoveDelay);
    handlers_.Remove();
}

void MarketItemBase::OnDisable() {
    // A disabled card gives up its handlers at once, without waiting for RemoveLater.
    handlers_.Remove();
}

void MarketItemBase::AddWatchedVideo() {
    SkinSetup* record = Record();
    if (!record) return;
    // The count and the unlock it completes are one commit.
    const bool saved = CorvidGames::SaveAction([&] {
        record->SetAccumulatedValue(record->AccumulatedValue() + 1);
        // With an unlock value of 3, the count going from 2 to 3 unlocks the item.
        if (record->AccumulatedValue() >= record->UnlockValue()) UnlockItem();
    });
    // After a kept unlock the queued selection redraws the card; a failed save or videos still to
    // watch need the redraw here.
    if (!saved || record->AccumulatedValue() < record->UnlockValue()) UpdateButton();
}

void MarketItemBase::UnlockAndSelect(std::function<void(int)> whenClosed) {
    SkinSetup* record = Record();
    if (!record) return;
    record->SetIsUnlocked(true);
    const int index = Index;
    // The dynamic type tells a car card from a road card, as both kinds number Index from 0.
    const std::type_index kind = typeid(*this);
    auto closed = std::make_shared<std::function<void(int)>>(std::move(whenClosed));
    // The lambda does not capture this, since the card may be gone. It does hold the record
    // pointer, so the record must outlive the queue.
    CorvidGames::MainThreadExecuter::ExecuteOnMainThread.Enqueue([record, index, kind, closed] {
        // The unlock may have been rolled back with the rest of its transaction.
        if (!record->IsUnlocked()) return;
        SoundManager::PlaySound(AudioTypes::ShopUnlock);
        std::vector<MarketItemBase*> items;
        td::Engine::Current().FindObjectsOfType(items, true);
        // The first match ends the whole step, so closed runs only when no such card is found.
        for (MarketItemBase* item : items)
            if (std::type_index(typeid(*item)) == kind && item->Index == index && !item->IsDestroyed())
                return item->SelectButtonPressed();
        (*closed)(index);
    });
}
