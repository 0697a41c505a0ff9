#pragma once
// The police car: a flashing roof light and a spray of light sparks that draw
// on whichever layer the car draws on.
#include "car/Car.h"

class PoliceCar : public Car {
public:
    td::SpriteRenderer* policeLight = nullptr;
    td::ParticleEmitter* subParticle = nullptr;

    void Start() override;
    void ChangeSortingLayerOfCar(const std::string& sortingLayer) override;
};
