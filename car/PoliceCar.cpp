/*
 * Flashes the roof light with an endless tween and moves the light and the sparks along whenever
 * the car changes its sorting layer.
 */
#include "car/PoliceCar.h"
#include "engine/core/Tween.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"

namespace {
constexpr td::Color kRed{1, 0.16f, 0.22f, 0.95f};
constexpr td::Color kBlue{0.2f, 0.45f, 1, 0.95f};
} // namespace

void PoliceCar::Start() {
    m_transform = &Object();
    lastPos = m_transform->Position();
    // The roof light flips between red and blue.
    if (policeLight) {
        td::SpriteRenderer* light = policeLight;
        // The value swings 0 to 1 and back in 0.7 s and the colour flips at 0.5, so red and blue
        // each show for 0.35 s per cycle.
        td::Tween::Value(&light->Object(), 0.0f, 1.0f, 0.35f)
            .SetEase(td::Ease::Linear)
            .SetLoop(td::LoopType::PingPong, -1)
            .SetOnUpdate([light](float v) { light->SetColor(v < 0.5f ? kRed : kBlue); });
    }
}

void PoliceCar::ChangeSortingLayerOfCar(const std::string& sortingLayer) {
    if (policeLight) policeLight->SetSortingLayer(sortingLayer);
    if (subParticle) subParticle->SetSortingLayer(sortingLayer);
    Car::ChangeSortingLayerOfCar(sortingLayer);
}
