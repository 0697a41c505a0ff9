#pragma once
// Runs the emitter on its object on real time, so it keeps animating while the
// game's time scale is 0 (the tutorial's pauses).
#include "engine/core/Component.h"

namespace td {
class ParticleEmitter;
}

class ParticleSystemUnscaledTime : public td::Component {
public:
    bool withChildren = true;
    td::ParticleEmitter* particleSystem = nullptr;

    void Awake() override;
    void Update() override;
};
