#pragma once
// Makes the upgrades and the offline earnings one loop: coins accrue while the
// game is closed, and upgrades bought with coins raise what accrues (and what a
// coin on the road pays).
//
// The host feeds the upgrades screen the balance, pays for a level through the
// coin counter in one store transaction with the level write, and applies the
// items' powers. At start-up it makes the offline offer once per launch: an
// absence of at least the threshold opens the welcome-back popup, a shorter one
// is credited quietly. The offer is made as the scene starts, before its first
// frame reads a touch: the popup's backdrop is up before a tap could start a run.
#include "engine/core/Math.h"
#include "framework/VexBehaviour.h"
#include <cstdint>

namespace td {
class SceneObject;
class UiButton;
} // namespace td

namespace CorvidGames {
class OfflineEarningsHandler;
namespace Economy {
class Currency;
}
namespace Popup {
class PopupOfflineEarnings;
class PopupUpgrades;
} // namespace Popup
} // namespace CorvidGames

namespace CorvidGames {

class EconomyHost : public VexBehaviour {
public:
    // The items whose powers the host applies (ids of assets/data/upgrades.json).
    static constexpr int kOfflineRateId = 1; // coins per minute away
    static constexpr int kOfflineCapId = 2;  // hours away that count
    static constexpr int kPickupCoinsId = 3; // coins a pickup on the road pays
    // Used while an item is missing from the data.
    static constexpr double kDefaultCoinsPerMinute = 2;
    static constexpr double kDefaultCapHours = 2;

    Economy::Currency* currency = nullptr;
    OfflineEarningsHandler* offline = nullptr;
    // Where the popups are made (the popup manager's container).
    td::SceneObject* popupParent = nullptr;
    // The start screen's button that opens the upgrades.
    td::UiButton* upgradesButton = nullptr;
    // The autopilot collects the offer as soon as the popup lets it.
    bool autopilot = false;

    static EconomyHost* Current();

    // Coins credited by the offline offer in this process (popup and quiet credits).
    static std::uint64_t OfflineCoinsCredited();
    // Allows the next scene to make the offer again (tests stand for new launches with it).
    static void ResetLaunch();

    bool OpenUpgrades();
    // Shows the offline popup: the launch's offer while it is open, else a welcome-back with
    // nothing left to collect (this launch's earnings are paid). True once a popup is open.
    bool OpenOffline();
    // Makes this launch's offer (once per launch; the host's start does it).
    void MakeOffer();
    // Buys the next level of the item: the price leaves the balance and the level rises in
    // one store transaction. False, with nothing changed, when the item is unknown, complete
    // or too dear.
    bool Buy(int id);
    // Sets the offline rate and cap and the pickup's pay from the items' current powers.
    void ApplyPowers();

    double CoinsPerMinute() const;
    double CapHours() const;
    int PickupCoins() const;

    Popup::PopupUpgrades* OpenUpgradesPopup() const { return upgrades_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static double Power(int id, double fallback);
    // Pays an offline amount and moves the quit instant to now, in one transaction; false
    // when it could not be saved (nothing paid, the absence still to be paid).
    bool Credit(std::uint64_t amount, bool animated, td::SceneObject* from);
    void FeedBalance();
    void AutopilotCollect();

    Popup::PopupUpgrades* upgrades_ = nullptr;
    Popup::PopupOfflineEarnings* offlinePopup_ = nullptr;
    unsigned currencyListener_ = 0;
    int autopilotStage_ = 0;
    // The quit instant is also written while the game runs: at every run's end and once a
    // minute (seconds of real time since the last write).
    static constexpr float kStampSeconds = 60;
    void StampWhilePlaying();
    float sinceStamp_ = 0;
    bool offerPending_ = false;
    unsigned runEndListeners_[3] = {};
    td::Vec2 tapAt_{};
};

} // namespace CorvidGames
