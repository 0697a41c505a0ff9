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
    return UnlockedFlag().Get();
}

void CarSetup::SetIsUnlocked(bool value) {
    if (UnlockType == CarUnlockType::Default) return;
    UnlockedFlag().Set(value);
}

int CarSetup::AccumulatedValue() {
    return Videos().Get();
}

void CarSetup::SetAccumulatedValue(int value) {
    Videos().Set(value);
}
