#pragma once
// A car of the catalogue: its pictures, level-mode speed, market bars, special
// body type, where it is won, and its unlock rule by unlock type.
#include "market/CarLook.h"
#include "market/SkinSetup.h"
#include <string>

class CarSetup : public SkinSetup {
public:
    std::string Image;        // sprite name: game car, shadow, market, reward screens
    std::string PerfectImage; // sprite name while a drift is perfect
    // Videos to watch (VideoWatch), coin price (WithRubies) or daily cars needed (DailyReward).
    int ValueToUnlock = 0;
    // Equal to the record's position in the car catalogue.
    int Id = 0;
    float Speed = 5;            // driving speed in level mode
    float SpeedPercent = 0;     // market speed bar, 0..1
    float TurnSpeedPercent = 0; // market turning bar, 0..1
    CarTypes Type = CarTypes::NormalCar;
    // Label of the level or mission button that tells where the car is won.
    std::string levelText;
    CarLook Look;

    // Default and VIP cars are always unlocked; DailyReward cars are unlocked once enough
    // daily cars are claimed (asked on every read); the others read their stored flag once.
    bool IsUnlocked() override;
    // Ignored for Default cars; otherwise cached and stored at once.
    void SetIsUnlocked(bool value) override;
    int AccumulatedValue() override;
    void SetAccumulatedValue(int value) override;
    int UnlockValue() const override { return ValueToUnlock; }
};
