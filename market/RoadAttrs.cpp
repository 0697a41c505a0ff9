#include "market/RoadAttrs.h"

bool RoadAttrs::IsUnlocked() {
    if (UnlockType == CarUnlockType::Default || UnlockType == CarUnlockType::VIP) return true;
    if (!isUnlockedLoaded) {
        isUnlocked = ReadStoredFlag();
        isUnlockedLoaded = true;
    }
    return isUnlocked;
}

void RoadAttrs::SetIsUnlocked(bool value) {
    if (UnlockType == CarUnlockType::Default) return;
    isUnlocked = value;
    isUnlockedLoaded = true;
    WriteStoredFlag(value);
}

int RoadAttrs::AccumulatedValue() {
    if (!isAccumulatedValueLoaded) {
        accumulatedValue = ReadStoredVideos();
        isAccumulatedValueLoaded = true;
    }
    return accumulatedValue;
}

void RoadAttrs::SetAccumulatedValue(int value) {
    accumulatedValue = value;
    isAccumulatedValueLoaded = true;
    WriteStoredVideos(value);
}
