/*
 * Fades the bottom light between alpha 1.0 and 0.3 with an endless ping-pong tween started in
 * Start. A layer change goes to the lights and arrows that are set, then to Car, which moves the
 * rest.
 */
#include "car/BatCar.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteRenderer.h"

void BatCar::Start() {
    m_transform = &Object();
    lastPos = m_transform->Position();
    td::Tween::Value(&Object(), 1.0f, 0.3f, kPulseTime)
        .SetEase(td::Ease::InOutSine)
        .SetLoop(td::LoopType::PingPong, -1)
        .SetOnUpdate([this](float v) { OnAlphaUpdate(v); });
}

void BatCar::OnAlphaUpdate(float value) {
    if (bottomLight) bottomLight->SetColor(bottomLight->GetColor().WithAlpha(value));
}

void BatCar::ChangeSortingLayerOfCar(const std::string& sortingLayer) {
    for (td::SpriteRenderer* r : {bottomLight, topLight, arrow1, arrow2, arrow3, arrow4})
        if (r) r->SetSortingLayer(sortingLayer);
    Car::ChangeSortingLayerOfCar(sortingLayer);
}
