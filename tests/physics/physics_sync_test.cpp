// How the world brings Box2D up to date with the scene: what code moves or turns ends each step
// exactly where Box2D's own re-placement would have put it, checked against a bare Box2D world
// stepped alongside.
#include "PhysicsFixture.h"
#include "engine/physics/HingeJoint2D.h"
#include <box2d/box2d.h>
#include <cstring>
#include <string>
#include <vector>

using namespace td;
using namespace td::test;

namespace {

using SyncTest = PhysicsFixture;

std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

b2Body* FirstDynamic(b2World& w) {
    for (b2Body* b = w.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) return b;
    return nullptr;
}

// A bare Box2D copy of a body: same pose, velocities and fixtures, made in the same order.
b2Body* Copy(b2World& into, const b2Body& from) {
    b2BodyDef def;
    def.type = from.GetType();
    def.position = from.GetPosition();
    def.angle = from.GetAngle();
    def.linearVelocity = from.GetLinearVelocity();
    def.angularVelocity = from.GetAngularVelocity();
    def.gravityScale = from.GetGravityScale();
    def.allowSleep = from.IsSleepingAllowed();
    b2Body* b = into.CreateBody(&def);
    std::vector<const b2Fixture*> fixtures;
    for (const b2Fixture* f = from.GetFixtureList(); f; f = f->GetNext())
        fixtures.push_back(f);
    // Box2D lists fixtures newest first.
    for (auto it = fixtures.rbegin(); it != fixtures.rend(); ++it) {
        b2FixtureDef fd;
        fd.shape = (*it)->GetShape();
        fd.density = (*it)->GetDensity();
        fd.isSensor = (*it)->IsSensor();
        b->CreateFixture(&fd);
    }
    return b;
}

// The angle the world reads off an object that is not mirrored.
float SceneAngle(const SceneObject& o) {
    const Affine2D m = o.LocalToWorld();
    return std::atan2(m.b, m.a);
}

TEST_F(SyncTest, ATurnByCodeEndsTheStepExactlyAsBoxTwoDsReplacementWould) {
    // A car turned by code every step while it runs free, while a pin holds it (caught in a step it
    // turns, and let go in another) and spinning free after the pin lets go; the turns cross zero,
    // where some headings are reached by no turn rate, and the half turn. The game's car (made
    // unturned) turns about its origin; a longer capsule's centre of mass lies a rounding off it, as
    // does that of a car made turned, and a damped body loses some of any turn rate.
    struct Case {
        Vec2 size;
        float madeAt; // degrees
        float angularDamping;
    };
    const Case cases[] = {
        {{0.5f, 1.0f}, 0, 0}, {{0.5f, 1.2f}, 0, 0}, {{0.5f, 1.0f}, 10, 0}, {{0.5f, 1.0f}, 0, 0.7f}};
    const float turns[] = {3,   3, -12,   -0.5f, -0.05f, 0.07f, 1.5f, 2,
                           178, 4, -2.5f, 0.3f,  -1.79f, 1.69f, 0.1f};
    constexpr int kCatch = 40, kRelease = 80, kSteps = 160;
    const float dt = 0.02f;
    for (const Case& k : cases) {
        SceneObject* pin = engine.CreateObject("pin");
        pin->SetPosition(Vec2{0.5f, 0.25f});
        auto* hinge = pin->AddComponent<HingeJoint2D>();
        SceneObject* car = engine.CreateObject("car");
        car->SetPosition(Vec2{3, 0});
        car->SetRotation(k.madeAt);
        auto* rb = car->AddComponent<RigidBody2D>();
        rb->SetGravityScale(0);
        rb->SetSleepingAllowed(false);
        rb->SetAngularDamping(k.angularDamping);
        car->AddComponent<CapsuleCollider2D>(k.size, CapsuleCollider2D::Direction::Vertical, true);
        rb->SetVelocity({0.5f, 4});
        world.FixedStep(dt);

        b2World ref(b2Vec2{0, 0});
        b2BodyDef groundDef;
        b2Body* refGround = ref.CreateBody(&groundDef);
        b2Body* mine = FirstDynamic(world.Native());
        ASSERT_NE(mine, nullptr);
        b2Body* theirs = Copy(ref, *mine);
        theirs->SetAngularDamping(k.angularDamping);
        b2Joint* refJoint = nullptr;
        const std::string name = "size " + std::to_string(k.size.y) + ", made at " +
                                 std::to_string(k.madeAt) + ", damping " + std::to_string(k.angularDamping);

        for (int i = 0; i < kSteps; ++i) {
            car->SetRotation(car->Rotation() + turns[i % std::size(turns)]);
            const float heading = SceneAngle(*car);
            if (i == kCatch) hinge->SetConnectedBody(rb);
            if (i == kRelease) hinge->SetConnectedBody(nullptr);
            world.FixedStep(dt);

            theirs->SetTransform(theirs->GetPosition(), heading);
            if (i == kCatch) {
                b2RevoluteJointDef jd;
                jd.Initialize(refGround, theirs, b2Vec2{0.5f, 0.25f});
                refJoint = ref.CreateJoint(&jd);
            }
            if (i == kRelease) ref.DestroyJoint(refJoint);
            ref.Step(dt, world.VelocityIterations(), world.PositionIterations());

            ASSERT_EQ(Bits(mine->GetAngle()), Bits(theirs->GetAngle())) << name << ", step " << i;
            ASSERT_EQ(Bits(mine->GetPosition().x), Bits(theirs->GetPosition().x)) << name << ", step " << i;
            ASSERT_EQ(Bits(mine->GetPosition().y), Bits(theirs->GetPosition().y)) << name << ", step " << i;
            ASSERT_EQ(Bits(mine->GetAngularVelocity()), Bits(theirs->GetAngularVelocity()))
                << name << ", step " << i;
            ASSERT_EQ(Bits(mine->GetLinearVelocity().x), Bits(theirs->GetLinearVelocity().x))
                << name << ", step " << i;
            ASSERT_EQ(Bits(mine->GetLinearVelocity().y), Bits(theirs->GetLinearVelocity().y))
                << name << ", step " << i;
        }
        EXPECT_NE(mine->GetAngularVelocity(), 0.0f) << name << ": the pin left the car spinning";
        engine.DestroyImmediate(car);
        engine.DestroyImmediate(pin);
    }
}

TEST_F(SyncTest, ACarReshapedInTheStepItTurnsEndsItExactlyAsAfterAReplacement) {
    // Box2D sets a body's mass about the pose it has as fixtures come and go: the car's capsule
    // moves off its centre, or a collider on a child of the car is moved on it, in a step the car
    // is turned by code.
    for (bool child : {false, true}) {
        SceneObject* car = engine.CreateObject("car");
        car->SetPosition(Vec2{3, 0});
        auto* rb = car->AddComponent<RigidBody2D>();
        rb->SetGravityScale(0);
        rb->SetSleepingAllowed(false);
        auto* capsule = car->AddComponent<CapsuleCollider2D>(Vec2{0.5f, 1.0f},
                                                             CapsuleCollider2D::Direction::Vertical, true);
        SceneObject* nose = engine.CreateObject("nose", car);
        auto* bumper = nose->AddComponent<BoxCollider2D>(Vec2{0.5f, 0.5f}, true);
        rb->SetVelocity({0.5f, 4});
        rb->SetAngularVelocity(20);
        const float dt = 0.02f;
        world.FixedStep(dt);
        b2World ref(b2Vec2{0, 0});
        b2Body* mine = FirstDynamic(world.Native());
        ASSERT_NE(mine, nullptr);
        b2Body* theirs = Copy(ref, *mine);
        Collider2D* changed = child ? static_cast<Collider2D*>(bumper) : capsule;
        auto ofChanged = [&](const b2Fixture* f) {
            return const_cast<b2Fixture*>(f)->GetUserData().pointer ==
                   reinterpret_cast<std::uintptr_t>(changed);
        };
        for (int i = 0; i < 12; ++i) {
            car->SetRotation(car->Rotation() + 2.5f);
            const float heading = SceneAngle(*car);
            const bool reshaped = i == 5;
            // Box2D lists fixtures newest first; the copy holds them in the same order.
            std::vector<b2Fixture*> gone;
            for (b2Fixture *f = mine->GetFixtureList(), *g = theirs->GetFixtureList(); f;
                 f = f->GetNext(), g = g->GetNext())
                if (ofChanged(f)) gone.insert(gone.begin(), g);
            if (reshaped) {
                if (child)
                    nose->SetLocalPosition({0.1f, 0.6f, 0});
                else
                    capsule->SetOffset({0.1f, 0.05f});
            }
            world.FixedStep(dt);

            theirs->SetTransform(theirs->GetPosition(), heading);
            if (reshaped) {
                for (b2Fixture* g : gone)
                    theirs->DestroyFixture(g);
                std::vector<const b2Fixture*> made;
                for (const b2Fixture* f = mine->GetFixtureList(); f; f = f->GetNext())
                    if (ofChanged(f)) made.insert(made.begin(), f);
                for (const b2Fixture* f : made) {
                    b2FixtureDef fd;
                    fd.shape = f->GetShape();
                    fd.density = f->GetDensity();
                    fd.isSensor = f->IsSensor();
                    theirs->CreateFixture(&fd);
                }
                theirs->ResetMassData();
                ASSERT_NE(theirs->GetLocalCenter().x, 0.0f)
                    << "the centre of mass moved off the car's origin";
            }
            ref.Step(dt, world.VelocityIterations(), world.PositionIterations());
            const std::string at =
                std::string(child ? "child moved" : "reshaped") + ", step " + std::to_string(i);
            ASSERT_EQ(Bits(mine->GetAngle()), Bits(theirs->GetAngle())) << at;
            ASSERT_EQ(Bits(mine->GetPosition().x), Bits(theirs->GetPosition().x)) << at;
            ASSERT_EQ(Bits(mine->GetPosition().y), Bits(theirs->GetPosition().y)) << at;
            ASSERT_EQ(Bits(mine->GetLinearVelocity().x), Bits(theirs->GetLinearVelocity().x)) << at;
            ASSERT_EQ(Bits(mine->GetLinearVelocity().y), Bits(theirs->GetLinearVelocity().y)) << at;
            ASSERT_EQ(Bits(mine->GetAngularVelocity()), Bits(theirs->GetAngularVelocity())) << at;
        }
        engine.DestroyImmediate(car);
    }
}

TEST_F(SyncTest, AStaticColliderSwitchedToAMeetingLayerReportsAtTheNextStep) {
    // A car standing still in a wall of a left-behind piece; the piece comes back into play. The
    // wall stands on a body of its own or on the piece's body among other walls.
    using L = GameLayers;
    for (bool pieceBody : {false, true}) {
        SceneObject* piece = engine.CreateObject("piece");
        if (pieceBody) {
            piece->AddComponent<RigidBody2D>(BodyType::Static);
            for (int i = 0; i < 8; ++i)
                Wall("other", {10.0f + static_cast<float>(i), 0}, {0.4f, 0.4f}, L::kRoad, piece);
        }
        SceneObject* wall = Wall("wall", {0, 0}, {3, 0.4f}, L::kDeactiveRoad, piece);
        SceneObject* car = Car("car", {0, 0});
        Step(3);
        EXPECT_EQ(Hits(car), 0);
        wall->SetLayer(L::kRoad);
        Step();
        EXPECT_EQ(Hits(car), 1) << (pieceBody ? "on the piece's body" : "on its own body");
        EXPECT_EQ(Hits(wall), 1);
        engine.DestroyImmediate(piece);
        engine.DestroyImmediate(car);
    }
}

TEST_F(SyncTest, OnlyWhatCodeMovedIsBroughtUpToDate) {
    // A track of static pieces, each a body with walls on it, under one root, and a car running
    // through it. Still pieces cost nothing; a moved piece (or a moved root) is re-placed once, a
    // piece switched off and on comes back, and the car is looked at every step.
    using L = GameLayers;
    SceneObject* track = engine.CreateObject("track");
    std::vector<SceneObject*> pieces;
    for (int i = 0; i < 6; ++i) {
        SceneObject* piece = engine.CreateObject("piece", track);
        piece->SetPosition(Vec2{0, 4.0f * static_cast<float>(i)});
        piece->AddComponent<RigidBody2D>(BodyType::Static);
        Wall("wall", {1.5f, 0}, {0.4f, 3.0f}, L::kRoad, piece);
        Wall("wall", {-1.5f, 0}, {0.4f, 3.0f}, L::kRoad, piece);
        pieces.push_back(piece);
    }
    SceneObject* car = Car("car", {0, 0});
    Body(car)->SetVelocity({0, 1});
    Step();
    Step();
    EXPECT_EQ(world.LastSync().bodies, 1) << "only the car";
    EXPECT_EQ(world.LastSync().colliders, 1) << "only the car's capsule, moved by its body";
    EXPECT_EQ(world.LastSync().replaced, 0);

    struct Case {
        const char* what;
        SceneObject* moved;
        int bodies;
        int colliders;
    };
    const Case cases[] = {{"one piece", pieces[2], 1 + 1, 1 + 2}, {"the whole track", track, 1 + 6, 1 + 12}};
    for (const Case& k : cases) {
        k.moved->SetPosition(k.moved->Position().xy() + Vec2{30, 0});
        Step();
        EXPECT_EQ(world.LastSync().bodies, k.bodies) << k.what;
        EXPECT_EQ(world.LastSync().colliders, k.colliders) << k.what;
        EXPECT_EQ(world.LastSync().replaced, k.bodies - 1) << k.what;
        Step();
        EXPECT_EQ(world.LastSync().bodies, 1) << k.what << ", still again";
        EXPECT_EQ(world.LastSync().replaced, 0) << k.what << ", still again";
    }
    // The moved pieces are where their objects are: the car runs into the first one's wall.
    SceneObject* first = pieces[0];
    car->SetPosition(first->Position().xy() + Vec2{1.5f, 0});
    Step();
    EXPECT_EQ(Hits(car), 1);
    // Switched off, the piece meets nothing; back on, it does again.
    first->SetActive(false);
    car->SetPosition(first->Position().xy() + Vec2{-1.5f, 0});
    Step();
    EXPECT_EQ(Hits(car), 1);
    first->SetActive(true);
    Step();
    EXPECT_EQ(Hits(car), 2);
    Body(first)->SetSimulated(false);
    car->SetPosition(first->Position().xy() + Vec2{1.5f, 0});
    Step();
    EXPECT_EQ(Hits(car), 2) << "a piece not simulated meets nothing";
    Body(first)->SetSimulated(true);
    Step();
    EXPECT_EQ(Hits(car), 3);
}

TEST_F(SyncTest, AStaticBodyMadeDynamicIsSteppedAndWrittenBack) {
    SceneObject* crate = engine.CreateObject("crate");
    auto* rb = crate->AddComponent<RigidBody2D>(BodyType::Static);
    rb->SetGravityScale(0);
    crate->AddComponent<BoxCollider2D>(Vec2{0.5f, 0.5f}, false);
    Step(2);
    EXPECT_EQ(world.LastSync().bodies, 0) << "made, it lies still";
    rb->SetType(BodyType::Dynamic);
    rb->SetVelocity({2, 0});
    Step(50);
    EXPECT_NEAR(crate->Position().x, 2.0f, 1e-3f);
    EXPECT_EQ(world.LastSync().bodies, 1);
    rb->SetType(BodyType::Static);
    Step(10);
    EXPECT_NEAR(crate->Position().x, 2.0f, 1e-3f) << "static again, it stays";
    EXPECT_EQ(world.LastSync().bodies, 0);
}

TEST_F(SyncTest, ACarTurnedByCodeIsReplacedOnlyWhileAPinHoldsIt) {
    SceneObject* pin = engine.CreateObject("pin");
    auto* hinge = pin->AddComponent<HingeJoint2D>();
    SceneObject* car = engine.CreateObject("car");
    car->SetPosition(Vec2{3, 0});
    auto* rb = car->AddComponent<RigidBody2D>();
    rb->SetGravityScale(0);
    rb->SetSleepingAllowed(false);
    car->AddComponent<CapsuleCollider2D>(Vec2{0.5f, 1.0f}, CapsuleCollider2D::Direction::Vertical, true);
    rb->SetVelocity({0, 4});
    Step();
    int replaced = 0;
    for (int i = 0; i < 20; ++i) {
        car->SetRotation(car->Rotation() + 2);
        Step();
        replaced += world.LastSync().replaced;
    }
    EXPECT_EQ(replaced, 0) << "running free";
    hinge->SetConnectedBody(rb);
    replaced = 0;
    for (int i = 0; i < 20; ++i) {
        car->SetRotation(car->Rotation() + 2);
        Step();
        replaced += world.LastSync().replaced;
    }
    EXPECT_EQ(replaced, 20) << "held: a turn rate would pull on the pin";
}

} // namespace
