/*
 * Runs the market popup and the limit on its bonus button. Init fills both tab handlers, starts a
 * new reward window if the old one has run out, shows or hides the button and subscribes to its
 * rewards. A collected reward is counted in the preferences and may set the window's start. The
 * start and the count are also cached in members, and a cache is read again once the preferences'
 * generation differs from the one it was taken in.
 */
#include "ui/market/PopupMarket.h"
#include "common/GameSettings.h"
#include "engine/prefs/FileTime.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameManager.h"
#include "platform/Analytics.h"
#include "progress/ActionSave.h"
#include "ui/RubyBonusButton.h"
#include "ui/SoundManager.h"
#include "ui/market/MarketHandler.h"
#include <string>

using HalyardSDK::Analytics;

namespace {

float Balance() {
    GameManager* gm = GameManager::Instance();
    return gm ? static_cast<float>(gm->GetCurrency()) : 0.0f;
}

} // namespace

void PopupMarket::Start() {
    Analytics::DesignEvent(MARKET_SHOW, Balance());
}

void PopupMarket::OnDestroy() {
    // Both callbacks hold pointers taken from this popup, so they must come off a button that
    // outlives it.
    if (rubyBonusButton && !rubyBonusButton->IsDestroyed()) {
        rubyBonusButton->OnRewardCollected.Remove(bonusListener_);
        rubyBonusButton->OnRewardCollected.Remove(updateListener_);
    }
}

std::int64_t PopupMarket::Timestamp() {
    // A value loaded under another generation counts as not loaded.
    if (!timestampLoaded_ || timestampGeneration_ != td::Prefs::CacheGeneration()) {
        timestampGeneration_ = td::Prefs::CacheGeneration();
        timestampLoaded_ = true;
        const std::string text = td::Prefs::Current().GetString(TimestampKey, "");
        td::FileTime t = 0;
        // An absent (or unreadable) start reads as now.
        _timestamp = !text.empty() && td::ParseFileTime(text, t) ? t : td::FileTimeNow();
    }
    return _timestamp;
}

void PopupMarket::SetTimestamp(std::int64_t fileTime) {
    _timestamp = fileTime;
    timestampLoaded_ = true;
    // Stamping the cache lets the next Timestamp() in this generation answer without parsing the
    // stored text.
    timestampGeneration_ = td::Prefs::CacheGeneration();
    td::Prefs::Current().SetString(TimestampKey, td::FileTimeToString(fileTime));
}

int PopupMarket::TimesAwarded() {
    if (!timesAwardedLoaded_ || timesAwardedGeneration_ != td::Prefs::CacheGeneration()) {
        timesAwardedGeneration_ = td::Prefs::CacheGeneration();
        timesAwardedLoaded_ = true;
        _timesAwarded = td::Prefs::Current().GetInt(TimesAwardedKey, 0);
    }
    return _timesAwarded;
}

void PopupMarket::SetTimesAwarded(int value) {
    _timesAwarded = value;
    timesAwardedLoaded_ = true;
    timesAwardedGeneration_ = td::Prefs::CacheGeneration();
    td::Prefs::Current().SetInt(TimesAwardedKey, value);
}

void PopupMarket::CheckWindow() {
    // Without settings the window is one day: 86399 seconds keep it, 86400 start a new one.
    const std::int64_t reset = settings ? settings->MarketRewardButtonResetSeconds : 86400;
    // Whole seconds, truncated; a start in the future (the clock set back) gives a negative
    // count and keeps the window.
    const std::int64_t seconds = (td::FileTimeNow() - Timestamp()) / td::kFileTimeTicksPerSecond;
    if (seconds >= reset) {
        // Written as one group: a new start stored beside an old count of ten would hide the
        // button for another whole window.
        td::Prefs::Current().WriteTogether([&] {
            SetTimestamp(td::FileTimeNow());
            SetTimesAwarded(0);
        });
    }
}

void PopupMarket::ApplyBonusVisibility() {
    if (rubyBonusButton) rubyBonusButton->Object().SetActive(TimesAwarded() < kMaxRewardsPerWindow);
}

void PopupMarket::Init() {
    if (!settings)
        if (GameManager* gm = GameManager::Instance()) settings = gm->Settings;
    SoundManager::PlaySound(AudioTypes::Switch);
    if (marketHandler) marketHandler->InitializeUI();
    if (marketRoadHandler) marketRoadHandler->InitializeUI();
    // Must come before the visibility step, or a used-up count from an expired window would still
    // hide the button.
    CheckWindow();
    ApplyBonusVisibility();
    if (rubyBonusButton) {
        bonusListener_ = rubyBonusButton->OnRewardCollected.Add([this] { OnBonusCollected(); });
        // The pointer is copied here, so a handler assigned after Init is not the one refreshed.
        MarketHandler* cars = marketHandler;
        updateListener_ = rubyBonusButton->OnRewardCollected.Add([cars] {
            if (cars) cars->UpdateUI();
        });
    }
}

void PopupMarket::OnBonusCollected() {
    CorvidGames::SaveAction([&] {
        // The first reward moves the start to now. The test has to precede the increment, after
        // which the count is no longer zero.
        if (TimesAwarded() == 0) SetTimestamp(td::FileTimeNow());
        SetTimesAwarded(TimesAwarded() + 1);
    });
    ApplyBonusVisibility();
}

void PopupMarket::ClickTab(int tab) {
    // Set before the event is raised, so a listener that asks for ScreenName gets the new tab.
    shownTab_ = tab;
    if (marketHandler) marketHandler->ClickTab(tab);
    if (marketRoadHandler) marketRoadHandler->ClickTab(tab);
    OnTabShown.Invoke(tab);
}

void PopupMarket::CloseButtonPressed() {
    Analytics::DesignEvent(MARKET_CLOSE, Balance());
    Close(0);
}
