#pragma once
// The pin of a turning piece: the point a car's rope hooks onto. Only the pin
// the road factory has chosen for a car is shown bright; the others are dimmed.
// Its hinge joint holds the car's rigid body while the car circles it.
#include "engine/core/Easing.h"
#include "engine/core/Math.h"
#include "framework/VexBehaviour.h"

namespace td {
class SceneObject;
class HingeJoint2D;
class RigidBody2D;
class IColorable;
} // namespace td

class Pin : public CorvidGames::VexBehaviour {
public:
    static constexpr const char* kHighlightTween = "PinHighlight";
    static constexpr const char* kConnectionScaleTween = "PinConnectionScale";

    td::HingeJoint2D* pinJoint = nullptr;
    // The object that shows the pin and bounces; its own object when unset. Kept apart from the
    // joint's object so the bounce does not make the physics world rebuild a holding joint.
    td::SceneObject* picture = nullptr;

    void Start() override;

    // Fade to the active look (white).
    void Enable();
    // Fade to the dimmed look: the current hue kept, greyed and darkened.
    void Disable();
    void ChangeColor(td::Color color, td::Ease easeType);
    void UpdateColor(td::Color newColor);
    // The springy settle played when a rope's extend animation reaches the pin.
    void RopeConnected();

    // Called every circling frame, so holding the same body again changes nothing.
    void AttachToJoint(td::RigidBody2D* carBody);
    void DetachFromJoint();
    td::RigidBody2D* AttachedBody() const;

    // The colour of the pin's picture (white when it has none).
    td::Color CurrentColor() const;

private:
    td::SceneObject& PictureObject() const;
    td::IColorable* Picture() const;
};
