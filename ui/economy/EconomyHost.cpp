#include "ui/economy/EconomyHost.h"
#include "common/RunEvents.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/FileTime.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"
#include "feedback/RubyItem.h"
#include "platform/Haptics.h"
#include "progress/ActionSave.h"
#include "progress/Currency.h"
#include "progress/OfflineEarningsHandler.h"
#include "progress/UpgradeManager.h"
#include "progress/VexUserDataManager.h"
#include "ui/PopupManager.h"
#include "ui/SoundManager.h"
#include "ui/economy/PopupOfflineEarnings.h"
#include "ui/economy/PopupUpgrades.h"
#include "ui/economy/UpgradeHandler.h"
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

namespace CorvidGames {

namespace {

// Kept outside the class so that a host created by a later scene load sees that the offer was
// already made.
bool g_offered = false;
std::uint64_t g_credited = 0;
bool g_reportAdded = false;
constexpr int kAutopilotFinger = 51;

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    // Comparing against the maximum minus b keeps the test itself from wrapping around.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

// "2 h 05 min", "12 min".
std::string Duration(std::uint64_t seconds) {
    const std::uint64_t minutes = seconds / 60;
    char mm[8];
    std::snprintf(mm, sizeof mm, "%02llu", static_cast<unsigned long long>(minutes % 60));
    if (minutes >= 60)
        return td::Language::Format("offline.hours_minutes", {{"h", static_cast<long long>(minutes / 60)},
                                                              {"m", std::string_view(mm)}});
    return td::Language::Format("offline.minutes", {{"m", static_cast<long long>(minutes)}});
}

// The line under the amount: how long the player was away, and how much of it counted.
std::string AwayText(std::uint64_t counted) {
    const td::FileTime now = td::FileTimeNow();
    const td::FileTime quit =
        td::ReadTimestamp(td::Prefs::Current(), CorvidGames::OfflineEarningsHandler::TimestampKey, now);
    const auto away = static_cast<std::uint64_t>(td::ElapsedSeconds(quit, now));
    if (away / 60 > counted / 60)
        return td::Language::Format("offline.away_counted",
                                    {{"away", Duration(away)}, {"counted", Duration(counted)}});
    return td::Language::Format("offline.away", {{"away", Duration(away)}});
}

} // namespace

EconomyHost* EconomyHost::Current() {
    return td::Engine::HasCurrent() ? td::Engine::Current().FindObjectOfType<EconomyHost>() : nullptr;
}

std::uint64_t EconomyHost::OfflineCoinsCredited() {
    return g_credited;
}

void EconomyHost::ResetLaunch() {
    // The report flag is left alone here: the provider stays registered, and clearing the flag
    // would add it a second time.
    g_offered = false;
    g_credited = 0;
}

double EconomyHost::Power(int id, double fallback) {
    Upgrade::UpgradeManager* m = Upgrade::UpgradeManager::Instance();
    Upgrade::UpgradeUserDetail* item = m ? m->GetUpgradeWithId(id) : nullptr;
    if (!item) return fallback;
    const double p = item->GetCurrentPower();
    // Zero is a valid power; NaN, infinity and negative values give way to the fallback, so
    // callers can do arithmetic on the result.
    return std::isfinite(p) && p >= 0 ? p : fallback;
}

double EconomyHost::CoinsPerMinute() const {
    return Power(kOfflineRateId, kDefaultCoinsPerMinute);
}

double EconomyHost::CapHours() const {
    return Power(kOfflineCapId, kDefaultCapHours);
}

int EconomyHost::PickupCoins() const {
    const double p = Power(kPickupCoinsId, RubyItem::kAmount);
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined. Fractions are dropped, so 2.9 pays 2, and a power below 1 still pays 1.
    return p >= INT_MAX / 2 ? INT_MAX / 2 : (p < 1 ? 1 : static_cast<int>(p));
}

void EconomyHost::ApplyPowers() {
    RubyItem::PickupCoins = PickupCoins();
    if (!offline) return;
    // A year counts at most: enough for any cap the data can give, small enough to multiply.
    const double capSeconds = std::fmin(CapHours() * 3600.0, 365.0 * 24 * 3600);
    // The default cap of 2 hours arrives here as 7200 seconds.
    offline->SetMaximumSecondsAllowed(static_cast<std::uint64_t>(capSeconds));
}

void EconomyHost::Start() {
    if (!g_reportAdded) {
        g_reportAdded = true;
        td::RunReport::Shared().AddProvider(
            [](td::RunReport& r) { r.SetInt("offline_coins", static_cast<long long>(g_credited)); });
    }
    if (offline) {
        // The handler's rate is per second; the item speaks of coins per minute, so the raw
        // amount is the seconds away and the modifier turns them into coins.
        offline->SetRubiesPerSecond(1);
        offline->AddCalculationModify([this](std::uint64_t seconds) -> std::uint64_t {
            const double coins = std::floor(static_cast<double>(seconds) * CoinsPerMinute() / 60.0);
            return coins >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max()
                                   : static_cast<std::uint64_t>(coins);
        });
        offline->AddOnCalculationFinish([](std::uint64_t amount) {
            td::Log::Info("Offline earnings: " + std::to_string(amount) + " coins since the last quit");
        });
        offline->AddOnShortTermEarnings([this](std::uint64_t amount) { Credit(amount, false, nullptr); });
        offline->AddOnCollectButtonPress([this](std::uint64_t amount) {
            const bool paid = Credit(
                amount, true,
                offlinePopup_ && offlinePopup_->amountText ? &offlinePopup_->amountText->Object() : nullptr);
            // Not saved: the offer stays on screen to be collected again.
            if (!paid && offlinePopup_) offlinePopup_->RefuseCollect();
        });
        offline->offlineEarningsPopUpTemplate = [this]() -> IOfflineEarningsPopup* {
            if (!popupParent) return nullptr;
            Popup::PopupOfflineEarnings* popup = Popup::PopupOfflineEarnings::Build(popupParent);
            offerPending_ = true;
            if (popup->detailText && offline) popup->detailText->SetText(AwayText(offline->elapsedSeconds()));
            offlinePopup_ = popup;
            popup->OnClose.Add([this](Popup::PopupBase* p) {
                if (p == offlinePopup_) offlinePopup_ = nullptr;
                offerPending_ = false;
                if (offline) offline->ForgetPopup(static_cast<Popup::PopupOfflineEarnings*>(p));
            });
            return popup;
        };
    }
    ApplyPowers();
    if (currency) currencyListener_ = currency->OnCurrencyUpdate.Add([this] { FeedBalance(); });
    if (upgradesButton) upgradesButton->onClick.Add([this] { OpenUpgrades(); });
    runEndListeners_[0] = RunEvents::RunCrashed().Add([this](bool) { StampWhilePlaying(); });
    runEndListeners_[1] = RunEvents::LevelCrashed().Add([this](int) { StampWhilePlaying(); });
    runEndListeners_[2] = RunEvents::LevelFinishCrossed().Add([this](int) { StampWhilePlaying(); });
    MakeOffer();
}

void EconomyHost::OnDestroy() {
    if (currency && currencyListener_) currency->OnCurrencyUpdate.Remove(currencyListener_);
    if (runEndListeners_[0]) RunEvents::RunCrashed().Remove(runEndListeners_[0]);
    if (runEndListeners_[1]) RunEvents::LevelCrashed().Remove(runEndListeners_[1]);
    if (runEndListeners_[2]) RunEvents::LevelFinishCrossed().Remove(runEndListeners_[2]);
}

void EconomyHost::Update() {
    if (autopilot) AutopilotCollect();
    // The last moment the game was seen running, so that a game that dies unseen (a kill, a
    // flat battery) measures the next absence from there, not from an older quit.
    sinceStamp_ += td::Time::unscaledDeltaTime();
    if (sinceStamp_ >= kStampSeconds) StampWhilePlaying();
}

void EconomyHost::MakeOffer() {
    if (g_offered || !offline) return;
    // Set before the call, so a nested request made while the offer is being shown returns at
    // once.
    g_offered = true;
    offline->ShowOfflineEarnings();
}

bool EconomyHost::OpenOffline() {
    if (offlinePopup_) return true;
    if (!g_offered || !popupParent) return false;
    // This launch's earnings are paid already: welcome the player back with nothing new.
    Popup::PopupOfflineEarnings* popup = Popup::PopupOfflineEarnings::Build(popupParent);
    offlinePopup_ = popup;
    // No collect callback is attached here, so tapping the button credits nothing, in line with
    // the zero amount passed to Init.
    popup->OnClose.Add([this](Popup::PopupBase* p) {
        if (p == offlinePopup_) offlinePopup_ = nullptr;
    });
    popup->AnimTime = offline ? offline->AnimTime : 1;
    popup->Init(0);
    popup->ShowNow();
    return true;
}

bool EconomyHost::Credit(std::uint64_t amount, bool animated, td::SceneObject* from) {
    if (amount == 0) {
        offerPending_ = false;
        return true;
    }
    // The balance is a 32-bit count: a larger payout fills it up to the top, no further.
    const int coins = Popup::PopupOfflineEarnings::ClampToInt(amount);
    auto* store = VexUserDataManager::Instance();
    // The coins and the new quit instant are one transaction: whatever ends the game after,
    // this absence is paid once.
    const bool saved = SaveAction([&] {
        if (store) store->SetCurrency(VexUserDataManager::BalanceAfterAdding(store->Currency(), coins));
        td::WriteTimestampNow(td::Prefs::Current(), OfflineEarningsHandler::TimestampKey);
    });
    if (!saved) return false;
    offerPending_ = false;
    sinceStamp_ = 0;
    g_credited = SaturatingAdd(g_credited, static_cast<std::uint64_t>(coins));
    if (!currency) return true;
    if (animated)
        currency->FlyStoredReward(from, coins, false);
    else
        currency->ShowStoredBalance();
    return true;
}

void EconomyHost::StampWhilePlaying() {
    if (!offline) return;
    // Not while an offer waits to be collected: its absence must stay to be paid.
    if (offerPending_) return;
    sinceStamp_ = 0;
    offline->SetTimestamp();
}

void EconomyHost::FeedBalance() {
    if (!upgrades_ || !upgrades_->handler) return;
    auto* store = VexUserDataManager::Instance();
    upgrades_->handler->SetOwnedAmount(store ? store->Currency() : 0);
}

bool EconomyHost::OpenUpgrades() {
    if (upgrades_) return true;
    if (!popupParent || !Popup::PopupManager::Instance()) return false;
    upgrades_ = Popup::PopupUpgrades::Build(popupParent);
    // Clearing the pointer on close lets the next OpenUpgrades build a fresh popup instead of
    // reporting the old one as open.
    upgrades_->OnClose.Add([this](Popup::PopupBase*) { upgrades_ = nullptr; });
    Upgrade::UpgradeHandler* handler = upgrades_->handler;
    handler->OnUpgrade.Add([this](int id) { Buy(id); });
    Popup::PopupManager::Instance()->Show(upgrades_, 0);
    auto* store = VexUserDataManager::Instance();
    // The balance goes in before the tabs are built, so they have it from the start.
    handler->SetOwnedAmount(store ? store->Currency() : 0);
    // Build the tabs now so the tutorial can look at them.
    handler->Start();
    handler->CheckTutorial();
    return true;
}

bool EconomyHost::Buy(int id) {
    Upgrade::UpgradeManager* m = Upgrade::UpgradeManager::Instance();
    Upgrade::UpgradeUserDetail* item = m ? m->GetUpgradeWithId(id) : nullptr;
    auto* store = VexUserDataManager::Instance();
    if (!item || !store) {
        td::Log::Warning("Upgrades: no item " + std::to_string(id) + " to buy");
        return false;
    }
    const int balance = store->Currency();
    const std::uint64_t price = item->GetCurrentPrice();
    if (item->IsCompleted() || price > static_cast<std::uint64_t>(balance)) {
        SoundManager::PlaySound(AudioTypes::Error);
        return false;
    }
    const int after = balance - static_cast<int>(price);
    // Both writes or neither: a kill between them must not take the coins and keep the level.
    const bool saved = SaveAction([&] {
        if (currency)
            currency->SetValuePermanent(after);
        else
            store->SetCurrency(after);
        item->IncreaseLevel();
    });
    if (!saved) {
        // The level and the coins are as they were; the screen shows them so.
        if (upgrades_ && upgrades_->handler) {
            upgrades_->handler->SetOwnedAmount(store->Currency());
            upgrades_->handler->Refresh();
        }
        return false;
    }
    ApplyPowers();
    SoundManager::PlaySound(AudioTypes::PowerUp);
    Haptic::HapticFeedback::Instance().Trigger(Haptic::iOSFeedbackType::Success);
    if (upgrades_ && upgrades_->handler) {
        upgrades_->handler->SetOwnedAmount(after);
        upgrades_->handler->Refresh();
    }
    return true;
}

void EconomyHost::AutopilotCollect() {
    Popup::PopupOfflineEarnings* popup = offlinePopup_;
    td::InputSystem* input = td::Engine::Current().GetSystem<td::InputSystem>();
    if (!input) return;
    // Stage 0 waits for the button, 1 means the finger is down and 2 means finished. The release
    // is handled before the popup checks, so the finger is lifted even if the popup has vanished
    // since the press. Stage 2 is not left again, which limits a host to one tap.
    if (autopilotStage_ == 1) {
        // Release on the frame after the press: a tap.
        input->InjectTouchEnd(kAutopilotFinger, tapAt_);
        autopilotStage_ = 2;
        return;
    }
    if (!popup || popup->IsCounting() || popup->IsClosing() || !popup->collectButton ||
        !popup->collectButton->IsInteractable() || autopilotStage_ != 0)
        return;
    const td::Rect r = popup->collectButton->GetRect()->ScreenBounds();
    tapAt_ = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    input->InjectTouchBegin(kAutopilotFinger, tapAt_);
    autopilotStage_ = 1;
}

} // namespace CorvidGames
