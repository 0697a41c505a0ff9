/*
 * Fills the tuning record from JSON and reports whether the data was acceptable. Load opens the
 * file, hands its root reader to Read, then takes both the verdict and the error list from the
 * same file object, so problems met while reading fields count too. Read changes the record in
 * place, field by field.
 */
#include "common/GameSettings.h"
#include "engine/content/Json.h"

// The fallback of a field is its present value, not a constant, so a second Read over a filled
// record changes only the fields its data names. Numbers after the fallback are the lowest and
// highest accepted value.
void GameSettings::Read(td::JsonReader& r) {
    PerfectDistanceThreshold = r.Opt("PerfectDistanceThreshold", PerfectDistanceThreshold, 0.0f, 10.0f);
    PerfectEndPointDistance = r.Opt("PerfectEndPointDistance", PerfectEndPointDistance, 0.0f, 10.0f);
    NormalCamSize = r.Opt("NormalCamSize", NormalCamSize, 0.5f, 100.0f);
    if (r.Has("PerfectCamSizes")) {
        std::vector<float> sizes = r.OptList<float>("PerfectCamSizes");
        // The camera zooms through these as a streak grows: at least one, each a real size.
        bool usable = !sizes.empty() && sizes.size() <= 32;
        // The list is taken or refused as a whole: with {5, 0.4} the second size fails and the
        // sizes already in the record stay. A NaN fails too, since both comparisons are false for
        // it.
        for (float z : sizes)
            usable = usable && z >= 0.5f && z <= 100.0f;
        if (usable)
            PerfectCamSizes = std::move(sizes);
        else
            r.Error("PerfectCamSizes", "needs 1 to 32 sizes, each from 0.5 to 100");
    }
    MinimumScoreForContinue = r.Opt("MinimumScoreForContinue", MinimumScoreForContinue, 0, 1000000);
    LevelUpTransitionCorrectionSpeed =
        r.Opt("LevelUpTransitionCorrectionSpeed", LevelUpTransitionCorrectionSpeed, 0.0f, 1000.0f);
    // The bounds are spelled as 64-bit to match the field; the upper one is 365 days, 365 * 86400
    // = 31536000.
    MarketRewardButtonResetSeconds = r.Opt("MarketRewardButtonResetSeconds", MarketRewardButtonResetSeconds,
                                           std::int64_t{0}, std::int64_t{31536000});
    RainbowMaterialChangeSpeed =
        r.Opt("RainbowMaterialChangeSpeed", RainbowMaterialChangeSpeed, 0.0f, 100.0f);
    RandomUnlockPrice = r.Opt("RandomUnlockPrice", RandomUnlockPrice, 0, 1000000000);
    PlayerTargetSeconds = r.Opt("PlayerTargetSeconds", PlayerTargetSeconds, 0, 1000000);
    CannotAffordColor = r.Opt("CannotAffordColor", CannotAffordColor);
    CanAffordLightColor = r.Opt("CanAffordLightColor", CanAffordLightColor);
    CanAffordDarkColor = r.Opt("CanAffordDarkColor", CanAffordDarkColor);
    if (r.Has("CarMarketAnimation")) {
        CarMarketAnimation.keys = r.OptList<td::Vec2>("CarMarketAnimation");
        // Evaluate stops at the first key at or past its time, so it relies on this order. Equal
        // times pass and make a step: (0,0), (1,2), (1,5), (2,5) gives 2 at time 1 and 5 just
        // after it.
        for (std::size_t i = 1; i < CarMarketAnimation.keys.size(); ++i)
            if (CarMarketAnimation.keys[i].x < CarMarketAnimation.keys[i - 1].x) {
                r.Error("CarMarketAnimation", "keys must be in time order");
                break;
            }
    }
    CarMarketAnimationTime = r.Opt("CarMarketAnimationTime", CarMarketAnimationTime, 0.0f, 1000.0f);
    MaxCarAnimationHeight = r.Opt("MaxCarAnimationHeight", MaxCarAnimationHeight, 0.0f, 10.0f);
    BloomMin = r.Opt("BloomMin", BloomMin, 0.0f, 1.0f);
    BloomMax = r.Opt("BloomMax", BloomMax, 0.0f, 1.0f);
    TireTrailMin = r.Opt("TireTrailMin", TireTrailMin);
    TireTrailMax = r.Opt("TireTrailMax", TireTrailMax);
    CarTrailMin = r.Opt("CarTrailMin", CarTrailMin, 0.0f, 100.0f);
    CarTrailMax = r.Opt("CarTrailMax", CarTrailMax, 0.0f, 100.0f);
    ContinueTime = r.Opt("ContinueTime", ContinueTime, 0.0f, 600.0f);
    NoThanksRevealTime = r.Opt("NoThanksRevealTime", NoThanksRevealTime, 0.0f, 600.0f);
    HeartbeatIntensity = r.Opt("HeartbeatIntensity", HeartbeatIntensity, 0.0f, 10.0f);
    HeartbeatTime = r.Opt("HeartbeatTime", HeartbeatTime, 0.01f, 600.0f);
    BonusRubyButtonIncrease = r.Opt("BonusRubyButtonIncrease", BonusRubyButtonIncrease, 0, 1000000000);
    BonusRubyButtonShowPlayAmount =
        r.Opt("BonusRubyButtonShowPlayAmount", BonusRubyButtonShowPlayAmount, 0, 1000000);
    PlayCountToShowReview = r.Opt("PlayCountToShowReview", PlayCountToShowReview, 0, 1000000);
    InactiveColor = r.Opt("InactiveColor", InactiveColor);
    ActiveColor = r.Opt("ActiveColor", ActiveColor);
    CompletedColor = r.Opt("CompletedColor", CompletedColor);
    SkippedColor = r.Opt("SkippedColor", SkippedColor);
    SevenPercentAlphaTextColor = r.Opt("SevenPercentAlphaTextColor", SevenPercentAlphaTextColor);
    ActiveMissionTextColor = r.Opt("ActiveMissionTextColor", ActiveMissionTextColor);
    ActiveMissionProgressColor = r.Opt("ActiveMissionProgressColor", ActiveMissionProgressColor);
    NonActiveMissionProgressColor = r.Opt("NonActiveMissionProgressColor", NonActiveMissionProgressColor);
    ActiveMissionProgressBackground =
        r.Opt("ActiveMissionProgressBackground", ActiveMissionProgressBackground);
    NonActiveMissionProgressBackground =
        r.Opt("NonActiveMissionProgressBackground", NonActiveMissionProgressBackground);
    BaseSkipPrice = r.Opt("BaseSkipPrice", BaseSkipPrice, 0, 1000000000);
    IncrementalSkipPrice = r.Opt("IncrementalSkipPrice", IncrementalSkipPrice, 0, 1000000000);
    // Stays last, after the known fields have been asked for; a new field needs its own read above
    // this.
    r.RejectUnknownFields();
}

bool GameSettings::Load(const std::string& path, std::vector<std::string>* errors) {
    td::ContentFile file = td::ContentFile::Load(path.empty() ? td::AssetPath("data/settings.json") : path);
    td::JsonReader root = file.Root();
    Read(root);
    // Appended, not assigned, so one list can gather the problems of several loads.
    if (errors) errors->insert(errors->end(), file.Errors().begin(), file.Errors().end());
    // False undoes nothing: fields that were read keep their new values.
    return file.Ok();
}
