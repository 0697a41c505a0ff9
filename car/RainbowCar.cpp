/*
 * Runs an endless tween through the whole hue circle and sends it, like the wreck shade, through
 * one material.
 */
#include "car/RainbowCar.h"
#include "engine/core/Tween.h"

void RainbowCar::Start() {
    m_transform = &Object();
    lastPos = m_transform->Position();
    PlayRainbowCar();
}

void RainbowCar::PlayRainbowCar() {
    if (!RainbowCarMaterial.target) RainbowCarMaterial.target = CarRenderer();
    // Shifts 0 and 1 give the same tint, so the swing reverses at the base hue. There and back
    // takes 6 s.
    td::Tween::Value(&Object(), 0.0f, 1.0f, kCycleTime)
        .SetEase(td::Ease::InOutSine)
        .SetLoop(td::LoopType::PingPong, -1)
        .SetOnUpdate([this](float v) { OnHSVUpdate(v); });
}

void RainbowCar::OnHSVUpdate(float value) {
    RainbowCarMaterial.SetHSVAAdjust(value, 0, 0, 0);
}

void RainbowCar::TintCar(td::Color color) {
    if (!RainbowCarMaterial.target) RainbowCarMaterial.target = CarRenderer();
    RainbowCarMaterial.SetShade(color);
}
