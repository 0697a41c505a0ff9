#pragma once
// A car's rope: a stretched sprite from the car to the pin it is drawn to, with
// a soft shadow. It extends quickly on the first frame of a hold, follows the
// car every frame after, and vanishes at once on release.
#include "engine/core/Handle.h"
#include "framework/VexBehaviour.h"
#include <string>

namespace td {
class ISizable;
class SceneObject;
} // namespace td

class Pin;

class Rope : public CorvidGames::VexBehaviour {
public:
    static constexpr const char* kExtendTween = "ChangeRopeSizeAnima";
    static constexpr float kWidth = 0.11f;

    float animatedHeight = 0;
    // The pin the rope is thrown to; null once its piece went back to the pool or was destroyed.
    td::Handle<Pin> pinToConnect;
    // The shadow's object (a child of the rope, so it turns with it).
    td::SceneObject* ropeShadow = nullptr;

    void Start() override;
    void Update() override;

    void CalculateForPin(Pin* pin, bool isFirst);
    void AnimateToPin(float height);
    void UpdateHeight(float height);
    void Hide();
    void AnimateToCar();
    void OnPinAttached();
    void ChangeSortingLayer(const std::string& sortingLayer);

    // The rope's current length.
    float Height() const;

private:
    td::ISizable* Sprite() const;
    td::ISizable* ShadowSprite() const;
};
