/*
 * Runs the game-over screen as one coroutine. ShowEndRoutine replaces any sequence still running
 * with a new EndRoutine, which resets the panel, fades it in, pops the score items in turn and
 * waits on the continue offer when there is one. After that either the run resumes and the panel
 * hides, or the run is ended and the buttons pop in. Both button handlers share retried_, which
 * EndRoutine clears, so one showing leads to one restart at most.
 */
#include "ui/EndGameScript.h"
#include "engine/content/Language.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"
#include "game/GameManager.h"
#include "platform/Analytics.h"
#include "progress/CarUserDataManager.h"
#include "services/AdsManager.h"
#include "ui/ContinuePanel.h"
#include "ui/RubyBonusButton.h"
#include "ui/StartMenu.h"
#include <string>

using HalyardSDK::Analytics;

// Takes the panel's group on first use, adds one if the panel has none, and keeps it for later
// calls. The result is null when no panel was set before the first use.
td::UiGroup* EndGameScript::cg() {
    if (!_cg && panel) _cg = panel->GetComponent<td::UiGroup>();
    if (!_cg && panel) _cg = panel->AddComponent<td::UiGroup>();
    return _cg;
}

void EndGameScript::Awake() {}

// Called at every show, but wired_ lets the listeners be added once, so a second show does not
// double each press. Until retryButton is set it leaves wired_ false and tries again next time;
// homeButton has to be set by then too.
void EndGameScript::WireButtons() {
    // The scene sets the references after creating the component: they are wired at the first show.
    if (wired_ || !retryButton) return;
    wired_ = true;
    if (auto* b = retryButton->GetComponent<td::UiButton>()) b->onClick.Add([this] { RetryButtonPressed(); });
    if (homeButton)
        if (auto* b = homeButton->GetComponent<td::UiButton>())
            b->onClick.Add([this] { HomeButtonPressed(); });
}

// Animates from whatever scale the object has now, so the caller must have set it to zero first,
// as EndRoutine does. A null object is skipped, which lets callers pass optional references
// straight in.
void EndGameScript::PopIn(td::SceneObject* obj, float delay, float scale) {
    if (!obj) return;
    td::Tween::Scale(obj, {scale, scale, 1}, kPopTime).SetDelay(delay).SetEase(td::Ease::OutBack);
}

// `val` runs from 0 to 1. The veil gets only its share of it: with backdropAlpha at 0.65, a
// half-way fade gives the panel 0.5 and the veil 0.325.
void EndGameScript::OnFadeUpdate(float val) {
    if (td::UiGroup* g = cg()) g->SetAlpha(val);
    if (backdrop) backdrop->SetAlpha(val * backdropAlpha);
}

void EndGameScript::ShowEndRoutine(int score, int bestScore, bool isBest, bool withContinue) {
    (void)isBest;
    if (!panel) return;
    WireButtons();
    // Two sequences at once would both drive the same alpha, scales and flags, so the earlier one
    // ends here.
    StopAllRoutines();
    StartRoutine(EndRoutine(score, bestScore, withContinue));
}

td::Routine EndGameScript::EndRoutine(int score, int bestScore, bool withContinue) {
    showing_ = true;
    waitingForRetry_ = false;
    retried_ = false;
    panel->SetActive(true);
    if (backdrop) backdrop->Object().SetActive(true);
    if (levelModeUnlock) levelModeUnlock->Object().SetActive(false);
    if (rubyBonusButton) rubyBonusButton->Object().SetActive(false);
    if (currentScoreText) currentScoreText->SetText(std::to_string(score));
    if (bestScoreText) bestScoreText->SetText(std::to_string(bestScore));
    td::UiGroup* g = cg();
    // Both are switched on at each show because the continue branch below leaves them off. The
    // group exists by now: ShowEndRoutine has returned already if there is no panel, and cg() adds
    // a group where none is found.
    g->SetBlocksRaycasts(true);
    g->SetInteractable(true);
    // Sets the starting alpha at once, so the panel just activated does not stand at its old alpha
    // until the tween's first update.
    OnFadeUpdate(0);
    td::Tween::Value(panel, 0.0f, 1.0f, kFadeTime).SetEase(td::Ease::Linear).SetOnUpdate([this](float v) {
        OnFadeUpdate(v);
    });
    for (td::SceneObject* o :
         {retryButton, homeButton, runCoinsGroup, rubyBonusButton ? &rubyBonusButton->Object() : nullptr,
          bestScoreGroup, currentScoreText ? &currentScoreText->Object() : nullptr}) {
        if (!o) continue;
        // A pop left over from an earlier showing would go on scaling the object after it is set
        // to zero, so it is stopped first.
        td::Tween::StopAll(o);
        o->SetLocalScale({0, 0, 0});
    }
    // The panel can be shown many times; a non-zero id means the listener is already there, so one
    // collected reward gives one call.
    if (rubyBonusButton && !rewardListener_)
        rewardListener_ = rubyBonusButton->OnRewardCollected.Add([this] { OnRewardCollected(); });
    GameManager* gm = GameManager::Instance();
    if (newBestBadge) newBestBadge->SetActive(false);
    co_await td::Wait(kFadeTime);

    PopIn(currentScoreText ? &currentScoreText->Object() : nullptr, 0);
    float delay = kStep;
    auto* user = CarUserDataManager::Instance();
    // The best score is left out while it is still the default. The delay grows only when the
    // score shows, so no gap opens: the coins come at 0.2 s with it and at 0.1 s without it.
    if (user && user->HighScore() > user->DefaultHighscore) {
        PopIn(bestScoreGroup, delay);
        delay += kStep;
    }
    // The coins of the run come with the score card, or, while a continue is offered, once the
    // offer has gone (the offer's panel stands where they do).
    const bool offer = withContinue && continuePanel;
    if (runCoinsGroup) {
        if (runCoinsText)
            runCoinsText->SetText(td::Language::Format("common.plus", {{"n", gm ? gm->RunCoins() : 0}}));
        if (!offer) PopIn(runCoinsGroup, delay);
    }
    // Only a run that went past the best it started with is announced.
    if (newBestBadge && gm && gm->IsPastBest(score)) newBestBadge->SetActive(true);

    if (offer) {
        continuePanel->Object().SetActive(true);
        co_await continuePanel->BeginCountdown(delay, kStep);
        // The answer is read once the awaited countdown has ended. Accepting leaves through
        // co_return, so EndGame further down does not run for a continued run.
        if (continuePanel->willContinue()) {
            td::Tween::Value(panel, 1.0f, 0.0f, kFadeTime)
                .SetEase(td::Ease::Linear)
                .SetOnUpdate([this](float v) { OnFadeUpdate(v); });
            if (gm) gm->ResumeGame();
            // Slightly longer than the 0.2 s fade, so the panel is hidden after it has faded out.
            // The game was resumed before this wait and plays on beneath the fade.
            co_await td::Wait(0.25f);
            g->SetBlocksRaycasts(false);
            g->SetInteractable(false);
            continuePanel->ResetImages();
            continuePanel->Object().SetActive(false);
            panel->SetActive(false);
            if (backdrop) backdrop->Object().SetActive(false);
            showing_ = false;
            co_return;
        }
        co_await continuePanel->FadeOut();
        continuePanel->Object().SetActive(false);
        // The earlier pops finished during the countdown, so the remaining items start their own
        // rhythm from zero.
        delay = 0;
        PopIn(runCoinsGroup, delay);
    }

    if (gm) gm->EndGame();
    if (rubyBonusButton && willShowVideoReward()) {
        rubyBonusButton->Object().SetActive(true);
        PopIn(&rubyBonusButton->Object(), delay, 1.2f);
        // Showing the button uses up the count, taken or not: the player needs another
        // BonusRubyButtonShowPlayAmount runs before the next one.
        if (user) user->SetPlayCounter(0);
        delay += kStep;
    }
    PopIn(retryButton, delay);
    PopIn(homeButton, delay);
    if (levelModeUnlock && gm && gm->IsShowLevelUnlock()) {
        levelModeUnlock->Object().SetActive(true);
        levelModeUnlock->Object().SetLocalScale({0, 0, 0});
        PopIn(&levelModeUnlock->Object(), delay + kStep);
    }
    waitingForRetry_ = true;
}

// The run count is tested first, so CanShowReward, which sends an analytics event on each call, is
// asked only when the bonus is due. With the default of 4, a counter of 3 stops here and 4 goes
// on.
bool EndGameScript::willShowVideoReward() {
    auto* user = CarUserDataManager::Instance();
    if (!user || user->PlayCounter() < BonusRubyButtonShowPlayAmount) return false;
    return CanShowReward();
}

// Not a plain query: each call reports an event. A ready ad sends the bare name; otherwise the
// name is followed by ':' and the reason, which is NOT_INITIALIZE when there is no ads manager.
bool EndGameScript::CanShowReward() {
    AdsManager* ads = AdsManager::Instance();
    if (ads && ads->isRewardReady()) {
        Analytics::DesignEvent(AD_REWARD_SHOW_RETRY_FREE, 0);
        return true;
    }
    Analytics::DesignEvent(
        std::string(AD_REWARD_SHOW_RETRY_FREE) + ":" +
        (ads ? ads->Report_Fail_Load_Reward_Video_Reason : std::string(AdsManager::NOT_INITIALIZE)));
    return false;
}

void EndGameScript::RetryButtonPressed() {
    // The scene reloads after this frame: one press is one restart.
    if (retried_) return;
    retried_ = true;
    if (GameManager* gm = GameManager::Instance()) {
        // HomeButtonPressed leaves this call out, and that is why its otherwise equal restart ends
        // with the menu over the road.
        StartMenu::SkipNextOnce();
        gm->RestartGame();
        Analytics::DesignEvent(RETRY_BUTTON_CLICK, static_cast<float>(gm->GetCurrency()));
    }
}

void EndGameScript::HomeButtonPressed() {
    if (retried_) return;
    retried_ = true;
    // A fresh road with the menu over it.
    if (GameManager* gm = GameManager::Instance()) gm->RestartGame();
}

// The counter was zeroed when the button appeared and is zeroed again here, so the count to the
// next bonus starts from the collecting.
void EndGameScript::OnRewardCollected() {
    if (auto* user = CarUserDataManager::Instance()) user->SetPlayCounter(0);
    if (rubyBonusButton) rubyBonusButton->RubyBonusScaleOut();
}
