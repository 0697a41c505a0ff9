#pragma once
#include <cstdint>
// The one 2-D physics world shared by every loaded scene (on Box2D 2.4).
//
// Each fixed step: bring Box2D up to date with the scene (bodies moved by code
// are teleported, or, turned where they stand, turned by their angular velocity
// over the step where that ends exactly as the teleport would, bodies of
// inactive objects are switched off, colliders that
// were enabled, reshaped or moved to another layer are rebuilt or re-filtered,
// pending joints are made), step, write body poses back to their objects, then
// hand the trigger contacts that began during the step to the components of both
// objects. Nothing is created, destroyed or reported from inside Box2D's
// callbacks. Components find the world through Engine::GetSystem when they awake;
// those made before the world was registered join it at its first step.
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include <memory>
#include <vector>

class b2World;
class b2Body;
class b2Fixture;
class b2Shape;

namespace td {

class Collider2D;
class RigidBody2D;
class HingeJoint2D;

class PhysicsWorld : public EngineSystem {
public:
    // With an engine, the world registers itself as its system and leaves it when
    // destroyed (so the engine must outlive it). Without one, AddSystem it yourself.
    explicit PhysicsWorld(Engine* engine = nullptr);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float dt) override;

    Vec2 Gravity() const;
    void SetGravity(Vec2 g);
    void SetIterations(int velocityIterations, int positionIterations);
    int VelocityIterations() const { return velocityIterations_; }
    int PositionIterations() const { return positionIterations_; }

    // Trigger pairs (at least one side a trigger) currently in contact.
    bool IsTouching(const Collider2D& a, const Collider2D& b) const;
    std::size_t TouchingPairCount() const { return pairs_.size(); }
    // Box2D bodies alive, the ground body included.
    int BodyCount() const;
    int JointCount() const;
    // Where every body is, as one number: the exact bits of each body's position and angle, mixed
    // so that the order of the bodies does not matter. Two runs move alike while their digests
    // agree frame for frame. `skipResting` leaves out fixed bodies that are switched off (road
    // pieces waiting in a pool keep the pose of their last use, which a fresh load never saw).
    std::uint64_t PoseDigest(bool skipResting = false) const;
    // What the last step had to bring up to date: the bodies and colliders it looked at, and the
    // bodies it re-placed in Box2D (each re-placement re-sorts the body's fixtures in the broad
    // phase). Pieces lying still and bodies left alone by code cost nothing.
    struct SyncCounts {
        int bodies = 0;
        int colliders = 0;
        int replaced = 0;
    };
    const SyncCounts& LastSync() const { return lastSync_; }
    // For debug drawing and diagnostics.
    b2World& Native() { return *world_; }

private:
    friend class Collider2D;
    friend class RigidBody2D;
    friend class HingeJoint2D;
    struct Callbacks;
    struct Pair {
        Collider2D* a;
        Collider2D* b;
        int count; // touching fixture pairs; 0 while held through a rebuild
    };
    struct TriggerEvent {
        Collider2D* a;
        Collider2D* b;
    };

    // Registration (components call these from their lifecycle).
    static PhysicsWorld* Find(Component& c);
    void Add(RigidBody2D& rb);
    void Remove(RigidBody2D& rb);
    // The body is brought up to date at the next step (bodies that Box2D moves always are).
    void Queue(RigidBody2D& rb);
    void TypeChanged(RigidBody2D& rb);
    void Add(Collider2D& c);
    void Remove(Collider2D& c);
    void Add(HingeJoint2D& h);
    void Remove(HingeJoint2D& h);
    void BodyDisabled(RigidBody2D& rb);
    void ColliderDisabled(Collider2D& c);
    void ColliderEnabled(Collider2D& c);
    void AddLive(Collider2D& c);
    void RemoveLive(Collider2D& c);
    void HingeChanged(HingeJoint2D& h);
    void HingeEnabled(HingeJoint2D& h);
    void HingeDisabled(HingeJoint2D& h);
    // The collider is brought up to date at the next step (if it is enabled by then).
    void Queue(Collider2D& c);
    void QueueAllLive();
    void JointGone(HingeJoint2D& h);
    int LayerOf(const Collider2D& c) const;
    void ApplyMass(RigidBody2D& rb);

    void AdoptExisting();
    void Prewarm();
    void SyncBody(RigidBody2D& rb, float dt);
    bool TurnOverStep(RigidBody2D& rb, float angle, float dt);
    void CreateBody(RigidBody2D& rb);
    // False while it waits for its rigid body, which is not in the world yet.
    bool SyncCollider(Collider2D& c);
    void Rebuild(Collider2D& c, b2Body* body, const Affine2D& xf);
    void Refilter(Collider2D& c);
    void DestroyFixtures(Collider2D& c);
    void DestroyOwnBody(Collider2D& c);
    void DetachColliders(RigidBody2D& rb);
    void SyncHinge(HingeJoint2D& h);
    void DestroyJoint(HingeJoint2D& h);
    void WriteBack();
    void Deliver();
    void Send(SceneObject& to, Collider2D& other);
    void CreateFixture(Collider2D& c, const b2Shape& shape);

    void BeginTouch(b2Fixture* fa, b2Fixture* fb);
    void EndTouch(b2Fixture* fa, b2Fixture* fb);
    void Forget(Collider2D& c);

    Engine* engine_ = nullptr;
    std::unique_ptr<Callbacks> callbacks_;
    std::unique_ptr<b2World> world_;
    b2Body* ground_ = nullptr;
    int velocityIterations_ = 8;
    int positionIterations_ = 3;
    SyncCounts lastSync_;
    unsigned layersVersion_ = 0;
    unsigned topology_ = 1; // changes when a rigid body comes or goes
    bool adopted_ = false;
    bool held_ = false;
    bool hingeOrderStale_ = false;
    bool lookForPairs_ = false; // a static collider changed layer: Box2D looks for its pairs before the step
    Collider2D* rebuilding_ = nullptr;
    std::vector<RigidBody2D*> bodies_;
    // Of these, the ones Box2D moves (dynamic and kinematic) are brought up to date at every step;
    // a static one only when it was moved, switched on or off, or asked to move.
    std::vector<RigidBody2D*> moving_;
    std::vector<RigidBody2D*> bodyQueue_;
    std::vector<Collider2D*> colliders_;
    // The enabled ones; of these, only those moved, reshaped, re-layered or just enabled (queued_)
    // are brought up to date at a step, so the pieces that lie still cost nothing.
    std::vector<Collider2D*> live_;
    std::vector<Collider2D*> queue_;
    std::vector<Collider2D*> waiting_;
    std::vector<HingeJoint2D*> hinges_;
    std::vector<HingeJoint2D*> liveHinges_; // enabled ones: a disabled hinge has no joint to keep
    std::vector<Pair> pairs_;
    std::vector<TriggerEvent> events_;
    std::vector<Component*> scratch_;
};

} // namespace td
