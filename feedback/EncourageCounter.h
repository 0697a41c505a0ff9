#pragma once
// The streak counter ("x7") beside the word: on every perfect drift it drops in
// from above with a burst of particles and a hit sound (the engine revs up at 2
// and 7 in a row); a lost streak fades it out.
#include "engine/core/Component.h"
#include <string>

namespace td {
class ParticleEmitter;
class TextRenderer;
} // namespace td

class EncourageCounter : public td::Component {
public:
    td::ParticleEmitter* cycleParticle = nullptr;   // the ring burst
    td::ParticleEmitter* counterParticle = nullptr; // the spark burst
    td::TextRenderer* CounterText = nullptr;        // none: the text on this object
    float ScaleSize = 2;
    // How far above its resting height the counter starts its drop, in local units.
    float DropHeight = 1.2f;

    void LightCounter();
    void LostCounter();
    // Gone at once (the run ended or resumes): nothing of the old streak shows through a panel.
    void HideNow();

    float OriginalPosY() const { return originalPosY_; }

    void Start() override;

private:
    td::TextRenderer* Text();
    void OnMoveComplete();

    std::string label_;
    float originalPosY_ = 0;
    bool started_ = false;
};
