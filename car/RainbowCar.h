#pragma once
// The rainbow car: its colour cycles through the hues; in fever its trail
// keeps its own colour and length.
#include "car/Car.h"
#include "car/HueShiftMaterial.h"

class RainbowCar : public Car {
public:
    static constexpr float kCycleTime = 3.0f;
    HueShiftMaterial RainbowCarMaterial;

    void Start() override;
    void PlayRainbowCar();
    void OnHSVUpdate(float value);
    void UpdateCarTrailColor(td::Color) override {}
    void UpdateCarTrailLength(float) override {}

protected:
    void TintCar(td::Color color) override;
};
