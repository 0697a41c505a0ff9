#include "market/CarSetup.h"
#include "common/DailyRewardCars.h"

bool CarSetup::IsUnlocked() {
    switch (UnlockType) {
    case CarUnlockType::Default:
    case CarUnlockType::VIP:
        return true;
    case CarUnlockType::DailyReward:
        // Never cached: the car becomes usable the moment the daily reward counts it.
        return DailyRewardCars::ClaimedCars() >= ValueToUnlock;
    default:
        break;
    }
    if (!isUnlockedLoaded) {
        isUnlocked = ReadStoredFlag();
        isUnlockedLoaded = true;
    }
    return isUnlocked;
}

void CarSetup::SetIsUnlocked(bool value) {
    if (UnlockType == CarUnlockType::Default) return;
    isUnlocked = value;
    isUnlockedLoaded = true;
    WriteStoredFlag(value);
}

int CarSetup::AccumulatedValue() {
    if (!isAccumulatedValueLoaded) {
        accumulatedValue = ReadStoredVideos();
        isAccumulatedValueLoaded = true;
    }
    return accumulatedValue;
}

void CarSetup::SetAccumulatedValue(int value) {
    accumulatedValue = value;
    isAccumulatedValueLoaded = true;
    WriteStoredVideos(value);
}
