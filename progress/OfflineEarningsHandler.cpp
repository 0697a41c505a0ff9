/*
 * Turns the time since the stored quit instant into a coin amount and passes it to listeners.
 * ShowOfflineEarnings computes the amount, tells the calculation listeners, then either opens a
 * popup, whose button leads to Collect, or calls the short-term listeners at once. The setters and
 * Add methods return the handler so that a host can chain them, and they belong before the offer:
 * cap and rate start at 0, which gives a base amount of 0 until both are set.
 */
#include "progress/OfflineEarningsHandler.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include <limits>
#include <string>

namespace CorvidGames {

using Amount = OfflineEarningsHandler::Amount;

OfflineEarningsHandler& OfflineEarningsHandler::SetMaximumSecondsAllowed(Amount seconds) {
    maximumSecondsAllowed = seconds;
    return *this;
}

OfflineEarningsHandler& OfflineEarningsHandler::SetRubiesPerSecond(Amount rps) {
    rubiesPerSecond = rps;
    return *this;
}

OfflineEarningsHandler& OfflineEarningsHandler::SetMinimumSecondsToShowPanel(Amount seconds) {
    minimumSecondsToShowPanel = seconds;
    return *this;
}

OfflineEarningsHandler&
OfflineEarningsHandler::AddOnCollectButtonPress(std::function<void(Amount)> listener) {
    onCollectButtonPress_.push_back(std::move(listener));
    return *this;
}

OfflineEarningsHandler& OfflineEarningsHandler::AddOnShortTermEarnings(std::function<void(Amount)> listener) {
    onShortTermEarnings_.push_back(std::move(listener));
    return *this;
}

OfflineEarningsHandler& OfflineEarningsHandler::AddOnCalculationFinish(std::function<void(Amount)> listener) {
    onCalculationFinish_.push_back(std::move(listener));
    return *this;
}

OfflineEarningsHandler& OfflineEarningsHandler::AddShortTermOverride(std::function<bool()> listener) {
    shortTermOverride_.push_back(std::move(listener));
    return *this;
}

OfflineEarningsHandler& OfflineEarningsHandler::AddCalculationModify(std::function<Amount(Amount)> listener) {
    calculationModify_.push_back(std::move(listener));
    return *this;
}

Amount OfflineEarningsHandler::elapsedSeconds() {
    const td::FileTime now = td::FileTimeNow();
    // Now is the fallback, so a first launch with no stored timestamp counts zero seconds.
    const td::FileTime quit = td::ReadTimestamp(td::Prefs::Current(), TimestampKey, now);
    // Must come before the cast below: Amount is unsigned, and a negative span would wrap to a
    // huge one.
    if (quit > now) {
        td::Log::Warning("CorvidGames: the last quit (" + td::FileTimeToUtcStamp(quit) +
                         ") lies after the clock's now (" + td::FileTimeToUtcStamp(now) +
                         "); the clock was turned back, so no offline time counts");
        return 0;
    }
    const auto seconds = static_cast<Amount>(td::ElapsedSeconds(quit, now));
    return seconds < maximumSecondsAllowed ? seconds : maximumSecondsAllowed;
}

Amount OfflineEarningsHandler::CalculateEarnings(Amount seconds) const {
    Amount amount = 0;
    // Dividing instead of multiplying tests for overflow without causing it, and the zero check
    // keeps the division valid. At a rate of 3, 600 seconds give 1800.
    if (rubiesPerSecond != 0 && seconds > std::numeric_limits<Amount>::max() / rubiesPerSecond)
        amount = std::numeric_limits<Amount>::max();
    else
        amount = seconds * rubiesPerSecond;
    // Each modifier receives the previous one's result, so the order of registration matters. They
    // run after the saturation, and what they return is taken as it is.
    for (const auto& modify : calculationModify_)
        amount = modify(amount);
    return amount;
}

void OfflineEarningsHandler::ShowOfflineEarnings() {
    const Amount seconds = elapsedSeconds();
    const Amount amount = CalculateEarnings(seconds);
    if (!onCalculationFinish_.empty()) {
        for (const auto& l : onCalculationFinish_)
            l(amount);
    } else {
        td::Log::Info("CorvidGames: OnCalculationFinish not assigned!");
    }

    bool overridden = false;
    // o() stands left of ||, so every override runs even after one has returned true; swapping the
    // operands would skip the later ones.
    for (const auto& o : shortTermOverride_)
        overridden = o() || overridden;
    if (seconds >= minimumSecondsToShowPanel && !overridden) {
        IOfflineEarningsPopup* popup =
            offlineEarningsPopUpTemplate ? offlineEarningsPopUpTemplate() : nullptr;
        if (popup) {
            // Kept in a member because the button tap arrives after this method has returned.
            rubiesToCollect = amount;
            popup_ = popup;
            popup->OnButtonTap.Add([this] { Collect(); });
            popup->AnimTime = AnimTime;
            popup->Init(rubiesToCollect);
            popup->ShowNow();
            return;
        }
        td::Log::Warning(
            "CorvidGames: no offline earnings popup could be made; the earnings go the short way");
    }
    if (!onShortTermEarnings_.empty()) {
        for (const auto& l : onShortTermEarnings_)
            l(amount);
    } else {
        td::Log::Warning("CorvidGames: OnShortTermEarnings not assigned!");
    }
}

void OfflineEarningsHandler::Collect() {
    if (onCollectButtonPress_.empty()) {
        td::Log::Warning("CorvidGames: OnCollectButtonPress not assigned!");
        return;
    }
    for (const auto& l : onCollectButtonPress_)
        l(rubiesToCollect);
}

void OfflineEarningsHandler::ForgetPopup(IOfflineEarningsPopup* popup) {
    // A popup that closes late must not clear the pointer to a newer one.
    if (popup_ == popup) popup_ = nullptr;
}

void OfflineEarningsHandler::SetTimestamp() {
    td::WriteTimestampNow(td::Prefs::Current(), TimestampKey);
}

} // namespace CorvidGames
