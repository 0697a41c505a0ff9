/*
 * Switches the button between an endless pulse and a still, shrunk state, and checks its price
 * against the game manager's balance.
 */
#include "ui/market/UnlockRandomButton.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiImage.h"
#include "game/GameManager.h"

void UnlockRandomButton::SetAffordState(bool canAfford, bool isUnlockAll) {
    if (hasSetInitialState && canAfford == canAffordToBuy && isUnlockAll == isRubyCarUnlockAll) return;
    hasSetInitialState = true;
    canAffordToBuy = canAfford;
    isRubyCarUnlockAll = isUnlockAll;
    // The old pulse must end before the scale is set or read below, or it would keep writing over
    // it.
    td::Tween::StopAll(&Object());
    if (!canAfford || isUnlockAll) {
        pulsing_ = false;
        Object().SetLocalScale({kIdleScale, kIdleScale, kIdleScale});
        return;
    }
    if (buttonBackground) buttonBackground->SetColor(buttonBackground->GetColor().WithAlpha(1));
    // The pulse grows from the scale it has now (the idle one after a shrunk spell).
    pulsing_ = true;
    // From the idle 0.8 the pulse swings to 0.856 and back, 0.3 s each way.
    td::Tween::Scale(&Object(), Object().LocalScale() * kPulseScale, kPulseTime)
        .SetEase(td::Ease::InOutSine)
        .SetLoop(td::LoopType::PingPong, -1);
}

bool UnlockRandomButton::CanAfford() {
    GameManager* gm = GameManager::Instance();
    canAffordToBuy = gm && gm->CanAfford(price);
    return canAffordToBuy;
}
