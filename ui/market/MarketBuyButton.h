#pragma once
// The price button of a market item: full strength when the balance covers the
// price, faded when it does not.
#include "framework/VexBehaviour.h"

namespace td {
class UiImage;
}

class MarketBuyButton : public CorvidGames::VexBehaviour {
public:
    static constexpr float kAffordAlpha = 1.0f;
    static constexpr float kShortAlpha = 0.4f;

    td::UiImage* buttonBackground = nullptr;

    // Repeating the state in force does nothing.
    void SetAffordState(bool canAfford);
    bool CanAfford() const { return canAffordToBuy; }

    void Start() override { hasSetInitialState = false; }

private:
    bool canAffordToBuy = false;
    bool hasSetInitialState = false;
};
