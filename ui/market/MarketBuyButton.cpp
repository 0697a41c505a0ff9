/*
 * Fades or restores the price button's background, writing the colour only on the first call or
 * when the state flips.
 */
#include "ui/market/MarketBuyButton.h"
#include "engine/ui/UiImage.h"

void MarketBuyButton::SetAffordState(bool canAfford) {
    if (hasSetInitialState && canAfford == canAffordToBuy) return;
    hasSetInitialState = true;
    canAffordToBuy = canAfford;
    if (buttonBackground)
        buttonBackground->SetColor(
            buttonBackground->GetColor().WithAlpha(canAfford ? kAffordAlpha : kShortAlpha));
}
