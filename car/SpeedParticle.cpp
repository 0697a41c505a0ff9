/*
 * Places the emitter along the road's direction, then eases its emission rate up or down. Both
 * directions share TweenRate, which replaces whatever tween is running.
 */
#include "car/SpeedParticle.h"
#include "engine/core/Tween.h"
#include "engine/render/ParticleEmitter.h"
#include "track/RoadObject.h"
#include <cmath>

void SpeedParticle::StartEmitting(RoadObject* road) {
    if (road) {
        const float angle = road->Object().LocalRotation();
        Object().SetLocalRotation(angle);
        const float a = angle * td::kDeg2Rad;
        // Local up turned by the angle: 0 degrees gives (0, leadDistance), 90 degrees gives
        // (-leadDistance, 0).
        Object().SetLocalPosition(
            td::Vec3{-std::sin(a) * leadDistance, std::cos(a) * leadDistance, Object().LocalPosition().z});
    }
    TweenRate(kFullRate, kRiseTime);
}

void SpeedParticle::StopEmitting() {
    TweenRate(0, kFallTime);
}

void SpeedParticle::TweenRate(float to, float time) {
    td::ParticleEmitter* ps = particleSystem();
    td::Tween::StopAll(&Object());
    if (!ps) return;
    // Starts from the current rate, so a stop halfway through the rise, say at 15, fades from 15
    // without a jump to 30.
    td::Tween::Value(&Object(), ps->RateOverTime(), to, time)
        .SetEase(td::Ease::InSine)
        .SetOnUpdate([this](float v) { OnEmittionUpdate(v); });
}

void SpeedParticle::OnEmittionUpdate(float rate) {
    if (td::ParticleEmitter* ps = particleSystem()) ps->SetRateOverTime(rate);
}
