#pragma once
// Pays the player for the time the app was closed: coins accrue at a fixed rate
// per second from the moment the app last quit, up to a cap. Asked to, it works
// out the amount and either opens its popup (a long enough absence) or hands the
// amount to the short-absence listeners. It never touches the balance itself:
// what is credited is up to the listeners its host registers.
#include "engine/core/Event.h"
#include "engine/prefs/FileTime.h"
#include "framework/VexBehaviour.h"
#include <cstdint>
#include <functional>
#include <vector>

namespace CorvidGames {

// What the handler needs of its popup; the popup itself is a screen of the UI.
class IOfflineEarningsPopup {
public:
    virtual ~IOfflineEarningsPopup() = default;
    // Raised when the player uses the collect button.
    td::Event<> OnButtonTap;
    float AnimTime = 1;
    virtual void Init(std::uint64_t rubyAmount) = 0;
    // Hands the popup to the popup manager, without delay.
    virtual void ShowNow() = 0;
};

class OfflineEarningsHandler : public VexBehaviour {
public:
    static constexpr const char* TimestampKey = "Corvid_Timestamp";
    using Amount = std::uint64_t;

    // Makes a popup from the template (the host supplies it).
    std::function<IOfflineEarningsPopup*()> offlineEarningsPopUpTemplate;
    float AnimTime = 2;
    Amount rubiesToCollect = 0;

    OfflineEarningsHandler& SetMaximumSecondsAllowed(Amount seconds);
    OfflineEarningsHandler& SetRubiesPerSecond(Amount rps);
    OfflineEarningsHandler& SetMinimumSecondsToShowPanel(Amount seconds);
    OfflineEarningsHandler& AddOnCollectButtonPress(std::function<void(Amount)> listener);
    OfflineEarningsHandler& AddOnShortTermEarnings(std::function<void(Amount)> listener);
    OfflineEarningsHandler& AddOnCalculationFinish(std::function<void(Amount)> listener);
    OfflineEarningsHandler& AddShortTermOverride(std::function<bool()> listener);
    OfflineEarningsHandler& AddCalculationModify(std::function<Amount(Amount)> listener);

    Amount MaximumSecondsAllowed() const { return maximumSecondsAllowed; }
    Amount RubiesPerSecond() const { return rubiesPerSecond; }
    Amount MinimumSecondsToShowPanel() const { return minimumSecondsToShowPanel; }

    // Whole seconds since the stored quit instant: 0 when it lies in the future (a clock
    // turned back, with a warning), at most the cap.
    Amount elapsedSeconds();
    // seconds x rate (saturating), passed through the registered modifiers in order.
    Amount CalculateEarnings(Amount seconds) const;
    void ShowOfflineEarnings();
    // Stores the current instant as the quit instant.
    void SetTimestamp();

    // The popup opened by the last offer, until it closes (null otherwise).
    IOfflineEarningsPopup* OpenPopup() const { return popup_; }
    void ForgetPopup(IOfflineEarningsPopup* popup);

    void OnApplicationQuit() override { SetTimestamp(); }

private:
    void Collect();

    Amount maximumSecondsAllowed = 0;
    Amount rubiesPerSecond = 0;
    Amount minimumSecondsToShowPanel = 0;
    std::vector<std::function<void(Amount)>> onCollectButtonPress_;
    std::vector<std::function<void(Amount)>> onShortTermEarnings_;
    std::vector<std::function<void(Amount)>> onCalculationFinish_;
    std::vector<std::function<bool()>> shortTermOverride_;
    std::vector<std::function<Amount(Amount)>> calculationModify_;
    IOfflineEarningsPopup* popup_ = nullptr;
};

} // namespace CorvidGames
