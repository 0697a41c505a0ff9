#pragma once
// Base of the 2-D colliders. A collider belongs to the nearest rigid body on its
// object or its ancestors; without one it sits on a static body of its own that
// follows the object. Triggers let everything pass and report contact begins to
// the components of both objects (after the physics step, once per entry).
// Only pairs where at least one side is a trigger are reported, and only when one
// side is a dynamic body (Box2D never tests static or kinematic pairs against each
// other). Resizing or rescaling a collider keeps the contacts its new shape still has.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include <string_view>

class b2Body;
class b2Fixture;
class b2Shape;

namespace td {

class PhysicsWorld;
class RigidBody2D;

class Collider2D : public Component {
public:
    static constexpr int kMaxFixtures = 3;

    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on);
    // Shape centre in the object's local space.
    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 o);
    // Mass per unit area given to the attached rigid body (unless it sets its mass).
    float Density() const { return density_; }
    void SetDensity(float d);

    // The rigid body this collider moves with; none for a collider on its own static body.
    RigidBody2D* AttachedRigidbody() const { return attached_; }
    const std::string& Tag() const { return Object().Tag(); }
    bool CompareTag(std::string_view t) const { return Object().CompareTag(t); }
    // True while the physics world has this pair in contact (trigger pairs only).
    bool IsTouching(const Collider2D& other) const;
    // Box2D pieces currently standing for this collider (0 while disabled).
    int FixtureCount() const { return fixtureCount_; }

    void Awake() final;
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

protected:
    Collider2D() = default;
    // Called while (re)building: describe the shape with AddBox/AddCircle in the object's local space.
    virtual void BuildShapes() = 0;
    void AddBox(Vec2 center, Vec2 size);
    void AddCircle(Vec2 center, float radius);
    // Geometry changed: rebuilt at the next physics step.
    void MarkShapeDirty();

private:
    friend class PhysicsWorld;
    void PlacementChanged() final;
    void AddFixture(const b2Shape& shape);

    bool isTrigger_ = false;
    Vec2 offset_{};
    float density_ = 1.0f;

    PhysicsWorld* world_ = nullptr;
    int worldIndex_ = -1;
    int liveIndex_ = -1;  // in the world's list of enabled colliders
    bool queued_ = false; // in the world's list of those to bring up to date at the next step
    bool awoken_ = false;
    RigidBody2D* attached_ = nullptr;
    b2Body* ownBody_ = nullptr; // static body when no rigid body is attached
    b2Body* builtOn_ = nullptr;
    b2Fixture* fixtures_[kMaxFixtures] = {};
    int fixtureCount_ = 0;
    bool built_ = false;
    bool shapeDirty_ = true;
    bool warned_ = false;
    unsigned stamp_ = 0;
    unsigned topology_ = 0;
    int filterLayer_ = 0;
    Affine2D builtXf_{};
    Affine2D buildXf_{}; // valid during BuildShapes
};

} // namespace td
