/*
 * Gives the game's folders one set of enumerations with written-out values, and makes the engine's
 * audio kinds available under a global name.
 */
#pragma once
#include "engine/audio/AudioTypes.h"
// Enumerations shared across the game (name = value).

enum class RoadTypes {
    RightHalfTurn = 0,
    LeftHalfTurn = 1,
    Straight = 2,
    RightFullTurn = 3,
    LeftFullTurn = 4,
    LeftBackTurn = 5,
    RightBackTurn = 6
};
enum class LevelModeTypes { Timing = 0, Racing = 1, Obstacle = 2, Special = 3, Collecting = 4 };
// Values run from 0 without gaps, which lets a loop from 0 up to kCarTypesCount cover them.
enum class CarTypes {
    NormalCar = 0,
    PoliceCar = 1,
    BatCar = 2,
    PinkCar = 3,
    RainbowCar = 4,
    FireCar = 5,
    LightCar = 6,
    RedLightCar = 7
};
enum class CarUnlockType {
    VideoWatch = 0,
    WithRubies = 1,
    DailyReward = 2,
    LikeSocial = 3,
    Default = 4,
    VIP = 5,
    Level = 6,
    Mission = 7
};
enum class MissionsType {
    Score = 0,
    TotalPerfects = 1,
    MaxConsecPerfectCount = 2,
    ConsecInitialPerfects = 3,
    TimesEnteredFever = 4,
    Crashes = 5,
    RubiesCollected = 6
};
enum class ThrowComment { Normal = 0, Good = 1, Great = 2, Perfect = 3 };
enum class AwardDailyStatus { Waiting = 0, Ready = 1, Claimed = 2 };
enum class MarketItemState { Locked = 0, Selected = 1, Unlocked = 2 };
// The sound kinds are declared with the engine's sound bank.
using AudioTypes = td::AudioTypes;

// Must stay one above the last CarTypes value: RedLightCar is 7, so the count is 8. Adding a car
// means raising this too.
constexpr int kCarTypesCount = 8;
