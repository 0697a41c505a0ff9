/*
 * Closes the start screen with a single half-second fade, begun by a touch or by the skip flag.
 * Hide raises Closing, scales the alpha of the display elements down to 0, then deactivates the
 * menu and raises Closed. The isAnimating flag keeps further touches from starting a second fade.
 */
#include "ui/StartMenu.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Tween.h"
#include "engine/core/Tweenable.h"
#include "engine/prefs/PrefsStore.h"
#include "game/InputManager.h"
#include "progress/CarUserDataManager.h"

void StartMenu::Start() {
    isAnimating = false;
    td::AudioListener::SetVolume(
        td::Prefs::Current().GetInt(CarUserDataManager::SoundSettingKey, 1) != 0 ? 1.0f : 0.0f);
    baseAlpha_.clear();
    for (td::IColorable* c : display)
        baseAlpha_.push_back(c ? c->GetColor().a : 1.0f);
    // Comes after the base alphas are recorded, because the fade multiplies them.
    if (s_skipNext) {
        s_skipNext = false;
        Hide();
    }
}

void StartMenu::Update() {
    if (!isAnimating && InputManager::ScreenTouchDown()) Hide();
}

// An element recorded at alpha 0.5 gets 0.25 when the group is at 0.5. The entries of baseAlpha_
// match display by index, so display must not grow after Start.
void StartMenu::SetAlpha(float a) {
    for (std::size_t i = 0; i < display.size(); ++i)
        if (display[i]) display[i]->SetColor(display[i]->GetColor().WithAlpha(baseAlpha_[i] * a));
}

void StartMenu::Hide() {
    if (isAnimating) return;
    isAnimating = true;
    Closing.Invoke();
    // The prompt's own pulse would fight the fade.
    for (td::IColorable* c : display)
        if (auto* comp = dynamic_cast<td::Component*>(c)) td::Tween::StopAll(&comp->Object());
    td::Tween::Value(&Object(), 1.0f, 0.0f, 0.5f)
        .SetEase(td::Ease::Linear)
        .SetOnUpdate([this](float v) { SetAlpha(v); })
        .SetOnComplete([this] {
            Object().SetActive(false);
            Closed.Invoke();
        });
}

void TapToStart::Start() {
    auto* colorable = GetComponent<td::IColorable>();
    if (!colorable) return;
    td::Color c = colorable->GetColor();
    td::Tween::ColorTo(&Object(), c.WithAlpha(0.3f), 2.0f)
        .SetEase(td::Ease::InOutSine)
        .SetLoop(td::LoopType::PingPong, -1);
}
