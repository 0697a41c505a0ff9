#include "engine/physics/PhysicsWorld.h"
#include "engine/core/BitCast.h"
#include "engine/core/Log.h"
#include "engine/physics/Box2dTypes.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/RigidBody2D.h"
#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <cstdint>

namespace td {

namespace {

Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// Radians; a mirrored placement reads as a reflection of x followed by the rotation.
float AngleOf(const Affine2D& m) {
    return m.Det() < 0 ? std::atan2(-m.b, -m.a) : std::atan2(m.b, m.a);
}

// The object's placement seen from the body's frame: the rigid inverse of the body object's
// placement times the collider object's. Both come from the scene, so a collider on the body's own
// object always reads as its pure scale, however the body has turned.
Affine2D RelativeTo(const Affine2D& bodyObject, const Affine2D& m) {
    float angle = AngleOf(bodyObject);
    float c = std::cos(angle), s = std::sin(angle);
    Affine2D inv{c, -s, s, c, 0, 0};
    inv.tx = -(c * bodyObject.tx + s * bodyObject.ty);
    inv.ty = -(-s * bodyObject.tx + c * bodyObject.ty);
    return inv * m;
}

// Where a collider's shapes lie on the body they stand on.
Affine2D PlacementOnBody(const Collider2D& c) {
    const Affine2D m = c.Object().LocalToWorld();
    return RelativeTo(c.AttachedRigidbody() ? c.AttachedRigidbody()->Object().LocalToWorld() : m, m);
}

bool NearlyEqual(const Affine2D& p, const Affine2D& q) {
    auto close = [](float x, float y) { return std::fabs(x - y) <= 1e-4f * (1.0f + std::fabs(x)); };
    return close(p.a, q.a) && close(p.b, q.b) && close(p.c, q.c) && close(p.d, q.d) && close(p.tx, q.tx) &&
           close(p.ty, q.ty);
}

// The turn rate w that brings a body from angle `from` to exactly `to` over a step of dt, as Box2D
// adds it up (from + dt * w, in float, whether or not its build fuses the multiply and the add).
// The quotient may land one or more floats off, so its neighbours are tried too; some targets no
// rate reaches exactly (false).
bool ExactTurnRate(float from, float to, float dt, float& w) {
    auto lands = [&](float rate) { return from + dt * rate == to && std::fma(dt, rate, from) == to; };
    float up = (to - from) / dt, down = up;
    for (int i = 0; i < 8; ++i) {
        if (lands(up)) {
            w = up;
            return true;
        }
        if (lands(down)) {
            w = down;
            return true;
        }
        up = std::nextafter(up, HUGE_VALF);
        down = std::nextafter(down, -HUGE_VALF);
    }
    return false;
}

bool Finite(const Affine2D& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

} // namespace

// Box2D calls back into the world only to count touches and to filter by layer;
// no game code runs while Box2D is locked.
struct PhysicsWorld::Callbacks : b2ContactListener, b2ContactFilter, b2DestructionListener {
    explicit Callbacks(PhysicsWorld& w) : world(w) {}
    PhysicsWorld& world;

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        Collider2D* ca = ColliderOf(a);
        Collider2D* cb = ColliderOf(b);
        return ca && cb && PhysicsLayers::ShouldCollide(world.LayerOf(*ca), world.LayerOf(*cb));
    }
    void BeginContact(b2Contact* c) override { world.BeginTouch(c->GetFixtureA(), c->GetFixtureB()); }
    void EndContact(b2Contact* c) override { world.EndTouch(c->GetFixtureA(), c->GetFixtureB()); }
    // A joint goes with a body destroyed under it.
    void SayGoodbye(b2Joint* j) override {
        if (auto* h = reinterpret_cast<HingeJoint2D*>(j->GetUserData().pointer)) world.JointGone(*h);
    }
    void SayGoodbye(b2Fixture*) override {}
};

PhysicsWorld::PhysicsWorld(Engine* engine) : engine_(engine) {
    callbacks_ = std::make_unique<Callbacks>(*this);
    world_ = std::make_unique<b2World>(b2Vec2{0, 0});
    Prewarm();
    world_->SetContactListener(callbacks_.get());
    world_->SetContactFilter(callbacks_.get());
    world_->SetDestructionListener(callbacks_.get());
    b2BodyDef def;
    ground_ = world_->CreateBody(&def);
    layersVersion_ = PhysicsLayers::Version();
    bodies_.reserve(64);
    moving_.reserve(64);
    bodyQueue_.reserve(64);
    colliders_.reserve(2048);
    live_.reserve(2048);
    queue_.reserve(2048);
    waiting_.reserve(64);
    hinges_.reserve(256);
    liveHinges_.reserve(256);
    pairs_.reserve(256);
    events_.reserve(256);
    scratch_.reserve(64);
    if (engine_) engine_->AddSystem(this);
}

PhysicsWorld::~PhysicsWorld() {
    // The engine may already be gone; the system knows whether it is still added.
    if (Engine* e = AttachedEngine()) e->RemoveSystem(this);
    // Components may outlive the world: they forget it and keep only their settings.
    for (auto* rb : bodies_) {
        rb->WatchPlacement(false);
        rb->queued_ = false;
        rb->world_ = nullptr;
        rb->body_ = nullptr;
        rb->worldIndex_ = -1;
    }
    for (auto* c : colliders_) {
        c->WatchPlacement(false);
        c->queued_ = false;
        c->world_ = nullptr;
        c->ownBody_ = nullptr;
        c->builtOn_ = nullptr;
        c->fixtureCount_ = 0;
        c->built_ = false;
        c->attached_ = nullptr;
        c->worldIndex_ = -1;
        c->liveIndex_ = -1;
    }
    for (auto* h : hinges_) {
        h->world_ = nullptr;
        h->joint_ = nullptr;
        h->worldIndex_ = -1;
        h->liveIndex_ = -1;
    }
    world_->SetDestructionListener(nullptr);
    world_->SetContactListener(nullptr);
    world_.reset();
}

// Box2D keeps what it frees in its own pools (bodies, fixtures, shapes, contacts, broad-phase nodes
// and pair buffers): making and dropping a track's worth of them up front, before the game's
// listeners are set, means pieces switched on in play allocate nothing.
void PhysicsWorld::Prewarm() {
    // A grid of small static boxes apart from each other, all under one large moving box: as many
    // contacts as boxes, and no pair between two static boxes.
    constexpr int kBodies = 64, kFixturesEach = 16;
    constexpr float kSpacing = 1.5f;
    b2Body* made[kBodies + 1];
    b2FixtureDef fd;
    fd.isSensor = true;
    b2PolygonShape box;
    fd.shape = &box;
    for (int i = 0; i < kBodies; ++i) {
        b2BodyDef def;
        def.position = {1e5f, 1e5f + kSpacing * static_cast<float>(i)};
        made[i] = world_->CreateBody(&def);
        for (int k = 0; k < kFixturesEach; ++k) {
            box.SetAsBox(0.5f, 0.5f, {kSpacing * static_cast<float>(k), 0}, 0);
            made[i]->CreateFixture(&fd);
        }
    }
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = {1e5f, 1e5f};
    made[kBodies] = world_->CreateBody(&def);
    box.SetAsBox(kSpacing * kFixturesEach, kSpacing * kBodies, {0, 0}, 0);
    made[kBodies]->CreateFixture(&fd);
    world_->Step(1.0f / 60, 1, 1);
    for (b2Body* b : made)
        world_->DestroyBody(b);
}

Vec2 PhysicsWorld::Gravity() const {
    return FromB2(world_->GetGravity());
}

void PhysicsWorld::SetGravity(Vec2 g) {
    world_->SetGravity(ToB2(g));
}

void PhysicsWorld::SetIterations(int velocityIterations, int positionIterations) {
    velocityIterations_ = velocityIterations > 0 ? velocityIterations : 1;
    positionIterations_ = positionIterations > 0 ? positionIterations : 1;
}

int PhysicsWorld::BodyCount() const {
    return world_->GetBodyCount();
}

std::uint64_t PhysicsWorld::PoseDigest(bool skipResting) const {
    auto bits = [](float f) { return static_cast<std::uint64_t>(BitCast<std::uint32_t>(f)); };
    // splitmix64's finaliser: one body's pose to 64 well-mixed bits.
    auto mix = [](std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    std::uint64_t sum = 0;
    for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        if (skipResting && !b->IsEnabled() && b->GetType() == b2_staticBody) continue;
        const b2Vec2 p = b->GetPosition();
        sum += mix(mix((bits(p.x) << 32 | bits(p.y)) + 0x9e3779b97f4a7c15ULL) ^ bits(b->GetAngle()));
    }
    return sum;
}

int PhysicsWorld::JointCount() const {
    return world_->GetJointCount();
}

bool PhysicsWorld::IsTouching(const Collider2D& a, const Collider2D& b) const {
    for (const Pair& p : pairs_)
        if ((p.a == &a && p.b == &b) || (p.a == &b && p.b == &a)) return true;
    return false;
}

// ---- registration ----

PhysicsWorld* PhysicsWorld::Find(Component& c) {
    return c.Object().GetEngine().GetSystem<PhysicsWorld>();
}

void PhysicsWorld::Add(RigidBody2D& rb) {
    rb.world_ = this;
    rb.worldIndex_ = static_cast<int>(bodies_.size());
    bodies_.push_back(&rb);
    if (rb.type_ != BodyType::Static) moving_.push_back(&rb);
    rb.WatchPlacement(true);
    Queue(rb);
    ++topology_;
    QueueAllLive();
}

void PhysicsWorld::Queue(RigidBody2D& rb) {
    if (rb.queued_) return;
    rb.queued_ = true;
    bodyQueue_.push_back(&rb);
}

void PhysicsWorld::TypeChanged(RigidBody2D& rb) {
    auto it = std::find(moving_.begin(), moving_.end(), &rb);
    const bool moves = rb.type_ != BodyType::Static;
    if (moves && it == moving_.end()) moving_.push_back(&rb);
    if (!moves && it != moving_.end()) moving_.erase(it);
    Queue(rb);
}

void PhysicsWorld::Remove(RigidBody2D& rb) {
    for (auto* h : hinges_)
        if (h->connected_ == &rb) {
            DestroyJoint(*h);
            h->connected_ = nullptr;
        }
    DetachColliders(rb);
    if (rb.body_) world_->DestroyBody(rb.body_);
    rb.body_ = nullptr;
    rb.WatchPlacement(false);
    if (auto it = std::find(moving_.begin(), moving_.end(), &rb); it != moving_.end()) moving_.erase(it);
    if (rb.queued_) {
        rb.queued_ = false;
        bodyQueue_.erase(std::find(bodyQueue_.begin(), bodyQueue_.end(), &rb));
    }
    int i = rb.worldIndex_;
    bodies_[i] = bodies_.back();
    bodies_[i]->worldIndex_ = i;
    bodies_.pop_back();
    rb.world_ = nullptr;
    rb.worldIndex_ = -1;
    ++topology_;
    QueueAllLive();
}

void PhysicsWorld::Add(Collider2D& c) {
    c.world_ = this;
    c.worldIndex_ = static_cast<int>(colliders_.size());
    c.topology_ = 0;
    colliders_.push_back(&c);
    c.WatchPlacement(true);
    if (c.IsActiveAndEnabled()) AddLive(c);
}

void PhysicsWorld::AddLive(Collider2D& c) {
    if (c.liveIndex_ >= 0) return;
    c.liveIndex_ = static_cast<int>(live_.size());
    live_.push_back(&c);
    Queue(c);
}

void PhysicsWorld::Queue(Collider2D& c) {
    if (c.queued_ || c.liveIndex_ < 0) return;
    c.queued_ = true;
    queue_.push_back(&c);
}

void PhysicsWorld::QueueAllLive() {
    for (Collider2D* c : live_)
        Queue(*c);
}

void PhysicsWorld::RemoveLive(Collider2D& c) {
    const int i = c.liveIndex_;
    if (i < 0) return;
    live_[i] = live_.back();
    live_[i]->liveIndex_ = i;
    live_.pop_back();
    c.liveIndex_ = -1;
}

void PhysicsWorld::ColliderEnabled(Collider2D& c) {
    // Rigid bodies may have come or gone while it was off.
    c.topology_ = 0;
    AddLive(c);
}

void PhysicsWorld::Remove(Collider2D& c) {
    DestroyFixtures(c);
    DestroyOwnBody(c);
    RemoveLive(c);
    c.WatchPlacement(false);
    if (c.queued_) {
        c.queued_ = false;
        queue_.erase(std::find(queue_.begin(), queue_.end(), &c));
    }
    c.attached_ = nullptr;
    Forget(c);
    int i = c.worldIndex_;
    colliders_[i] = colliders_.back();
    colliders_[i]->worldIndex_ = i;
    colliders_.pop_back();
    c.world_ = nullptr;
    c.worldIndex_ = -1;
}

void PhysicsWorld::Add(HingeJoint2D& h) {
    h.world_ = this;
    h.worldIndex_ = static_cast<int>(hinges_.size());
    hinges_.push_back(&h);
    if (h.IsActiveAndEnabled()) HingeEnabled(h);
}

void PhysicsWorld::HingeEnabled(HingeJoint2D& h) {
    if (h.liveIndex_ >= 0) return;
    h.liveIndex_ = static_cast<int>(liveHinges_.size());
    liveHinges_.push_back(&h);
    hingeOrderStale_ = true;
}

void PhysicsWorld::HingeDisabled(HingeJoint2D& h) {
    HingeChanged(h);
    const int i = h.liveIndex_;
    if (i < 0) return;
    liveHinges_[i] = liveHinges_.back();
    liveHinges_[i]->liveIndex_ = i;
    liveHinges_.pop_back();
    h.liveIndex_ = -1;
    hingeOrderStale_ = true;
}

void PhysicsWorld::Remove(HingeJoint2D& h) {
    HingeDisabled(h);
    DestroyJoint(h);
    int i = h.worldIndex_;
    hinges_[i] = hinges_.back();
    hinges_[i]->worldIndex_ = i;
    hinges_.pop_back();
    hingeOrderStale_ = true;
    h.world_ = nullptr;
    h.worldIndex_ = -1;
}

void PhysicsWorld::BodyDisabled(RigidBody2D& rb) {
    if (rb.body_ && rb.body_->IsEnabled()) rb.body_->SetEnabled(false);
    Queue(rb);
}

void PhysicsWorld::ColliderDisabled(Collider2D& c) {
    DestroyFixtures(c);
    DestroyOwnBody(c);
    RemoveLive(c);
}

// A collider without a rigid body stands on a static body of its own, which goes with its
// fixtures: pooled road pieces come and go all run long, and the world keeps only what is live.
void PhysicsWorld::DestroyOwnBody(Collider2D& c) {
    if (!c.ownBody_) return;
    if (c.builtOn_ == c.ownBody_) c.builtOn_ = nullptr;
    world_->DestroyBody(c.ownBody_);
    c.ownBody_ = nullptr;
}

void PhysicsWorld::HingeChanged(HingeJoint2D& h) {
    DestroyJoint(h);
    h.dirty_ = true;
}

void PhysicsWorld::JointGone(HingeJoint2D& h) {
    h.joint_ = nullptr;
    h.dirty_ = true;
}

int PhysicsWorld::LayerOf(const Collider2D& c) const {
    return c.filterLayer_;
}

void PhysicsWorld::AdoptExisting() {
    adopted_ = true;
    Engine& e = engine_ ? *engine_ : Engine::Current();
    e.ForEachComponent([this](Component* c) {
        if (auto* rb = dynamic_cast<RigidBody2D*>(c)) {
            if (rb->awoken_ && !rb->world_) Add(*rb);
        } else if (auto* col = dynamic_cast<Collider2D*>(c)) {
            if (col->awoken_ && !col->world_) Add(*col);
        } else if (auto* h = dynamic_cast<HingeJoint2D*>(c)) {
            if (h->awoken_ && !h->world_) Add(*h);
        }
    });
}

// ---- bodies ----

void PhysicsWorld::CreateBody(RigidBody2D& rb) {
    SceneObject& o = rb.Object();
    Affine2D m = o.LocalToWorld();
    b2BodyDef def;
    def.type = ToB2(rb.type_);
    def.position = {m.tx, m.ty};
    def.angle = AngleOf(m);
    def.linearVelocity = ToB2(rb.velocity_);
    def.angularVelocity = rb.angularVelocity_ * kDeg2Rad;
    def.linearDamping = rb.linearDamping_;
    def.angularDamping = rb.angularDamping_;
    def.allowSleep = rb.sleepingAllowed_;
    def.fixedRotation = rb.freezeRotation_;
    def.gravityScale = rb.gravityScale_;
    def.enabled = rb.Live();
    rb.body_ = world_->CreateBody(&def);
    rb.stamp_ = o.MoveStamp();
    rb.massDirty_ = true;
    if (rb.pendingForce_.SqrLength() > 0) rb.body_->ApplyForceToCenter(ToB2(rb.pendingForce_), true);
    if (rb.pendingImpulse_.SqrLength() > 0)
        rb.body_->ApplyLinearImpulseToCenter(ToB2(rb.pendingImpulse_), true);
    rb.pendingForce_ = {};
    rb.pendingImpulse_ = {};
}

// A body that code turns where it stands (the car's heading follows its curve every frame) is
// turned by its angular velocity over the step instead of being re-placed: a re-placement makes Box2D
// re-sort the body in its broad phase and look for new pairs at the start of the step. Only where the
// step then ends exactly as after a re-placement: a free body (no joint, nothing solid that could push
// it, turning about its origin) integrates angle + dt * w untouched, and the rate is put back after
// the step. Otherwise (false) the body is re-placed.
bool PhysicsWorld::TurnOverStep(RigidBody2D& rb, float angle, float dt) {
    b2Body* b = rb.body_;
    if (rb.hasMoveRotation_ || b->GetType() != b2_dynamicBody || !b->IsAwake() || b->GetJointList() ||
        b->GetAngularDamping() != 0)
        return false;
    // Turning about the centre of mass moves the origin unless the two are one point exactly.
    const b2Vec2 centre = b->GetLocalCenter();
    if (centre.x != 0 || centre.y != 0) return false;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (!f->IsSensor()) return false;
    // A joint made this step would be anchored on the angle before the turn.
    for (const HingeJoint2D* h : liveHinges_)
        if (h->connected_ == &rb || (h->connected_ && !h->joint_)) return false;
    // So would fixtures made or dropped this step: Box2D sets the mass about the pose the body has
    // as it makes or drops each fixture. That is a collider that joins or leaves the body, is
    // switched off, reshaped, or moved on it by code (as SyncCollider will find).
    if (rb.massDirty_) return false;
    for (const Collider2D* c : queue_) {
        if (c->liveIndex_ < 0) continue;
        const bool moved = c->Object().MoveStamp() != c->stamp_;
        const RigidBody2D* on = moved || c->topology_ != topology_
                                    ? c->Object().GetComponentInParent<RigidBody2D>()
                                    : c->attached_;
        if (on != &rb && c->attached_ != &rb) continue;
        if (on != c->attached_ || !c->IsActiveAndEnabled() || !c->built_ || c->shapeDirty_) return false;
        if (moved && !NearlyEqual(PlacementOnBody(*c), c->builtXf_)) return false;
    }
    const float spin = b->GetAngularVelocity();
    const float to = angle + dt * spin; // where the step ends after a re-placement
    const float from = b->GetAngle();
    float w = 0;
    if (!(std::fabs(to - from) < 0.25f) || !ExactTurnRate(from, to, dt, w)) return false;
    rb.savedAngular_ = spin;
    rb.restoreAngular_ = true;
    b->SetAngularVelocity(w);
    return true;
}

void PhysicsWorld::SyncBody(RigidBody2D& rb, float dt) {
    rb.wroteBack_ = false;
    if (!rb.body_) CreateBody(rb);
    b2Body* b = rb.body_;
    bool live = rb.Live();
    if (b->IsEnabled() != live) b->SetEnabled(live);
    if (!live) {
        rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
        return;
    }
    SceneObject& o = rb.Object();
    unsigned s = o.MoveStamp();
    if (s != rb.stamp_) {
        Affine2D m = o.LocalToWorld();
        // A body already in place is left alone: Box2D re-sorts its broad phase on every
        // re-placement. The angle taken from the scene is within half a turn, which keeps it precise.
        float angle = AngleOf(m);
        b2Vec2 p = b->GetPosition();
        bool same = std::fabs(p.x - m.tx) < 1e-6f && std::fabs(p.y - m.ty) < 1e-6f &&
                    std::fabs(std::remainder(angle - b->GetAngle(), 2 * kPi)) < 1e-7f;
        const bool inPlace = p.x == m.tx && p.y == m.ty;
        if (!same && Finite(m) && !(inPlace && TurnOverStep(rb, angle, dt))) {
            b->SetTransform({m.tx, m.ty}, angle);
            ++lastSync_.replaced;
        }
        rb.stamp_ = s;
    }
    if (rb.hasMovePosition_) {
        rb.savedVelocity_ = FromB2(b->GetLinearVelocity());
        b->SetLinearVelocity(ToB2((rb.movePosition_ - FromB2(b->GetPosition())) / dt));
        rb.restoreLinear_ = true;
        rb.hasMovePosition_ = false;
    }
    if (rb.hasMoveRotation_) {
        rb.savedAngular_ = b->GetAngularVelocity();
        float delta = math::DeltaAngle(b->GetAngle() * kRad2Deg, rb.moveRotation_);
        b->SetAngularVelocity(delta * kDeg2Rad / dt);
        rb.restoreAngular_ = true;
        rb.hasMoveRotation_ = false;
    }
}

void PhysicsWorld::ApplyMass(RigidBody2D& rb) {
    rb.massDirty_ = false;
    b2Body* b = rb.body_;
    if (!b || b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();
    if (rb.mass_ <= 0) return;
    b2MassData md;
    b->GetMassData(&md);
    // Scaling the inertia with the mass keeps the shape's distribution.
    float ratio = md.mass > 0 ? rb.mass_ / md.mass : 1.0f;
    md.I *= ratio;
    md.mass = rb.mass_;
    b->SetMassData(&md);
}

void PhysicsWorld::DetachColliders(RigidBody2D& rb) {
    for (auto* c : colliders_)
        if (c->attached_ == &rb) {
            DestroyFixtures(*c);
            c->attached_ = nullptr;
            c->topology_ = 0;
        }
}

// ---- colliders ----

void PhysicsWorld::DestroyFixtures(Collider2D& c) {
    // Box2D reports the end of every touch these fixtures had (EndTouch).
    for (int i = 0; i < c.fixtureCount_; ++i)
        c.builtOn_->DestroyFixture(c.fixtures_[i]);
    c.fixtureCount_ = 0;
    c.built_ = false;
    if (c.attached_) c.attached_->massDirty_ = true;
}

void PhysicsWorld::CreateFixture(Collider2D& c, const b2Shape& shape) {
    if (c.fixtureCount_ >= Collider2D::kMaxFixtures || !c.builtOn_) return;
    b2FixtureDef def;
    def.shape = &shape;
    def.density = c.density_;
    def.isSensor = c.isTrigger_;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    c.fixtures_[c.fixtureCount_++] = c.builtOn_->CreateFixture(&def);
}

void PhysicsWorld::Rebuild(Collider2D& c, b2Body* body, const Affine2D& xf) {
    // A reshaped collider (resized, rescaled) keeps the contacts its new shape still has: they are
    // held until the step has tested the new fixtures, so they are not reported as new entries.
    rebuilding_ = &c;
    DestroyFixtures(c);
    rebuilding_ = nullptr;
    c.builtOn_ = body;
    c.buildXf_ = xf;
    c.filterLayer_ = c.Object().Layer();
    c.BuildShapes();
    c.builtXf_ = xf;
    c.built_ = true;
    c.shapeDirty_ = false;
    if (c.attached_) c.attached_->massDirty_ = true;
}

bool PhysicsWorld::SyncCollider(Collider2D& c) {
    if (!c.IsActiveAndEnabled()) {
        if (c.built_) DestroyFixtures(c);
        DestroyOwnBody(c);
        return true;
    }
    SceneObject& o = c.Object();
    unsigned s = o.MoveStamp();
    bool moved = s != c.stamp_;
    if (moved || c.topology_ != topology_) {
        RigidBody2D* rb = o.GetComponentInParent<RigidBody2D>();
        if (rb != c.attached_) {
            DestroyFixtures(c);
            c.attached_ = rb;
        }
        c.topology_ = topology_;
    }
    b2Body* body = nullptr;
    if (c.attached_) {
        // A rigid body not yet awake (still in a batch) is waited for.
        if (c.attached_->world_ != this || !c.attached_->body_) return false;
        DestroyOwnBody(c);
        body = c.attached_->body_;
    } else {
        if (!c.ownBody_) {
            Affine2D m = o.LocalToWorld();
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = {m.tx, m.ty};
            def.angle = AngleOf(m);
            c.ownBody_ = world_->CreateBody(&def);
        } else if (moved) {
            Affine2D m = o.LocalToWorld();
            if (Finite(m)) {
                c.ownBody_->SetTransform({m.tx, m.ty}, AngleOf(m));
                ++lastSync_.replaced;
            }
        }
        body = c.ownBody_;
    }
    if (moved || !c.built_ || c.shapeDirty_ || c.builtOn_ != body) {
        Affine2D xf = PlacementOnBody(c);
        if (!c.built_ || c.shapeDirty_ || c.builtOn_ != body || !NearlyEqual(xf, c.builtXf_))
            Rebuild(c, body, xf);
        c.stamp_ = s;
    }
    if (c.filterLayer_ != o.Layer()) {
        // Re-filtering drops contacts the new layer may not have and finds the ones it may.
        c.filterLayer_ = o.Layer();
        Refilter(c);
    }
    return true;
}

void PhysicsWorld::Refilter(Collider2D& c) {
    if (!c.fixtureCount_) return;
    for (int i = 0; i < c.fixtureCount_; ++i)
        c.fixtures_[i]->Refilter();
    // Re-placing a body where it is makes Box2D look for the new pairs at the start of the coming
    // step instead of the end of it, so the change is felt in that step. A static body re-placed
    // where it is does nothing else, so the ground (which has no fixtures to go over) stands in for
    // it, once a step however many pieces changed layer; a moving body may have outrun its place in
    // the broad phase, and re-placing it re-sorts it there, so it is re-placed itself.
    if (c.builtOn_->GetType() == b2_staticBody)
        lookForPairs_ = true;
    else {
        c.builtOn_->SetTransform(c.builtOn_->GetPosition(), c.builtOn_->GetAngle());
        ++lastSync_.replaced;
    }
}

// ---- joints ----

void PhysicsWorld::DestroyJoint(HingeJoint2D& h) {
    if (h.joint_) world_->DestroyJoint(h.joint_);
    h.joint_ = nullptr;
}

void PhysicsWorld::SyncHinge(HingeJoint2D& h) {
    RigidBody2D* other = h.connected_;
    bool want = h.IsActiveAndEnabled() && other && other->world_ == this && other->body_ && other->Live();
    SceneObject& o = h.Object();
    unsigned s = o.MoveStamp();
    if (h.joint_) {
        bool pinMoved = h.onGround_ && s != h.stamp_;
        if (want && !h.dirty_ && !pinMoved && h.topology_ == topology_) return;
        if (want && pinMoved && !h.dirty_) {
            h.connectedAnchor_ = FromB2(static_cast<b2RevoluteJoint*>(h.joint_)->GetLocalAnchorB());
            h.keepAnchor_ = true;
        }
        DestroyJoint(h);
    }
    if (!want) return;
    // A pin on a static body hangs from the ground instead: Box2D keeps a jointed pair from touching,
    // and the body held must still meet the other colliders of the static body (walls, triggers).
    RigidBody2D* own = o.GetComponentInParent<RigidBody2D>();
    b2Body* a = (own && own != other && own->world_ == this && own->body_ && own->type_ != BodyType::Static)
                    ? own->body_
                    : ground_;
    b2Body* b = other->body_;
    b2RevoluteJointDef def;
    def.Initialize(a, b, ToB2(o.TransformPoint(h.anchor_)));
    if (!h.autoConfigure_ || h.keepAnchor_) def.localAnchorB = ToB2(h.connectedAnchor_);
    def.collideConnected = h.enableCollision_;
    def.enableLimit = h.useLimits_;
    def.lowerAngle = h.lowerDeg_ * kDeg2Rad;
    def.upperAngle = h.upperDeg_ * kDeg2Rad;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&h);
    h.joint_ = world_->CreateJoint(&def);
    if (h.autoConfigure_) h.connectedAnchor_ = FromB2(def.localAnchorB);
    h.onGround_ = a == ground_;
    h.keepAnchor_ = false;
    h.dirty_ = false;
    h.stamp_ = s;
    h.topology_ = topology_;
}

// ---- contacts ----

void PhysicsWorld::BeginTouch(b2Fixture* fa, b2Fixture* fb) {
    if (!fa->IsSensor() && !fb->IsSensor()) return;
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b || a == b) return;
    for (Pair& p : pairs_)
        if ((p.a == a && p.b == b) || (p.a == b && p.b == a)) {
            ++p.count;
            return;
        }
    // Box2D's fixture order is deterministic, so the delivery order is too.
    pairs_.push_back({a, b, 1});
    events_.push_back({a, b});
}

void PhysicsWorld::EndTouch(b2Fixture* fa, b2Fixture* fb) {
    if (!fa->IsSensor() && !fb->IsSensor()) return;
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        Pair& p = pairs_[i];
        if ((p.a == a && p.b == b) || (p.a == b && p.b == a)) {
            if (--p.count > 0) return;
            if (rebuilding_ && (p.a == rebuilding_ || p.b == rebuilding_)) {
                p.count = 0;
                held_ = true;
                return;
            }
            pairs_[i] = pairs_.back();
            pairs_.pop_back();
            return;
        }
    }
}

void PhysicsWorld::Forget(Collider2D& c) {
    for (std::size_t i = 0; i < pairs_.size();) {
        if (pairs_[i].a == &c || pairs_[i].b == &c) {
            pairs_[i] = pairs_.back();
            pairs_.pop_back();
        } else {
            ++i;
        }
    }
    for (auto& e : events_)
        if (e.a == &c || e.b == &c) e.a = e.b = nullptr;
}

void PhysicsWorld::Send(SceneObject& to, Collider2D& other) {
    if (to.IsDestroyed() || !to.ActiveInHierarchy()) return;
    // A handler may add or remove components; only those present now are told.
    scratch_.clear();
    for (auto& up : to.Components())
        scratch_.push_back(up.get());
    for (std::size_t i = 0; i < scratch_.size(); ++i) {
        if (other.IsDestroyed() || to.IsDestroyed()) return;
        Component* c = scratch_[i];
        if (!c->IsDestroyed() && c->IsActiveAndEnabled()) c->OnTriggerEnter2D(other);
    }
}

void PhysicsWorld::Deliver() {
    for (std::size_t i = 0; i < events_.size(); ++i) {
        Collider2D* a = events_[i].a;
        Collider2D* b = events_[i].b;
        if (!a || !b || !a->IsActiveAndEnabled() || !b->IsActiveAndEnabled()) continue;
        Send(a->Object(), *b);
        // The first side may have destroyed either collider; a disabled one still hears of it.
        a = events_[i].a;
        b = events_[i].b;
        if (!a || !b) continue;
        Send(b->Object(), *a);
    }
    events_.clear();
}

// ---- the step ----

void PhysicsWorld::WriteBack() {
    for (auto* rb : bodyQueue_) {
        b2Body* b = rb->body_;
        if (!b || !b->IsEnabled()) continue;
        if (rb->restoreLinear_) b->SetLinearVelocity(ToB2(rb->savedVelocity_));
        if (rb->restoreAngular_) b->SetAngularVelocity(rb->savedAngular_);
        rb->restoreLinear_ = rb->restoreAngular_ = false;
        if (b->GetType() == b2_staticBody || !b->IsAwake()) continue;
        SceneObject& o = rb->Object();
        b2Vec2 p = b->GetPosition();
        float deg = b->GetAngle() * kRad2Deg;
        if (!o.Parent())
            o.SetLocalPose(Vec3{p.x, p.y, o.LocalPosition().z}, deg);
        else
            o.SetPose(Vec3{p.x, p.y, o.Position().z}, deg);
        rb->stamp_ = o.MoveStamp();
        rb->wroteBack_ = true;
    }
    // Colliders riding on a written-back body moved with it, not by code (the move queued them).
    for (auto* c : queue_)
        if (c->attached_ && c->attached_->wroteBack_ && c->built_) c->stamp_ = c->Object().MoveStamp();
}

void PhysicsWorld::FixedStep(float dt) {
    if (!adopted_) AdoptExisting();
    if (dt <= 0) return;
    lastSync_ = {};
    if (layersVersion_ != PhysicsLayers::Version()) {
        layersVersion_ = PhysicsLayers::Version();
        for (auto* c : colliders_)
            Refilter(*c);
    }
    // In the order of the list of all bodies, as when every one of them was looked at: Box2D keeps
    // its bodies in the order they were made, and steps them in that order.
    for (RigidBody2D* rb : moving_)
        Queue(*rb);
    std::sort(bodyQueue_.begin(), bodyQueue_.end(),
              [](const RigidBody2D* a, const RigidBody2D* b) { return a->worldIndex_ < b->worldIndex_; });
    lastSync_.bodies = static_cast<int>(bodyQueue_.size());
    for (RigidBody2D* rb : bodyQueue_)
        SyncBody(*rb, dt);
    // In the order of the list of enabled ones, as when every one of them was looked at: Box2D
    // reports new contacts in the order their fixtures were made.
    std::sort(queue_.begin(), queue_.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->liveIndex_ < b->liveIndex_; });
    lastSync_.colliders = static_cast<int>(queue_.size());
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        Collider2D* c = queue_[i];
        c->queued_ = false;
        if (c->liveIndex_ >= 0 && !SyncCollider(*c)) waiting_.push_back(c);
    }
    queue_.clear();
    for (Collider2D* c : waiting_)
        Queue(*c);
    waiting_.clear();
    // Only a dynamic body has a mass to set, and every one of them is in the list.
    for (RigidBody2D* rb : bodyQueue_)
        if (rb->massDirty_) ApplyMass(*rb);
    if (hingeOrderStale_) {
        // Joints are made in the order of the list of all hinges.
        hingeOrderStale_ = false;
        std::sort(liveHinges_.begin(), liveHinges_.end(), [](const HingeJoint2D* a, const HingeJoint2D* b) {
            return a->worldIndex_ < b->worldIndex_;
        });
        for (std::size_t i = 0; i < liveHinges_.size(); ++i)
            liveHinges_[i]->liveIndex_ = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < liveHinges_.size(); ++i) {
        // A pin that holds nothing and had nothing to let go of has nothing to do.
        HingeJoint2D* h = liveHinges_[i];
        if (h->connected_ || h->joint_) SyncHinge(*h);
    }
    if (lookForPairs_) {
        lookForPairs_ = false;
        ground_->SetTransform(ground_->GetPosition(), ground_->GetAngle());
    }
    world_->Step(dt, velocityIterations_, positionIterations_);
    if (held_) {
        // Held pairs the rebuilt shapes no longer touch have ended.
        held_ = false;
        for (std::size_t i = 0; i < pairs_.size();) {
            if (pairs_[i].count == 0) {
                pairs_[i] = pairs_.back();
                pairs_.pop_back();
            } else {
                ++i;
            }
        }
    }
    WriteBack();
    // What the reports' handlers move is brought up to date at the next step.
    for (RigidBody2D* rb : bodyQueue_)
        rb->queued_ = false;
    bodyQueue_.clear();
    Deliver();
}

} // namespace td
