#pragma once
// The bat car: a neon light under it that pulses, a light on top and four
// arrow marks, all on the car's drawing layer.
#include "car/Car.h"

class BatCar : public Car {
public:
    static constexpr float kPulseTime = 2.0f;
    td::SpriteRenderer* bottomLight = nullptr;
    td::SpriteRenderer* topLight = nullptr;
    td::SpriteRenderer* arrow1 = nullptr;
    td::SpriteRenderer* arrow2 = nullptr;
    td::SpriteRenderer* arrow3 = nullptr;
    td::SpriteRenderer* arrow4 = nullptr;

    void Start() override;
    void OnAlphaUpdate(float value);
    void ChangeSortingLayerOfCar(const std::string& sortingLayer) override;
};
