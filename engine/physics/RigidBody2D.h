#pragma once
// A 2-D rigid body on a scene object. The physics world steps it and writes its
// position (x, y) and rotation back to the object; moving the object by code
// teleports the body at the next step (its velocity is kept). Units: world
// units, seconds, degrees.
//
// Box2D facts that shape how the game uses it: a kinematic body gets no contacts
// with static ones (drive cars as dynamic bodies with gravity scale 0 and set
// their velocity each step), and no body moves more than 2 units per step.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;

namespace td {

class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };
enum class ForceMode { Force, Impulse };

class RigidBody2D : public Component {
public:
    RigidBody2D() = default;
    explicit RigidBody2D(BodyType type) : type_(type) {}

    BodyType Type() const { return type_; }
    void SetType(BodyType t);

    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    // Degrees per second, counter-clockwise positive.
    float AngularVelocity() const;
    void SetAngularVelocity(float degPerSec);

    // The body's pose as of the last step (or the last set); setting it teleports body and
    // object at once. A rotation set by code is taken within half a turn.
    Vec2 Position() const;
    void SetPosition(Vec2 p);
    float Rotation() const;
    void SetRotation(float deg);
    // Reaches the pose over the next physics step, sweeping through what lies between.
    void MovePosition(Vec2 p);
    void MoveRotation(float deg);

    float GravityScale() const { return gravityScale_; }
    void SetGravityScale(float s);
    // 0 means "from the colliders' density".
    float Mass() const;
    void SetMass(float m);
    float LinearDamping() const { return linearDamping_; }
    void SetLinearDamping(float d);
    float AngularDamping() const { return angularDamping_; }
    void SetAngularDamping(float d);
    bool FreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool on);

    // Force mode: acts over the next step. Impulse mode: changes the velocity at once.
    void AddForce(Vec2 force, ForceMode mode = ForceMode::Force);

    // Dynamic bodies that must react every step (cars) switch sleeping off.
    bool SleepingAllowed() const { return sleepingAllowed_; }
    void SetSleepingAllowed(bool on);
    bool IsAwake() const;
    void WakeUp();

    // A body that is not simulated takes no part at all (nor do its colliders).
    bool Simulated() const { return simulated_; }
    void SetSimulated(bool on);

    void Awake() final;
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

private:
    friend class PhysicsWorld;
    bool Live() const;
    void PlacementChanged() final;

    BodyType type_ = BodyType::Dynamic;
    Vec2 velocity_{};
    float angularVelocity_ = 0; // degrees per second
    float gravityScale_ = 1;
    float mass_ = 0;
    float linearDamping_ = 0;
    float angularDamping_ = 0;
    bool freezeRotation_ = false;
    bool sleepingAllowed_ = true;
    bool simulated_ = true;
    Vec2 pendingForce_{};
    Vec2 pendingImpulse_{};

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    int worldIndex_ = -1;
    bool queued_ = false; // in the world's list of bodies to bring up to date at the next step
    bool awoken_ = false;
    bool massDirty_ = true;
    bool wroteBack_ = false;
    unsigned stamp_ = 0;
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    bool restoreLinear_ = false;
    bool restoreAngular_ = false;
    Vec2 movePosition_{};
    float moveRotation_ = 0;
    Vec2 savedVelocity_{};
    float savedAngular_ = 0; // radians per second
};

} // namespace td
