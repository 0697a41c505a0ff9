#pragma once
// A tyre mark: a ribbon laid behind one rear wheel while the car circles a pin,
// left on the road when the hold ends, faded a few seconds later and handed
// back to the pool. Under the dark mark an optional additive halo in the
// trail's colour lights up with the fever dial, so marks glow in fever.
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "framework/PoolableObject.h"
#include <string>

namespace td {
class TrailRenderer;
}

class WheelTrail : public CorvidGames::PoolableObject {
public:
    // A mark stays this long (game time) after it is left, then fades.
    static constexpr float kFadeDelay = 3.0f;
    static constexpr float kFadeTime = 0.5f;

    td::TrailRenderer* trail = nullptr;
    // Optional halo on a child object; its alpha is initGlowAlpha times the fever dial.
    td::TrailRenderer* glow = nullptr;
    float initStartAlpha = 1;
    float initEndAlpha = 0;
    float initGlowAlpha = 0;

    // One mark from the pool, already activated; null when the pool has none to give.
    static WheelTrail* Take();

    void Init() override;
    void WashOut() override;
    void ChangeTrailColor(td::Color newColor);
    void Fadeout();
    void ChangeSortingLayer(const std::string& sortingLayer);

    void OnStartOpacityChange(float alpha);
    void OnEndOpacityChange(float alpha);
    void OnOpacityCompleted();

    // The mark has been left and is waiting or fading.
    bool IsFading() const { return fading_; }

protected:
    void Awake() override;

private:
    td::Routine FadeoutRoutine();
    void ApplyGlow();

    td::Color color_{1, 1, 1, 1};
    float glowStrength_ = 0; // the fever dial when last coloured
    bool fading_ = false;
};
