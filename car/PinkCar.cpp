/*
 * Drives the car's colour from an endless tween that feeds a hue shift into the material. Wreck
 * tinting goes through the same material as a shade, so the pulse and the tint combine instead of
 * overwriting each other.
 */
#include "car/PinkCar.h"
#include "engine/animation/Animator.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteRenderer.h"

void PinkCar::Start() {
    m_transform = &Object();
    lastPos = m_transform->Position();
    PlayLoveCar();
}

void PinkCar::PlayLoveCar() {
    if (!PinkCarMaterial.target) PinkCarMaterial.target = CarRenderer();
    // One swing takes 0.516 s, so a full pulse there and back takes about 1.03 s.
    td::Tween::Value(&Object(), 0.0f, kMaxShift, kPulseTime)
        .SetEase(td::Ease::InOutSine)
        .SetLoop(td::LoopType::PingPong, -1)
        .SetOnUpdate([this](float v) { OnHSVUpdate(v); });
    if (PinkCarAnimator) PinkCarAnimator->SetEnabled(true);
}

void PinkCar::OnHSVUpdate(float value) {
    PinkCarMaterial.SetHSVAAdjust(value, 0, 0, 0);
}

void PinkCar::ChangeSortingLayerOfCar(const std::string& sortingLayer) {
    if (PinkCarAnima) PinkCarAnima->SetSortingLayer(sortingLayer);
    Car::ChangeSortingLayerOfCar(sortingLayer);
}

void PinkCar::TintCar(td::Color color) {
    // The target is bound here as well, so tinting works before PlayLoveCar has run.
    if (!PinkCarMaterial.target) PinkCarMaterial.target = CarRenderer();
    PinkCarMaterial.SetShade(color);
}
