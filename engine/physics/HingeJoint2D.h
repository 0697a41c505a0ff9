#pragma once
// A hinge joint: holds a connected rigid body so that a point of it stays on this
// object's anchor, leaving it free to turn about that point. The joint's own body
// is the nearest rigid body on this object or its ancestors, or the world's
// ground. With the connected anchor auto-configured (the default) the connected
// body keeps the distance it had to the anchor at the moment it is connected.
// Limits measure the angle between the bodies; a body turned by code is re-placed
// within half a turn, so keep limits for bodies that only physics turns.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Joint;

namespace td {

class PhysicsWorld;
class RigidBody2D;

class HingeJoint2D : public Component {
public:
    // None lets go. Setting the body already held does nothing; the joint itself
    // is made at the next physics step.
    void SetConnectedBody(RigidBody2D* body);
    RigidBody2D* ConnectedBody() const { return connected_; }
    // True while the Box2D joint exists.
    bool IsJointActive() const { return joint_ != nullptr; }

    // In this object's local space.
    Vec2 Anchor() const { return anchor_; }
    void SetAnchor(Vec2 a);
    // In the connected body's local space; while auto-configured, the value chosen on connecting.
    Vec2 ConnectedAnchor() const;
    void SetConnectedAnchor(Vec2 a);
    bool AutoConfigureConnectedAnchor() const { return autoConfigure_; }
    void SetAutoConfigureConnectedAnchor(bool on);
    // Whether the two bodies may still touch each other.
    bool EnableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool on);
    // Angle limits of the connected body relative to this one, in degrees.
    bool UseLimits() const { return useLimits_; }
    void SetLimits(float lowerDeg, float upperDeg);
    void SetUseLimits(bool on);

    void Awake() final;
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

private:
    friend class PhysicsWorld;
    void Changed();

    RigidBody2D* connected_ = nullptr;
    Vec2 anchor_{};
    Vec2 connectedAnchor_{};
    bool autoConfigure_ = true;
    bool enableCollision_ = false;
    bool useLimits_ = false;
    float lowerDeg_ = 0;
    float upperDeg_ = 0;

    PhysicsWorld* world_ = nullptr;
    b2Joint* joint_ = nullptr;
    int worldIndex_ = -1;
    int liveIndex_ = -1; // in the world's list of enabled hinges
    bool awoken_ = false;
    bool dirty_ = true;
    bool onGround_ = false;
    bool keepAnchor_ = false; // the pin moved while holding: keep the anchor chosen before
    unsigned stamp_ = 0;
    unsigned topology_ = 0;
};

} // namespace td
