/*
 * Holds a hinge's settings and tells the physics world when they change. Changed makes the world
 * drop the current joint, and the next step builds a new one; before the hinge has a world it only
 * sets dirty_. Settings not in use, such as limits while useLimits_ is off, are stored without
 * remaking the joint.
 */
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/Box2dTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include <box2d/box2d.h>

namespace td {

void HingeJoint2D::SetConnectedBody(RigidBody2D* body) {
    if (body == connected_) return;
    connected_ = body;
    Changed();
}

void HingeJoint2D::Changed() {
    if (world_)
        world_->HingeChanged(*this);
    else
        dirty_ = true;
}

void HingeJoint2D::SetAnchor(Vec2 a) {
    anchor_ = a;
    Changed();
}

Vec2 HingeJoint2D::ConnectedAnchor() const {
    if (!joint_) return connectedAnchor_;
    // The connected body is the joint's body B, so its anchor is the one read.
    return FromB2(static_cast<b2RevoluteJoint*>(joint_)->GetLocalAnchorB());
}

void HingeJoint2D::SetConnectedAnchor(Vec2 a) {
    connectedAnchor_ = a;
    if (!autoConfigure_) Changed();
}

void HingeJoint2D::SetAutoConfigureConnectedAnchor(bool on) {
    if (autoConfigure_ == on) return;
    autoConfigure_ = on;
    Changed();
}

void HingeJoint2D::SetEnableCollision(bool on) {
    if (enableCollision_ == on) return;
    enableCollision_ = on;
    Changed();
}

void HingeJoint2D::SetLimits(float lowerDeg, float upperDeg) {
    // Limits given in the wrong order are swapped: 30 and -30 are stored as -30 and 30.
    lowerDeg_ = lowerDeg < upperDeg ? lowerDeg : upperDeg;
    upperDeg_ = lowerDeg < upperDeg ? upperDeg : lowerDeg;
    if (useLimits_) Changed();
}

void HingeJoint2D::SetUseLimits(bool on) {
    if (useLimits_ == on) return;
    useLimits_ = on;
    Changed();
}

void HingeJoint2D::Awake() {
    awoken_ = true;
    if (auto* w = PhysicsWorld::Find(*this)) w->Add(*this);
}

void HingeJoint2D::OnEnable() {
    if (world_) world_->HingeEnabled(*this);
}

void HingeJoint2D::OnDisable() {
    if (world_) world_->HingeDisabled(*this);
}

void HingeJoint2D::OnDestroy() {
    if (world_) world_->Remove(*this);
}

} // namespace td
