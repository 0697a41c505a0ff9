#pragma once
// The cars tab's "random car" button: it pulses while the player can pay for a
// random coin car and one is left, and sits shrunk otherwise.
#include "framework/VexBehaviour.h"

namespace td {
class UiImage;
}

class UnlockRandomButton : public CorvidGames::VexBehaviour {
public:
    static constexpr float kIdleScale = 0.8f;
    static constexpr float kPulseScale = 1.07f;
    static constexpr float kPulseTime = 0.3f;

    td::UiImage* buttonBackground = nullptr;
    // The price (the settings record's RandomUnlockPrice).
    int price = 0;

    // Repeating the state in force does nothing, so refreshes never restart or compound the pulse.
    void SetAffordState(bool canAfford, bool isUnlockAll);
    // Checks the balance again, remembers and answers it.
    bool CanAfford();
    bool IsPulsing() const { return pulsing_; }
    bool IsUnlockAll() const { return isRubyCarUnlockAll; }

    void Start() override { hasSetInitialState = false; }

private:
    bool canAffordToBuy = false;
    bool isRubyCarUnlockAll = false;
    bool hasSetInitialState = false;
    bool pulsing_ = false;
};
