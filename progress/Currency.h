#pragma once
// The coin counter on the screen, and the only writer of the coin balance.
// Coins enter through two doors: SetValuePermanent (a plain new balance: road
// pickups and every spend) and AddValueWithAnimation (a reward stored at once
// whose coins then fly into the counter). The label always shows the stored
// balance; when flown coins land it rolls up to it and the icon punches.
#include "engine/core/Event.h"
#include "framework/VexBehaviour.h"
#include <cstdint>

namespace td {
class Camera;
class SceneObject;
class UiText;
} // namespace td

class CoinFlight;

namespace CorvidGames::Economy {

class Currency : public VexBehaviour {
public:
    static constexpr int kMaxFlyingCoins = 50;
    // Seconds the label takes to roll up to the balance when flown coins land.
    static constexpr float kRollTime = 0.45f;

    // ---- scene references ----
    td::Camera* uiCamera = nullptr;
    td::UiText* valueText = nullptr;
    ::CoinFlight* rubyFlow = nullptr;
    td::SceneObject* rubyIconTransform = nullptr;
    // Also punched when coins land (the label's object; optional).
    td::SceneObject* valueTransform = nullptr;

    // Raised after every change of the balance made through this component.
    td::Event<> OnCurrencyUpdate;

    ::CoinFlight* RubyFlow() const { return rubyFlow; }
    // Redraws the label from the stored balance at once.
    void Sync();
    // Redraws from the stored balance and tells the listeners: after a save that failed and
    // was rolled back, the counter shows what the player really has.
    void ShowStoredBalance();
    void SetValuePermanent(int value);
    // Stores the reward at once, then flies its coins from rubyStartingPos into the counter.
    void AddValueWithAnimation(td::SceneObject* rubyStartingPos, int claimedRubies, bool isDistorted);
    // Flies the coins of a reward that is already stored (its store transaction succeeded).
    void FlyStoredReward(td::SceneObject* rubyStartingPos, int claimedRubies, bool isDistorted);
    // Flies one coin; the balance is left alone.
    void AddSingleCoinAnimation(td::SceneObject* rubyStartingPos);
    // A flown coin has reached the icon.
    void OnRubyReach(std::uint64_t amount);

    // The coins-per-icon figure of a reward's flight.
    static std::uint64_t RubyPerPoint(int claimedRubies);

    // What the label shows now, and the value it is rolling to (the stored balance once redrawn).
    int DisplayedValue() const { return shown_; }
    int TargetValue() const { return target_; }
    bool IsRolling() const { return rolling_; }

    void Start() override;
    void Update() override;

private:
    static int StoredBalance();
    void Show(int value);
    void Punch();

    int shown_ = 0;
    int target_ = 0;
    int rollFrom_ = 0;
    float rollTime_ = 0;
    bool rolling_ = false;
};

} // namespace CorvidGames::Economy
