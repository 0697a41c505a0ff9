/*
 * Jolts the camera transform by a random offset each frame while shakeDuration lasts, then puts it
 * back at the rest position and returns the strength to its default. A shake starts when the
 * duration is set above zero.
 */
#include "feedback/Shake.h"
#include "common/PlayerSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

void Shake::Awake() {
    if (!camTransform) camTransform = &Object();
}

// The rest position is taken here, so the transform must be at rest when this is enabled.
void Shake::OnEnable() {
    originalPos = camTransform->LocalPosition();
}

void Shake::Update() {
    auto* input = td::Engine::Current().GetSystem<td::InputSystem>();
    if (input && input->GetKeyDown(td::Key::U)) {
        shakeDuration = shakeTime = 3;
    } else if (shakeDuration <= 0) {
        shakeDuration = 0;
        shakeAmount = 0.1f;
        // At rest the camera stays where it is: a move would tell everything below it.
        if (camTransform->LocalPosition() != originalPos) camTransform->SetLocalPosition(originalPos);
        return;
    }
    float a = PlayerSettings::ScreenShake() ? shakeAmount : 0.0f;
    if (WillShakeDampen)
        a = td::math::Lerp(0.0f, shakeAmount, shakeTime > 0 ? shakeDuration / shakeTime : 1.0f);
    // Offsets start from the rest position, not the current one, so they never add up to a drift.
    camTransform->SetLocalPosition(originalPos + td::Random::InsideUnitSphere() * a);
    shakeDuration -= (IsUnscaled ? td::Time::unscaledDeltaTime() : td::Time::deltaTime()) * decreaseFactor;
}
