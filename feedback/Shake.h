/*
 * Holds a shake's settings and countdown; a shakeDuration above zero is what keeps it shaking.
 */
#pragma once
// Short decaying camera shakes on the shaken object's local position.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace td {
class SceneObject;
}

class Shake : public td::Component {
public:
    td::SceneObject* camTransform = nullptr;
    bool IsUnscaled = true;
    float shakeDuration = 0;
    // Full length that the dampened strength is measured against; at 0 the strength stays full.
    float shakeTime = 0;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1;
    bool WillShakeDampen = false;

    // Sets both values, so a dampened shake begins at full strength.
    void StartShake(float duration) { shakeDuration = shakeTime = duration; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    td::Vec3 originalPos{};
};
