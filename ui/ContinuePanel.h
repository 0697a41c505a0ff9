#pragma once
// The continue offer after a crash: a ring that empties over the countdown, a
// button that asks for a rewarded video and a no-thanks button that appears
// after a while. The end screen runs its countdown and reads willContinue.
//
// The countdown pauses while a video is requested or shown. A reward counts
// once per offer: a second reward notification, or one that arrives after the
// offer has ended, grants nothing.
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "framework/VexBehaviour.h"
#include <string_view>

class AdsManager;
namespace td {
class UiButton;
class UiGroup;
class UiImage;
} // namespace td

class ContinuePanel : public CorvidGames::VexBehaviour {
public:
    static constexpr const char* AD_REWARD_END_CONTINUE = "ad_reward_end_0";
    static constexpr const char* REBORN_WATCH = "reborn_watch";
    static constexpr const char* REBORN_NOTHANKS = "reborn_nothanks";
    static constexpr const char* REBORN_NOTHANKS_SKIP = "reborn_nothanks_skip";
    static constexpr const char* REBORN_WATCH_HIGH = "reborn_watch_high";
    static constexpr const char* REBORN_NOTHANKS_HIGH = "reborn_nothanks_high";
    static constexpr const char* HighScoreKey = "HighScore";
    static constexpr float kNoThanksFade = 0.5f;
    static constexpr float kTickInterval = 0.5f;
    static constexpr float kFadeOut = 0.25f;

    // Scene references.
    td::UiButton* continueButton = nullptr;
    td::UiButton* noThanksButton = nullptr;
    td::UiImage* countdownRing = nullptr;
    td::SceneObject* countdownImage = nullptr;
    // Seconds of the countdown and of the no-thanks reveal (the settings record's values).
    float ContinueTime = 5;
    float NoThanksRevealTime = 2;

    AdsManager* adsManager = nullptr;

    bool willContinue() const { return willContinue_; }
    bool IsAdInProgress() const { return isAdInProgress; }
    bool IsCountdownRunning() const { return counting_; }
    float Timer() const { return timer; }

    td::Routine BeginCountdown(float delay, float delayStep);
    td::Routine FadeOut();
    void ResetImages();

    void ContinueButtonPressed();
    void NoThanksButtonPressed();
    void HandleRewardVideoRewarded(std::string_view adUnitId, std::string_view label, float parsedAmount);
    void HandleRewardVideoClosed(std::string_view adunit);
    // Not part of the usual handshake: a show that fails must not hold the countdown.
    void HandleRewardVideoFailed(std::string_view adunit, std::string_view error);
    void GetReward();
    void AdFinished();
    void OnNoThanksFadeUpdate(float val);
    void OnNoThanksFadeComplete();
    static float getHighScore();

    td::UiGroup* cg();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void RemoveEvents();
    void WireButtons();

    td::UiGroup* _cg = nullptr;
    bool willContinue_ = false;
    bool isCountdownEnded = false;
    bool isAdInProgress = false;
    bool isAdClick = false;
    bool hasRewarded = false;
    bool noThanksRevealed = false;
    bool counting_ = false;
    bool askedThisOffer_ = false; // kept through a close: a reward just behind it still counts
    float timer = 0;
    td::ListenerId rewardedId_ = 0, closedId_ = 0, failedId_ = 0;
    bool wired_ = false;
};
