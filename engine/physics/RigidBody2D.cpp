/*
 * Keeps a rigid body's settings in plain fields and passes changes on to the Box2D body when there
 * is one, so the component can be set up before its body exists. Velocity, pose and, for dynamic
 * bodies, mass are then read from Box2D, where stepping changes them. Poses to be reached over a
 * step are only recorded here and queued with the world.
 */
#include "engine/physics/RigidBody2D.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Box2dTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include <box2d/box2d.h>

namespace td {

bool RigidBody2D::Live() const {
    return simulated_ && IsActiveAndEnabled();
}

void RigidBody2D::SetType(BodyType t) {
    if (type_ == t) return;
    type_ = t;
    // b2Body::SetType recomputes the mass from the fixtures, which drops one given through
    // SetMass, so it must be applied again.
    massDirty_ = true;
    if (body_) body_->SetType(ToB2(t));
    if (world_) world_->TypeChanged(*this);
}

Vec2 RigidBody2D::Velocity() const {
    if (!body_) return velocity_;
    return FromB2(body_->GetLinearVelocity());
}

void RigidBody2D::SetVelocity(Vec2 v) {
    velocity_ = v;
    if (body_) body_->SetLinearVelocity(ToB2(v));
}

float RigidBody2D::AngularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void RigidBody2D::SetAngularVelocity(float degPerSec) {
    angularVelocity_ = degPerSec;
    // Box2D works in radians: 90 degrees per second is passed on as about 1.571.
    if (body_) body_->SetAngularVelocity(degPerSec * kDeg2Rad);
}

Vec2 RigidBody2D::Position() const {
    if (!body_) return Object().Position().xy();
    return FromB2(body_->GetPosition());
}

void RigidBody2D::SetPosition(Vec2 p) {
    Object().SetPosition(p);
    if (!body_) return;
    body_->SetTransform(ToB2(p), body_->GetAngle());
    // Taken after the object has moved, so the stamp stands for a pose the body already has.
    stamp_ = Object().MoveStamp();
}

float RigidBody2D::Rotation() const {
    return body_ ? body_->GetAngle() * kRad2Deg : Object().Rotation();
}

void RigidBody2D::SetRotation(float deg) {
    Object().SetRotation(deg);
    if (!body_) return;
    body_->SetTransform(body_->GetPosition(), deg * kDeg2Rad);
    stamp_ = Object().MoveStamp();
}

void RigidBody2D::MovePosition(Vec2 p) {
    movePosition_ = p;
    // The flag is needed because a zero vector is a valid target; a second call before the step
    // replaces the first.
    hasMovePosition_ = true;
    if (world_) world_->Queue(*this);
}

void RigidBody2D::MoveRotation(float deg) {
    moveRotation_ = deg;
    hasMoveRotation_ = true;
    if (world_) world_->Queue(*this);
}

void RigidBody2D::SetGravityScale(float s) {
    gravityScale_ = s;
    if (body_) {
        body_->SetGravityScale(s);
        // A sleeping body is not integrated, so without waking it the new scale would have no
        // effect.
        body_->SetAwake(true);
    }
}

float RigidBody2D::Mass() const {
    if (body_ && body_->GetType() == b2_dynamicBody) return body_->GetMass();
    return mass_;
}

void RigidBody2D::SetMass(float m) {
    // Negative and NaN values fail the test and become 0, which means mass from density.
    mass_ = m > 0 ? m : 0;
    massDirty_ = true;
    if (body_ && world_) world_->ApplyMass(*this);
}

void RigidBody2D::SetLinearDamping(float d) {
    linearDamping_ = d;
    if (body_) body_->SetLinearDamping(d);
}

void RigidBody2D::SetAngularDamping(float d) {
    angularDamping_ = d;
    if (body_) body_->SetAngularDamping(d);
}

void RigidBody2D::SetFreezeRotation(bool on) {
    freezeRotation_ = on;
    if (body_) {
        body_->SetFixedRotation(on);
        massDirty_ = true;
    }
}

void RigidBody2D::AddForce(Vec2 f, ForceMode mode) {
    // Calls made before the body exists add up: forces (2, 0) and (3, 0) are held as (5, 0), apart
    // from impulses.
    if (!body_) {
        (mode == ForceMode::Force ? pendingForce_ : pendingImpulse_) += f;
        return;
    }
    if (mode == ForceMode::Force)
        body_->ApplyForceToCenter(ToB2(f), true);
    else
        body_->ApplyLinearImpulseToCenter(ToB2(f), true);
}

void RigidBody2D::SetSleepingAllowed(bool on) {
    sleepingAllowed_ = on;
    if (body_) body_->SetSleepingAllowed(on);
}

bool RigidBody2D::IsAwake() const {
    // Box2D can leave the awake flag set on a disabled body, so both are asked.
    return body_ && body_->IsEnabled() && body_->IsAwake();
}

void RigidBody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

void RigidBody2D::SetSimulated(bool on) {
    simulated_ = on;
    if (!world_) return;
    if (on)
        world_->Queue(*this);
    else
        world_->BodyDisabled(*this);
}

void RigidBody2D::Awake() {
    awoken_ = true;
    if (auto* w = PhysicsWorld::Find(*this)) w->Add(*this);
}

void RigidBody2D::OnEnable() {
    if (world_) world_->Queue(*this);
}

void RigidBody2D::PlacementChanged() {
    // A static body is looked at only when queued; without this, one moved by code would keep its
    // old place in Box2D.
    if (world_) world_->Queue(*this);
}

void RigidBody2D::OnDisable() {
    if (world_) world_->BodyDisabled(*this);
}

void RigidBody2D::OnDestroy() {
    if (world_) world_->Remove(*this);
}

} // namespace td
