#pragma once
// The records of level mode: a level's track and thresholds (LevelRoadEntry), the
// level itself with its texts, stored keys and prize (BaseLevel), and the result a
// finished or failed level hands to the end screens (LevelEndResult).
#include "common/SharedTypes.h"
#include <cstdint>
#include <string>
#include <string_view>

namespace CorvidGames {

enum class LevelRewardTypes { Coin = 0, Car = 1, RainbowCar = 2, MotoCar = 3, LightCar = 4 };

// "Timing", "Racing", ... as written in levels.json and in the analytics ids.
const char* LevelModeTypeName(LevelModeTypes type);
const char* LevelRewardTypeName(LevelRewardTypes type);
// False for a name that is none of the values.
bool ParseLevelModeType(std::string_view name, LevelModeTypes& out);
bool ParseLevelRewardType(std::string_view name, LevelRewardTypes& out);

struct LevelRoadEntry {
    std::string LevelRoadString;    // piece types, one RoadTypes value per piece
    std::string ShowCoinString;     // 1: the piece shows its coin group
    std::string CoinPositionString; // the one coin slot shown on the piece
    std::string ObstacleString;     // straights of timing levels: the obstacle value
    LevelModeTypes levelModeTypes = LevelModeTypes::Timing;
    float FinishTime = 0;
    float FinishTimeFirst = 0, FinishTimeSecond = 0, FinishTimeThird = 0;
    float CoinCountFirst = 0, CoinCountSecond = 0, CoinCountThird = 0;
    std::int32_t RewardFirst = 0, RewardSecond = 0, RewardThird = 0; // for 1, 2 and 3 stars
    bool operator==(const LevelRoadEntry&) const = default;
};

struct BaseLevel {
    std::string Name;
    std::string Description;
    LevelModeTypes Type = LevelModeTypes::Timing;
    std::string LevelRetryTimesKey, LevelPlayTimeKey, LevelStarKey, LevelFinishKey, LevelLockedKey;
    std::string ThreeRequireString, TwoRequireString, OneRequireString;
    std::string ThreeStarString, TwoStarString, OneStarString;
    std::int32_t ColorLevel = 0;
    std::int32_t carId = -1;
    std::int32_t rewardCarId = -1;
    LevelRewardTypes rewardType = LevelRewardTypes::Coin;
    bool isLocked = false; // set by the level list
    LevelRoadEntry entry;

    // "_" + Name + "_" + the type's name + "_rate": "_7_Timing_rate".
    std::string ToString() const;
    bool operator==(const BaseLevel&) const = default;
};

struct LevelEndResult {
    std::string nextLevelString; // "Next" or "RETRY"
    std::string rateString;      // medal name
    std::string finishString;    // what the player achieved
    LevelModeTypes levelModeTypes = LevelModeTypes::Timing;
    bool isFinishLevel = false;
    bool isRewardCar = false;
    std::int32_t Reward = 0;
    std::int32_t rate = 0; // 1 Gold, 2 Silver, 3 Bronze, 0 none
    std::int32_t rewardCarId = -1;
    std::string Image; // name of the prize picture, filled by the end screen
};

} // namespace CorvidGames
