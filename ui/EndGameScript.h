#pragma once
// The game-over screen of an endless run: fades in over the wreck, pops in the
// score and the best score one after the other, runs the continue offer when
// the game manager allows one, and then either resumes the run or ends it with
// the bonus-coin button (when due), the retry button and, once, the news that
// level mode is open.
//
// The component sits on a holder that stays active; `panel` is what shows and
// hides, so the sequence is never stopped by hiding its own object.
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "framework/VexBehaviour.h"
#include "game/EndGamePanel.h"

class ContinuePanel;
class RubyBonusButton;
namespace td {
class UiButton;
class UiGroup;
class UiImage;
class UiText;
} // namespace td

class EndGameScript : public CorvidGames::VexBehaviour, public IEndGamePanel {
public:
    static constexpr const char* AD_REWARD_SHOW_RETRY_FREE = "ad_reward_show_2";
    static constexpr const char* RETRY_BUTTON_CLICK = "retry_button_click";
    static constexpr float kFadeTime = 0.2f;
    static constexpr float kPopTime = 0.25f;
    static constexpr float kStep = 0.1f;

    // Scene references.
    td::SceneObject* panel = nullptr;
    td::UiText* currentScoreText = nullptr;
    td::UiText* bestScoreText = nullptr;
    td::UiText* levelModeUnlock = nullptr;
    td::SceneObject* bestScoreGroup = nullptr;
    td::SceneObject* retryButton = nullptr;
    // Back to the menu instead of straight into the next run.
    td::SceneObject* homeButton = nullptr;
    // The coins picked up in this run, on the score card.
    td::UiText* runCoinsText = nullptr;
    td::SceneObject* runCoinsGroup = nullptr;
    RubyBonusButton* rubyBonusButton = nullptr;
    ContinuePanel* continuePanel = nullptr;
    // The badge that pops in when the run went past the best (hides itself after its animation).
    td::SceneObject* newBestBadge = nullptr;
    // The popup framework's dark veil, faded in behind the panel up to backdropAlpha (may be null).
    td::UiImage* backdrop = nullptr;
    float backdropAlpha = 0.65f;
    // Runs needed before the bonus button is offered (the settings record's value).
    int BonusRubyButtonShowPlayAmount = 4;

    void ShowEndRoutine(int score, int bestScore, bool isBest, bool withContinue) override;
    void OnFadeUpdate(float val);
    void RetryButtonPressed();
    void HomeButtonPressed();
    void OnRewardCollected();
    bool willShowVideoReward();
    bool CanShowReward();

    bool IsShowing() const { return showing_; }
    // The sequence has reached game over: the retry button is up.
    bool IsWaitingForRetry() const { return waitingForRetry_; }
    td::UiGroup* cg();

    void Awake() override;

private:
    td::Routine EndRoutine(int score, int bestScore, bool withContinue);
    // Scale from zero to `scale` after `delay` (game time).
    void WireButtons();
    static void PopIn(td::SceneObject* obj, float delay, float scale = 1);

    td::UiGroup* _cg = nullptr;
    bool showing_ = false;
    bool waitingForRetry_ = false;
    bool retried_ = false;
    bool wired_ = false;
    td::ListenerId rewardListener_ = 0;
};
