/*
 * Shows the result texts one after another, then waits for a tap to start the next run. Start
 * hides the texts, so Show must come after it. Show sets shown_, which lets Update count the wait
 * and take one tap.
 */
#include "game/StandInEndScreen.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/render/TextRenderer.h"
#include "game/GameManager.h"
#include "game/InputManager.h"
#include "platform/Analytics.h"
#include "progress/VexUserDataManager.h"
#include <string>

namespace {
void Reveal(td::TextRenderer* t, float delay) {
    if (!t) return;
    t->Object().SetActive(true);
    td::SceneObject* o = &t->Object();
    o->SetLocalScale({0.6f, 0.6f, 1});
    // Active but transparent, so the text stays unseen until its delay has passed.
    t->SetColor(t->GetColor().WithAlpha(0));
    td::Tween::Scale(o, {1, 1, 1}, 0.45f).SetEase(td::Ease::OutBack).SetDelay(delay).SetIgnoreTimeScale();
    td::Tween::Alpha(o, 1.0f, 0.3f).SetEase(td::Ease::OutSine).SetDelay(delay).SetIgnoreTimeScale();
}
} // namespace

void StandInEndScreen::Start() {
    for (td::TextRenderer* t : {title, scoreText, bestText, prompt})
        if (t) t->Object().SetActive(false);
}

void StandInEndScreen::Show(int score, int best, bool isNewHighscore) {
    shown_ = true;
    shownFor_ = 0;
    if (title) title->SetText(isNewHighscore ? "NEW BEST!" : "CRASHED");
    if (scoreText) scoreText->SetText(std::to_string(score));
    if (bestText) bestText->SetText("BEST " + std::to_string(best));
    Reveal(title, 0.35f);
    Reveal(scoreText, 0.5f);
    Reveal(bestText, 0.65f);
    Reveal(prompt, tapDelay);
    // Pulses only after the fade-in: with a tapDelay of 1.0 the fade covers 1.0 to 1.3 seconds and
    // the pulse begins at 1.35, at normal time scale.
    if (prompt)
        td::Tween::Alpha(&prompt->Object(), 0.35f, 0.8f)
            .SetDelay(tapDelay + 0.35f)
            .SetEase(td::Ease::InOutSine)
            .SetLoop(td::LoopType::PingPong, -1);
}

void StandInEndScreen::Update() {
    if (!shown_) return;
    shownFor_ += td::Time::unscaledDeltaTime();
    // An early tap is dropped, not remembered, and a finger held since the crash does not count.
    if (shownFor_ < tapDelay || !InputManager::ScreenTouchDown()) return;
    // Cleared first, so a later tap cannot end and restart the run again.
    shown_ = false;
    VexUserDataManager* user = VexUserDataManager::Instance();
    HalyardSDK::Analytics::DesignEvent(RETRY_BUTTON_CLICK, static_cast<float>(user ? user->Currency() : 0));
    if (GameManager* gm = GameManager::Instance()) {
        gm->EndGame();
        gm->RestartGame();
    }
}
