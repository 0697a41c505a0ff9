/*
 * Runs a pooled tyre mark through its life: Take fetches one, Init clears and enables the ribbons,
 * ChangeTrailColor tints them, and Fadeout starts a routine that waits and then tweens the alphas
 * to zero. The end of that fade calls Deactivate. The halo takes its hue from color_ and its
 * strength from the dial read at the last tint, so both must be set before ApplyGlow runs.
 */
#include "car/WheelTrail.h"
#include "common/RunState.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/render/TrailRenderer.h"
#include "framework/ObjectPooler.h"
#include "framework/TypeKey.h"
#include <algorithm>

namespace {

// The halo takes the mark's hue at full brightness: the fever colours are the dark level
// backgrounds, which would not read as light.
td::Color Vivid(td::Color c) {
    float h = 0, s = 0, v = 0;
    td::RGBToHSV(c, h, s, v);
    // Saturation drops to 85 percent, so 0.8 becomes 0.68, and value is forced to 1.
    return td::HSVToRGB(h, std::min(1.0f, s * 0.85f), 1.0f);
}

float FeverDial() {
    return td::math::Clamp01(RunState::Current().FeverDial());
}

} // namespace

WheelTrail* WheelTrail::Take() {
    CorvidGames::ObjectPooler* pool = CorvidGames::ObjectPooler::Instance();
    if (!pool) return nullptr;
    // Asked by key so that a scene without marks in its pool stays quiet.
    CorvidGames::PoolableObject* copy = pool->GetPooledObject(CorvidGames::QualifiedTypeNameOf<WheelTrail>());
    return copy ? dynamic_cast<WheelTrail*>(copy) : nullptr;
}

void WheelTrail::Awake() {
    if (!trail) trail = trailRenderer();
    if (!trail) return;
    // The starting alphas are kept because a fade overwrites those on the renderer;
    // ChangeTrailColor puts them back.
    initStartAlpha = trail->StartColor().a;
    initEndAlpha = trail->EndColor().a;
    color_ = trail->StartColor();
    if (glow) initGlowAlpha = glow->StartColor().a;
}

void WheelTrail::Init() {
    fading_ = false;
    for (td::TrailRenderer* t : {trail, glow})
        if (t) {
            t->Clear();
            t->SetEnabled(true);
        }
}

void WheelTrail::WashOut() {
    fading_ = false;
    for (td::TrailRenderer* t : {trail, glow})
        if (t) t->SetEnabled(false);
    // Tweens stop before the colours are restored, or a running fade would overwrite the alphas
    // again.
    td::Tween::StopAll(&Object());
    ChangeTrailColor(color_);
}

void WheelTrail::ChangeTrailColor(td::Color newColor) {
    color_ = newColor;
    glowStrength_ = FeverDial();
    if (trail) trail->SetColors(newColor.WithAlpha(initStartAlpha), newColor.WithAlpha(initEndAlpha));
    ApplyGlow();
}

void WheelTrail::ApplyGlow() {
    if (!glow || !trail) return;
    // The halo fades along with the mark.
    const float fade = initStartAlpha > 0 ? trail->StartColor().a / initStartAlpha : 0.0f;
    // If the mark started at alpha 0.8 and is now at 0.4, fade is 0.5 and the halo gets half of
    // initGlowAlpha times the dial.
    const td::Color c = Vivid(color_);
    glow->SetColors(c.WithAlpha(initGlowAlpha * glowStrength_ * fade), c.WithAlpha(0));
}

void WheelTrail::Fadeout() {
    // On an inactive object no routine is started and IsFading stays false.
    if (!Object().ActiveInHierarchy()) return;
    fading_ = true;
    StartRoutine(FadeoutRoutine());
}

td::Routine WheelTrail::FadeoutRoutine() {
    co_await td::Wait(kFadeDelay);
    td::Tween::StopAll(&Object());
    if (!trail) {
        OnOpacityCompleted();
        co_return;
    }
    // Both tweens last kFadeTime, and only this one carries the completion call, so one fade
    // deactivates the mark once.
    td::Tween::Value(&Object(), trail->StartColor().a, 0.0f, kFadeTime)
        .SetEase(td::Ease::OutSine)
        .SetOnUpdate([this](float a) { OnStartOpacityChange(a); })
        .SetOnComplete([this] { OnOpacityCompleted(); });
    td::Tween::Value(&Object(), trail->EndColor().a, 0.0f, kFadeTime)
        .SetEase(td::Ease::OutSine)
        .SetOnUpdate([this](float a) { OnEndOpacityChange(a); });
}

void WheelTrail::OnStartOpacityChange(float alpha) {
    if (!trail) return;
    trail->SetStartColor(trail->StartColor().WithAlpha(alpha));
    ApplyGlow();
}

void WheelTrail::OnEndOpacityChange(float alpha) {
    if (trail) trail->SetEndColor(trail->EndColor().WithAlpha(alpha));
}

void WheelTrail::OnOpacityCompleted() {
    Deactivate();
}

void WheelTrail::ChangeSortingLayer(const std::string& sortingLayer) {
    for (td::TrailRenderer* t : {trail, glow})
        if (t) t->SetSortingLayer(sortingLayer);
}
