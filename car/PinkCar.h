#pragma once
// The pink car: its colour pulses through a small hue shift and an overlay
// beats over it; in fever its trail keeps its own colour and length.
#include "car/Car.h"
#include "car/HueShiftMaterial.h"

namespace td {
class Animator;
}

class PinkCar : public Car {
public:
    static constexpr float kMaxShift = 0.16f;
    static constexpr float kPulseTime = 0.516f;

    HueShiftMaterial PinkCarMaterial;
    td::Animator* PinkCarAnimator = nullptr; // may be absent
    td::SpriteRenderer* PinkCarAnima = nullptr;

    void Start() override;
    void PlayLoveCar();
    void OnHSVUpdate(float value);
    void ChangeSortingLayerOfCar(const std::string& sortingLayer) override;
    void UpdateCarTrailColor(td::Color) override {}
    void UpdateCarTrailLength(float) override {}

protected:
    void TintCar(td::Color color) override;
};
