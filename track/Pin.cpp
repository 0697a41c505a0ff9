/*
 * Shows a pin as bright or dimmed, plays its bounce and holds a car's body on its hinge joint.
 * Colour and scale work on the picture object, the joint apart from them. Both tweens have names,
 * so a new one can stop the one before it.
 */
#include "track/Pin.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/core/Tweenable.h"
#include "engine/physics/HingeJoint2D.h"
#include "framework/Helpers.h"

void Pin::Start() {
    Disable();
}

td::SceneObject& Pin::PictureObject() const {
    return picture ? *picture : Object();
}

td::IColorable* Pin::Picture() const {
    // The first live component that can be coloured is used; it is looked up afresh on each call,
    // so no pointer can go stale.
    for (auto& c : PictureObject().Components())
        if (!c->IsDestroyed())
            if (auto* p = dynamic_cast<td::IColorable*>(c.get())) return p;
    return nullptr;
}

td::Color Pin::CurrentColor() const {
    td::IColorable* p = Picture();
    return p ? p->GetColor() : td::Color::White();
}

void Pin::Disable() {
    CorvidGames::ColorHSV hsv(CurrentColor());
    hsv.s = 0.2f;
    hsv.v = 0.5f;
    ChangeColor(hsv.ToColor(), td::Ease::OutSine);
}

void Pin::Enable() {
    ChangeColor(td::Color::White(), td::Ease::InSine);
}

void Pin::ChangeColor(td::Color color, td::Ease easeType) {
    // A fade still running would keep writing its own colours over the new one. The new fade
    // starts from the current colour, so there is no jump.
    td::Tween::StopByName(&PictureObject(), kHighlightTween);
    td::Tween::Value(&PictureObject(), CurrentColor(), color, 0.12f)
        .SetName(kHighlightTween)
        .SetEase(easeType)
        .SetOnUpdateColor([this](td::Color c) { UpdateColor(c); });
}

void Pin::UpdateColor(td::Color newColor) {
    if (td::IColorable* p = Picture()) p->SetColor(newColor);
}

void Pin::RopeConnected() {
    td::Tween::StopByName(&PictureObject(), kConnectionScaleTween);
    // The jump to 1.2 happens at once; x and y then spring back to 1 while z stays at 1.2.
    PictureObject().SetLocalScale(td::Vec3{1.2f, 1.2f, 1.2f});
    td::Tween::Scale(&PictureObject(), td::Vec3{1, 1, 1.2f}, 1.0f)
        .SetName(kConnectionScaleTween)
        .SetEase(td::Ease::OutElastic);
}

void Pin::AttachToJoint(td::RigidBody2D* carBody) {
    if (pinJoint) pinJoint->SetConnectedBody(carBody);
}

void Pin::DetachFromJoint() {
    if (pinJoint) pinJoint->SetConnectedBody(nullptr);
}

td::RigidBody2D* Pin::AttachedBody() const {
    // Null means either no joint or a joint holding nothing.
    return pinJoint ? pinJoint->ConnectedBody() : nullptr;
}
