#pragma once
// The one tuning record of the game. Fields are in their declaration order; the
// defaults are those of a new record, the shipped values live in
// assets/data/settings.json.
#include "common/AnimationCurve.h"
#include "engine/core/Math.h"
#include <cstdint>
#include <string>
#include <vector>

namespace td {
class JsonReader;
}

struct GameSettings {
    float PerfectDistanceThreshold = 1;
    float PerfectEndPointDistance = 1;
    float NormalCamSize = 5;
    std::vector<float> PerfectCamSizes;
    std::int32_t MinimumScoreForContinue = 10;
    float LevelUpTransitionCorrectionSpeed = 10;
    std::int64_t MarketRewardButtonResetSeconds = 86400;
    float RainbowMaterialChangeSpeed = 0.5f;
    std::int32_t RandomUnlockPrice = 1500;
    std::int32_t PlayerTargetSeconds = 900;
    td::Color CannotAffordColor{0, 0, 0, 0};
    td::Color CanAffordLightColor{0, 0, 0, 0};
    td::Color CanAffordDarkColor{0, 0, 0, 0};
    AnimationCurve CarMarketAnimation;
    float CarMarketAnimationTime = 8;
    float MaxCarAnimationHeight = 0;
    float BloomMin = 0;
    float BloomMax = 1;
    td::Color TireTrailMin{0, 0, 0, 0};
    td::Color TireTrailMax{0, 0, 0, 0};
    float CarTrailMin = 0;
    float CarTrailMax = 2;
    float ContinueTime = 5;
    float NoThanksRevealTime = 2;
    float HeartbeatIntensity = 1;
    float HeartbeatTime = 2;
    std::int32_t BonusRubyButtonIncrease = 20;
    std::int32_t BonusRubyButtonShowPlayAmount = 4;
    std::int32_t PlayCountToShowReview = 2;
    td::Color InactiveColor{0, 0, 0, 0};
    td::Color ActiveColor{0, 0, 0, 0};
    td::Color CompletedColor{0, 0, 0, 0};
    td::Color SkippedColor{0, 0, 0, 0};
    td::Color SevenPercentAlphaTextColor{0, 0, 0, 0};
    td::Color ActiveMissionTextColor{0, 0, 0, 0};
    td::Color ActiveMissionProgressColor{0, 0, 0, 0};
    td::Color NonActiveMissionProgressColor{0, 0, 0, 0};
    std::string ActiveMissionProgressBackground; // sprite name
    std::string NonActiveMissionProgressBackground;
    std::int32_t BaseSkipPrice = 0;
    std::int32_t IncrementalSkipPrice = 0;

    // Reads the record; fields the data leaves out keep their defaults. Problems are
    // reported through the reader (file, record, field).
    void Read(td::JsonReader& r);
    // Loads assets/data/settings.json (or the given file); false with the problems logged
    // and, when asked, appended to errors.
    bool Load(const std::string& path = {}, std::vector<std::string>* errors = nullptr);
};
