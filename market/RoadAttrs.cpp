/*
 * Default and VIP skins are unlocked without reading the store; other types and the video count go
 * through values SkinSetup binds on first use.
 */
#include "market/RoadAttrs.h"

bool RoadAttrs::IsUnlocked() {
    if (UnlockType == CarUnlockType::Default || UnlockType == CarUnlockType::VIP) return true;
    return UnlockedFlag().Get();
}

void RoadAttrs::SetIsUnlocked(bool value) {
    if (UnlockType == CarUnlockType::Default) return;
    UnlockedFlag().Set(value);
}

int RoadAttrs::AccumulatedValue() {
    return Videos().Get();
}

void RoadAttrs::SetAccumulatedValue(int value) {
    Videos().Set(value);
}
