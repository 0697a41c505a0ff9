/*
 * Steps the emitter by hand each frame with the unscaled frame time.
 */
#include "car/ParticleSystemUnscaledTime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleEmitter.h"

void ParticleSystemUnscaledTime::Awake() {
    // An emitter assigned beforehand takes precedence over the object's own.
    if (!particleSystem) particleSystem = Object().GetComponent<td::ParticleEmitter>();
}

void ParticleSystemUnscaledTime::Update() {
    if (particleSystem) particleSystem->Simulate(td::Time::unscaledDeltaTime(), withChildren, false);
}
