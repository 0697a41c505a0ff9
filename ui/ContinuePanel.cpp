/*
 * Runs one continue offer as a frame-by-frame routine whose outcome is decided by button clicks,
 * video events or a replay tape. BeginCountdown clears the flags of the last offer, then loops
 * until the time is up or isCountdownEnded is raised. The handlers do not stop the routine
 * themselves: they set flags that the loop reads on its next pass. OnEnable subscribes to the
 * video events and OnDisable drops them, so a reward can reach the panel only while it is enabled.
 * willContinue_ holds the answer until the next BeginCountdown.
 */
#include "ui/ContinuePanel.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSelectable.h"
#include "framework/Helpers.h"
#include "game/GameManager.h"
#include "game/RunTape.h"
#include "platform/Analytics.h"
#include "platform/RewardedVideoSdk.h"
#include "services/AdsManager.h"
#include "ui/SoundManager.h"
#include <string>

using HalyardSDK::Analytics;

namespace {
float RunScore() {
    GameManager* gm = GameManager::Instance();
    return gm ? static_cast<float>(gm->Score()) : 0.0f;
}
} // namespace

// Looks the group up on first use and adds one if the object has none, so callers use the result
// without a null check.
td::UiGroup* ContinuePanel::cg() {
    if (!_cg) _cg = GetComponent<td::UiGroup>();
    if (!_cg) _cg = Object().AddComponent<td::UiGroup>();
    return _cg;
}

float ContinuePanel::getHighScore() {
    return td::Prefs::Current().GetFloat(HighScoreKey, 0);
}

void ContinuePanel::Awake() {}

// wired_ keeps the repeated calls from OnEnable and BeginCountdown from adding a second listener,
// which would handle one click twice. While either button is missing neither is wired, and the
// next call tries again.
void ContinuePanel::WireButtons() {
    // The scene sets the buttons after creating the panel: they are wired when it first shows.
    if (wired_ || !continueButton || !noThanksButton) return;
    wired_ = true;
    continueButton->onClick.Add([this] { ContinueButtonPressed(); });
    noThanksButton->onClick.Add([this] { NoThanksButtonPressed(); });
}

void ContinuePanel::OnEnable() {
    WireButtons();
    AdNetwork::IRewardedVideoSdk& sdk = AdNetwork::Sdk();
    // A second enable without a disable between would overwrite the ids, and the earlier listeners
    // could no longer be removed.
    RemoveEvents();
    rewardedId_ = sdk.OnRewardedVideoReceivedRewardEvent.Add(
        [this](std::string_view unit, std::string_view label, float amount) {
            HandleRewardVideoRewarded(unit, label, amount);
        });
    closedId_ =
        sdk.OnRewardedVideoClosedEvent.Add([this](std::string_view unit) { HandleRewardVideoClosed(unit); });
    failedId_ = sdk.OnRewardedVideoFailedEvent.Add(
        [this](std::string_view unit, std::string_view error) { HandleRewardVideoFailed(unit, error); });
    adsManager = AdsManager::Instance();
}

void ContinuePanel::OnDisable() {
    RemoveEvents();
    // A video still on its way can no longer pause a countdown that has gone.
    isAdInProgress = false;
    counting_ = false;
}

// An id of 0 means no subscription, so this may be called at any time, also twice in a row. The
// listeners capture this and must not outlive the panel.
void ContinuePanel::RemoveEvents() {
    AdNetwork::IRewardedVideoSdk& sdk = AdNetwork::Sdk();
    if (rewardedId_) sdk.OnRewardedVideoReceivedRewardEvent.Remove(rewardedId_);
    if (closedId_) sdk.OnRewardedVideoClosedEvent.Remove(closedId_);
    if (failedId_) sdk.OnRewardedVideoFailedEvent.Remove(failedId_);
    rewardedId_ = closedId_ = failedId_ = 0;
}

// The delay holds back only the pop-in of countdownImage; the timer starts at once. With a delay
// of 0.3 the picture stays at zero scale for the first 0.3 seconds of the offer.
td::Routine ContinuePanel::BeginCountdown(float delay, float delayStep) {
    (void)delayStep;
    WireButtons();
    isAdClick = false;
    askedThisOffer_ = false;
    isAdInProgress = false;
    if (countdownImage) {
        td::Tween::StopAll(countdownImage);
        countdownImage->SetLocalScale({0, 0, 0});
        td::Tween::Scale(countdownImage, {1, 1, 1}, 0.5f).SetDelay(delay).SetEase(td::Ease::OutBack);
    }
    if (countdownRing) countdownRing->SetFillAmount(1);
    if (noThanksButton) {
        OnNoThanksFadeUpdate(0);
        noThanksButton->SetInteractable(false);
    }
    if (continueButton) continueButton->SetInteractable(true);
    td::UiGroup* g = cg();
    g->SetBlocksRaycasts(true);
    g->SetInteractable(true);
    g->SetAlpha(1);
    timer = 0;
    noThanksRevealed = false;
    willContinue_ = false;
    isCountdownEnded = false;
    counting_ = true;
    float tickTimer = 0;
    bool tickPhase = false;

    RunTape& tape = RunTape::Shared();
    // While a tape plays the time limit does not apply, and only isCountdownEnded leaves the loop.
    while (tape.Playing() || timer < ContinueTime) {
        // A replay takes the continue at the tick the run took it; no video and no countdown decide.
        if (tape.Playing() && tape.ContinueDue()) GetReward();
        // Both timers stand still while a video is pending, so the ring, the ticks and the limit
        // go on from where they stopped.
        if (!isAdInProgress) {
            const float dt = CorvidGames::TimeManager::DeltaTime();
            timer += dt;
            tickTimer += dt;
        }
        if (tickTimer >= kTickInterval) {
            // Subtracting instead of zeroing keeps the remainder: a tick reached at 0.52 carries
            // 0.02 into the next interval, so the ticks do not drift.
            tickTimer -= kTickInterval;
            SoundManager::PlaySound(tickPhase ? AudioTypes::TimeCount1 : AudioTypes::TimeCount2);
            tickPhase = !tickPhase;
        }
        if (countdownRing) countdownRing->SetFillAmount(ContinueTime > 0 ? 1 - timer / ContinueTime : 0);
        // The fade starts early so that it ends at the reveal time: with 2 and a fade of 0.5 it
        // starts at 1.5 seconds. noThanksRevealed lets it start once.
        if (!noThanksRevealed && timer >= NoThanksRevealTime - kNoThanksFade) {
            noThanksRevealed = true;
            if (noThanksButton)
                td::Tween::Value(&noThanksButton->Object(), 0.0f, 1.0f, kNoThanksFade)
                    .SetEase(td::Ease::Linear)
                    .SetOnUpdate([this](float v) { OnNoThanksFadeUpdate(v); })
                    .SetOnComplete([this] { OnNoThanksFadeComplete(); });
        }
        // Tested after the replay check and before the wait, so a replayed continue ends in the
        // same pass. A click or reward that came between frames is seen here one pass later.
        if (isCountdownEnded) break;
        co_await td::NextFrame{};
    }
    if (!isAdClick) Analytics::DesignEvent(REBORN_NOTHANKS_SKIP);
    isCountdownEnded = false;
    counting_ = false;
    if (noThanksButton) noThanksButton->SetInteractable(false);
    if (continueButton) continueButton->SetInteractable(false);
}

void ContinuePanel::ContinueButtonPressed() {
    // A double tap asks for one video, and a tap after the offer has ended or been won does
    // nothing.
    if (!counting_ || willContinue_ || isAdInProgress) return;
    // Raised before the show call: a failure reported from inside that call can then clear it.
    // Raised afterwards, it would pause the countdown with nothing left to release it.
    isAdInProgress = true;
    isAdClick = true;
    askedThisOffer_ = true;
    const float score = RunScore();
    Analytics::DesignEvent(REBORN_WATCH, score);
    // The distance to the stored best: a best of 120 and a score of 90 log 30. It is negative when
    // the score is above the stored value.
    Analytics::DesignEvent(REBORN_WATCH_HIGH, getHighScore() - score);
    if (adsManager && adsManager->isRewardReady()) {
        adsManager->tryShowRewardVideo();
    } else {
        // Nothing is shown: the countdown goes on.
        isAdInProgress = false;
    }
}

void ContinuePanel::HandleRewardVideoRewarded(std::string_view adUnitId, std::string_view label,
                                              float parsedAmount) {
    (void)adUnitId;
    (void)label;
    (void)parsedAmount;
    // Only a video this offer asked for, while the offer is still open, and only once.
    if (!counting_ || !askedThisOffer_ || willContinue_) {
        td::Log::Info("ContinuePanel: a reward arrived with no open offer waiting for it; nothing granted");
        return;
    }
    GetReward();
}

// Reached from a reward event and from a replay. willContinue_ carries the answer and
// isCountdownEnded makes the loop break on its next check.
void ContinuePanel::GetReward() {
    isAdInProgress = false;
    timer = 0;
    noThanksRevealed = false;
    hasRewarded = true;
    willContinue_ = true;
    Analytics::DesignEvent(AD_REWARD_END_CONTINUE, 0);
    if (GameManager* gm = GameManager::Instance()) gm->EnablePerfectText();
    isCountdownEnded = true;
}

void ContinuePanel::HandleRewardVideoClosed(std::string_view adunit) {
    (void)adunit;
    // A close that belongs to no video of this offer (another placement's) leaves it alone.
    if (!isAdClick && !isAdInProgress) return;
    Analytics::DesignEvent(AD_REWARD_END_CONTINUE, 1);
    isAdInProgress = false;
    // After a reward the click stays on record; otherwise a close right behind the reward would
    // make the end of the countdown log a skip.
    if (!hasRewarded) isAdClick = false;
}

void ContinuePanel::HandleRewardVideoFailed(std::string_view adunit, std::string_view error) {
    (void)adunit;
    // A video that could not be shown after all would otherwise hold the countdown for ever.
    if (!isAdInProgress) return;
    td::Log::Info("ContinuePanel: the video could not be shown (" + std::string(error) +
                  "); the countdown goes on");
    isAdInProgress = false;
    if (!hasRewarded) isAdClick = false;
}

void ContinuePanel::AdFinished() {
    SoundManager::PlaySound(AudioTypes::Success);
    willContinue_ = true;
    isCountdownEnded = true;
}

void ContinuePanel::NoThanksButtonPressed() {
    const float score = RunScore();
    Analytics::DesignEvent(REBORN_NOTHANKS, score);
    Analytics::DesignEvent(REBORN_NOTHANKS_HIGH, getHighScore() - score);
    // A continue already granted wins over a late press, which is then only logged.
    if (!willContinue_) isCountdownEnded = true;
}

void ContinuePanel::OnNoThanksFadeUpdate(float val) {
    if (!noThanksButton) return;
    td::UiGroup* g = noThanksButton->GetComponent<td::UiGroup>();
    if (!g) g = noThanksButton->Object().AddComponent<td::UiGroup>();
    g->SetAlpha(val);
}

void ContinuePanel::OnNoThanksFadeComplete() {
    // A fade that completes after the countdown has ended must not make the button clickable
    // again.
    if (noThanksButton && counting_) noThanksButton->SetInteractable(true);
}

td::Routine ContinuePanel::FadeOut() {
    td::UiGroup* g = cg();
    g->SetBlocksRaycasts(false);
    g->SetInteractable(false);
    float elapsed = 0;
    while (elapsed < kFadeOut) {
        elapsed += CorvidGames::TimeManager::DeltaTime();
        // The factor 4 is one over kFadeOut, so the two must change together: 0.1 seconds in,
        // alpha is 0.6, and at 0.25 it is 0. The last step can overshoot below 0, which
        // ResetImages puts right.
        g->SetAlpha(1 - 4 * elapsed);
        co_await td::NextFrame{};
    }
    ResetImages();
}

void ContinuePanel::ResetImages() {
    if (countdownImage) {
        td::Tween::StopAll(countdownImage);
        countdownImage->SetLocalScale({1, 1, 1});
    }
    if (noThanksButton) {
        // The reveal fade was started on this same object, so stopping its tweens here also ends a
        // fade still under way.
        td::Tween::StopAll(&noThanksButton->Object());
        noThanksButton->Object().SetLocalScale({1, 1, 1});
    }
    td::UiGroup* g = cg();
    g->SetBlocksRaycasts(false);
    g->SetInteractable(false);
    g->SetAlpha(0);
}
