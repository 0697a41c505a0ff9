/*
 * Checks how rigid bodies and scene objects keep each other's pose, how forces, gravity and
 * kinematic moves act, how a hinge holds a body, and how many bodies the world keeps. Each test
 * builds a scene from the fixture's helpers, changes it through components and then steps the
 * engine. Expected values are worked out from the fixed step of 0.02 seconds, so 50 steps make one
 * second. Several checks come before the next step on purpose, to show that a change acts at once.
 */
#include "PhysicsFixture.h"
#include "common/GameLayers.h"
#include "engine/physics/HingeJoint2D.h"
#include <cmath>

using namespace td;
using namespace td::test;

namespace {

using BodyTest = PhysicsFixture;
using L = GameLayers;

TEST_F(BodyTest, StepWritesPoseBackAndCodeMovesTeleport) {
    SceneObject* car = Car("car", {1, 2});
    car->SetLocalPosition({1, 2, 3});
    RigidBody2D* rb = Body(car);
    rb->SetVelocity({2, 0});
    rb->SetAngularVelocity(90);
    Step(50); // one second
    // From x = 1 at speed 2 for one second gives 3, and 90 degrees per second gives a quarter
    // turn.
    EXPECT_NEAR(car->Position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(car->Position().y, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(car->Position().z, 3.0f) << "depth is not the body's business";
    EXPECT_NEAR(car->Rotation(), 90.0f, 0.5f);
    car->SetPosition(Vec2{-4, 0});
    car->SetRotation(0);
    Step();
    // The step starts from the new place with the old velocities: x goes from -4 to -3.96, and the
    // angle from 0 to 1.8 degrees.
    EXPECT_NEAR(rb->Position().x, -4.0f + 2 * 0.02f, 1e-3f);
    EXPECT_NEAR(rb->Velocity().x, 2.0f, 1e-4f) << "a teleport keeps the velocity";
    EXPECT_NEAR(rb->Rotation(), 90.0f * 0.02f, 0.05f);
}

TEST_F(BodyTest, TriggerOnMovedParentFollowsIt) {
    // A static piece is moved by the track factory; its entry trigger goes with it, whether the
    // trigger stands on a body of its own or on the piece's static body.
    struct Case {
        float parentRotation;
        Vec3 parentScale;
        Vec2 expectedWorld;
        bool pieceBody;
    };
    // The trigger sits at (2, 0) in the piece, which moves to (10, 0). A quarter turn carries it
    // to (10, 2), mirroring in x to (8, 0), and a half turn at double scale to 10 - 4, so (6, 0).
    // The second three cases repeat the first three with a static body on the piece.
    const Case cases[] = {{90, {1, 1, 1}, {10, 2}, false}, {0, {-1, 1, 1}, {8, 0}, false},
                          {180, {2, 2, 1}, {6, 0}, false}, {90, {1, 1, 1}, {10, 2}, true},
                          {0, {-1, 1, 1}, {8, 0}, true},   {180, {2, 2, 1}, {6, 0}, true}};
    for (const Case& k : cases) {
        SceneObject* piece = engine.CreateObject("piece");
        if (k.pieceBody) piece->AddComponent<RigidBody2D>(BodyType::Static);
        Wall("entry", {2, 0}, {0.4f, 0.4f}, L::kRoad, piece);
        // The car waits where the trigger will end up. While the piece is still at the origin the
        // trigger is at (2, 0), clear of every expected place, so the first step must report
        // nothing.
        SceneObject* car = Car("car", k.expectedWorld);
        Step();
        EXPECT_EQ(Hits(car), 0);
        piece->SetPosition(Vec2{10, 0});
        piece->SetRotation(k.parentRotation);
        piece->SetLocalScale(k.parentScale);
        Step();
        EXPECT_EQ(Hits(car), 1) << "rotation " << k.parentRotation << " scale x " << k.parentScale.x
                                << (k.pieceBody ? " on the piece's body" : "");
        engine.DestroyImmediate(piece);
        engine.DestroyImmediate(car);
    }
}

TEST_F(BodyTest, ForceAndImpulseFollowTheMass) {
    SceneObject* o = Car("box", {0, 0});
    RigidBody2D* rb = Body(o);
    rb->SetMass(2);
    Step();
    EXPECT_FLOAT_EQ(rb->Mass(), 2.0f);
    rb->AddForce({10, 0}); // acts over one step
    Step();
    // Acceleration is 10 / 2 = 5, and one step of 0.02 seconds turns it into a speed of 0.1.
    EXPECT_NEAR(rb->Velocity().x, 10.0f / 2 * 0.02f, 1e-5f);
    Step();
    EXPECT_NEAR(rb->Velocity().x, 0.1f, 1e-5f) << "a force does not linger";
    rb->AddForce({0, 4}, ForceMode::Impulse);
    // Read without a step in between: an impulse changes the velocity at once, here by 4 / 2.
    EXPECT_NEAR(rb->Velocity().y, 2.0f, 1e-5f);
}

TEST_F(BodyTest, GravityActsByScale) {
    world.SetGravity({0, -10});
    // Keeps the gravity scale of 0 that Car sets, so world gravity must leave it where it is.
    SceneObject* held = Car("held", {0, 0});
    SceneObject* falling = Car("falling", {5, 0});
    Body(falling)->SetGravityScale(2);
    Step(50);
    EXPECT_FLOAT_EQ(held->Position().y, 0.0f);
    // Gravity of -10 at scale 2 for one second.
    EXPECT_NEAR(Body(falling)->Velocity().y, -20.0f, 1e-3f);
}

TEST_F(BodyTest, KinematicMovePositionArrivesInOneStepAndStops) {
    SceneObject* o = engine.CreateObject("mover");
    auto* rb = o->AddComponent<RigidBody2D>(BodyType::Kinematic);
    Step();
    rb->MovePosition({1, 0.5f});
    rb->MoveRotation(30);
    Step();
    EXPECT_NEAR(o->Position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(o->Position().y, 0.5f, 1e-4f);
    EXPECT_NEAR(o->Rotation(), 30.0f, 1e-3f);
    // If the speed used to reach the target stayed on the body, these steps would carry it past x
    // = 1.
    Step(5);
    EXPECT_NEAR(o->Position().x, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(rb->Velocity().x, 0.0f);
}

// Steers its car around the pin each step, as the car's control law does.
struct Orbit : Component {
    SceneObject* pin = nullptr;
    float speed = 5;
    void FixedUpdate() override {
        Vec2 d = Object().Position().xy() - pin->Position().xy();
        // The offset from the pin turned a quarter counterclockwise: a car 3 to the right of the
        // pin, d = (3, 0), gets t = (0, 1) and so a velocity of (0, 5).
        Vec2 t = Vec2{-d.y, d.x}.Normalized();
        GetComponent<RigidBody2D>()->SetVelocity(t * speed);
    }
};

TEST_F(BodyTest, HingeHoldsATangentiallyDrivenBodyOnItsCircle) {
    SceneObject* pin = engine.CreateObject("pin");
    pin->SetPosition(Vec2{1, 1});
    auto* hinge = pin->AddComponent<HingeJoint2D>();
    SceneObject* car = Car("car", {4, 1});
    car->AddComponent<Orbit>()->pin = pin;
    RigidBody2D* rb = Body(car);
    Step();
    hinge->SetConnectedBody(rb);
    hinge->SetConnectedBody(rb); // the car calls this every frame of the hold
    Step();
    EXPECT_EQ(world.JointCount(), 1);
    EXPECT_TRUE(hinge->IsJointActive());
    // The radius is the one the car had when it was connected.
    float radius = Vec2::Distance(car->Position().xy(), {1, 1});
    EXPECT_NEAR(hinge->ConnectedAnchor().Length(), radius, 1e-4f);
    float worst = 0, travelled = 0;
    float last = std::atan2(car->Position().y - 1, car->Position().x - 1);
    // 600 steps are 12 seconds, or 60 units at speed 5. The circle of radius 3 is about 19 units
    // round, so the car makes about three turns. Reconnecting the same body in every pass must
    // neither add a joint nor reset the radius.
    for (int i = 0; i < 600; ++i) {
        hinge->SetConnectedBody(rb);
        Step();
        Vec2 d = car->Position().xy() - Vec2{1, 1};
        worst = std::max(worst, std::fabs(d.Length() - radius));
        float a = std::atan2(d.y, d.x);
        // atan2 jumps between 180 and -180 degrees to the left of the pin, where a plain
        // subtraction would add nearly a full turn in one step.
        travelled += std::fabs(math::DeltaAngle(last * kRad2Deg, a * kRad2Deg));
        last = a;
    }
    EXPECT_LT(worst, 1e-4f);
    EXPECT_GT(travelled, 360.0f) << "the car went all the way round";
    EXPECT_EQ(world.JointCount(), 1);
    hinge->SetConnectedBody(nullptr);
    EXPECT_EQ(world.JointCount(), 0);
    // Orbit still steers along the tangent, and each straight stretch of 0.1 adds 0.01 to the
    // squared radius. After 200 steps 9 has become about 11, so the radius has grown from 3 to
    // about 3.3.
    Step(200);
    EXPECT_GT(Vec2::Distance(car->Position().xy(), {1, 1}), radius + 0.2f)
        << "let go, the car drifts outward";
}

TEST_F(BodyTest, HingeLetsGoWhenTheHeldBodyIsDestroyed) {
    SceneObject* pin = engine.CreateObject("pin");
    auto* hinge = pin->AddComponent<HingeJoint2D>();
    SceneObject* car = Car("car", {3, 0});
    hinge->SetConnectedBody(Body(car));
    Step();
    ASSERT_EQ(world.JointCount(), 1);
    engine.DestroyImmediate(car);
    // Checked before any step: destroying the body must clear the hinge's pointer and the joint at
    // once.
    EXPECT_EQ(hinge->ConnectedBody(), nullptr);
    EXPECT_EQ(world.JointCount(), 0);
    SceneObject* car2 = Car("car2", {2, 0});
    hinge->SetConnectedBody(Body(car2));
    pin->SetActive(false);
    Step();
    EXPECT_EQ(world.JointCount(), 0) << "an inactive pin holds nothing";
    // The hinge still remembers its body while switched off, so activation restores the joint
    // without another SetConnectedBody.
    pin->SetActive(true);
    Step();
    EXPECT_EQ(world.JointCount(), 1);
    EXPECT_NEAR(hinge->ConnectedAnchor().Length(), 2.0f, 1e-4f);
}

TEST_F(BodyTest, BodyHeldByAPinOnAStaticPieceStillMeetsThePiecesTriggers) {
    // A road piece: one static body under its pin and its walls.
    SceneObject* piece = engine.CreateObject("piece");
    piece->AddComponent<RigidBody2D>(BodyType::Static);
    SceneObject* pin = engine.CreateObject("pin", piece);
    auto* hinge = pin->AddComponent<HingeJoint2D>();
    SceneObject* wall = Wall("wall", {0, 2}, {0.4f, 0.4f}, L::kRoad, piece);
    SceneObject* car = Car("car", {2, 0});
    Body(car)->SetVelocity({0, 4});
    hinge->SetConnectedBody(Body(car));
    // The car circles at radius 2 from (2, 0) to the wall at (0, 2), about 3.14 units at speed 4,
    // which takes around 40 steps. The limit of 100 ends the loop if no hit ever comes.
    for (int i = 0; i < 100 && Hits(car) == 0; ++i) {
        hinge->SetConnectedBody(Body(car));
        Step();
    }
    EXPECT_EQ(world.JointCount(), 1);
    EXPECT_EQ(Hits(car), 1) << "the tethered car swung through the piece's wall";
    EXPECT_EQ(Hits(wall), 1);
}

TEST_F(BodyTest, PooledPiecesKeepTheBodyCountFlat) {
    // Colliders without a rigid body stand on bodies of their own, which go when they are switched
    // off; a piece with a static body keeps that one body for all its colliders.
    SceneObject* loose = engine.CreateObject("loose");
    SceneObject* piece = engine.CreateObject("piece");
    piece->AddComponent<RigidBody2D>(BodyType::Static);
    for (int i = 0; i < 6; ++i) {
        Wall("w", {static_cast<float>(i), 0}, {0.4f, 0.4f}, L::kRoad, loose);
        Wall("w", {static_cast<float>(i), 3}, {0.4f, 0.4f}, L::kRoad, piece);
    }
    Step();
    const int live = world.BodyCount();
    EXPECT_EQ(live, 1 + 6 + 1) << "the ground, six walls of their own, the piece";
    for (int cycle = 0; cycle < 20; ++cycle) {
        loose->SetActive(false);
        piece->SetActive(false);
        Step();
        EXPECT_EQ(world.BodyCount(), 1 + 1) << "the ground and the piece's switched-off body";
        loose->SetActive(true);
        piece->SetActive(true);
        // Moved after being switched on and before the step, so the bodies have to follow without
        // a second set being left behind.
        loose->SetPosition(Vec2{static_cast<float>(cycle), 0});
        Step();
        EXPECT_EQ(world.BodyCount(), live);
    }
}

TEST_F(BodyTest, ComponentsMadeBeforeTheWorldJoinIt) {
    Engine other;
    SceneObject* car = other.CreateObject("car");
    auto* rb = car->AddComponent<RigidBody2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity({1, 0});
    // Created after the car and its body, so it has to pick up what the engine already holds,
    // including the velocity set earlier. Being declared after the engine, it is also destroyed
    // before it.
    PhysicsWorld late(&other);
    for (int i = 0; i < 50; ++i)
        other.Tick(0.02f);
    EXPECT_NEAR(car->Position().x, 1.0f, 1e-3f);
}

} // namespace
