/*
 * Exercises a pin's colour fade, its joint and the rope stretched to it, on a bare engine with a
 * physics world instead of a whole track. The fixture wires pins and ropes by hand and steps 1/60
 * s a frame, so the tests weigh frame counts against fade and tween lengths. Each test ticks once
 * its objects are built and before it acts on them. A rope is first aimed with true, which starts
 * its extension, then with false to follow the pin, and hiding it ends both.
 */
#include "car/Rope.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/Helpers.h"
#include "track/Pin.h"
#include <gtest/gtest.h>

namespace {

struct PinRopeTest : ::testing::Test {
    td::Engine engine;
    // Takes the engine's address, so it is declared after the engine: members are destroyed in
    // reverse order, and the physics world goes while the engine still exists.
    td::PhysicsWorld physics{&engine};

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Tick(1.0f / 60.0f);
    }

    Pin* MakePin(td::Color c, td::Vec2 at = {}) {
        td::SceneObject* o = engine.CreateObject("Pin");
        o->SetPosition(at);
        // The joint and the picture are set by hand before the first tick. The picture is a child
        // object, so it can fade and bounce apart from the pin itself.
        Pin* pin = o->AddComponent<Pin>();
        pin->pinJoint = o->AddComponent<td::HingeJoint2D>();
        td::SceneObject* picture = engine.CreateObject("Picture", o);
        picture->AddComponent<td::SpriteRenderer>(nullptr, c);
        pin->picture = picture;
        return pin;
    }

    // A rope on a car object at `at`, with a shadow.
    Rope* MakeRope(td::Vec2 at) {
        td::SceneObject* car = engine.CreateObject("Car");
        car->SetPosition(at);
        // The rope hangs under the car object, so moving the parent moves the rope's start as
        // well.
        td::SceneObject* o = engine.CreateObject("Rope", car);
        auto* r = o->AddComponent<td::SpriteRenderer>();
        r->SetDrawMode(td::DrawMode::Sliced);
        r->SetSize({1, 0});
        Rope* rope = o->AddComponent<Rope>();
        rope->ropeShadow = engine.CreateObject("Shadow", o);
        rope->ropeShadow->AddComponent<td::SpriteRenderer>()->SetDrawMode(td::DrawMode::Sliced);
        return rope;
    }
};

TEST_F(PinRopeTest, DimmedPinKeepsItsHueAndBrightensToWhite) {
    Pin* pin = MakePin(td::Color{1, 0, 0, 1});
    // 20 frames are 0.33 s, well past the fade.
    Tick(20); // starts dimmed: 0.12 s fade
    CorvidGames::ColorHSV dim(pin->CurrentColor());
    // Pure red has hue 0, saturation 1 and value 1; dimming keeps the hue and brings the other two
    // to 0.2 and 0.5.
    EXPECT_NEAR(dim.h, 0.0f, 1e-3f);
    EXPECT_NEAR(dim.s, 0.2f, 1e-3f);
    EXPECT_NEAR(dim.v, 0.5f, 1e-3f);
    pin->Enable();
    // 3 frames are 0.05 s of the 0.12 s fade, so the colour is still on its way to white.
    Tick(3); // mid-fade, then a new change starts from the colour reached
    const td::Color mid = pin->CurrentColor();
    EXPECT_NE(mid, td::Color::White());
    pin->Disable();
    Tick(20);
    CorvidGames::ColorHSV again(pin->CurrentColor());
    // The dimmed colour is the same as the first time, so it is not worked out from the half-faded
    // colour the change began with.
    EXPECT_NEAR(again.s, 0.2f, 1e-3f);
    pin->Enable();
    Tick(20);
    EXPECT_EQ(pin->CurrentColor(), td::Color::White());
}

TEST_F(PinRopeTest, AttachingTheSameBodyAgainKeepsTheJointAndDetachLetsGo) {
    Pin* pin = MakePin(td::Color::White(), {3, 0});
    td::SceneObject* car = engine.CreateObject("Car");
    auto* body = car->AddComponent<td::RigidBody2D>();
    body->SetGravityScale(0);
    Tick();
    pin->AttachToJoint(body);
    Tick();
    ASSERT_TRUE(pin->pinJoint->IsJointActive());
    // Taken once the first joint exists, so a joint made again and left behind by the five repeats
    // would raise the count.
    const int joints = physics.JointCount();
    for (int i = 0; i < 5; ++i) {
        pin->AttachToJoint(body);
        Tick();
    }
    EXPECT_EQ(physics.JointCount(), joints);
    EXPECT_EQ(pin->AttachedBody(), body);
    pin->DetachFromJoint();
    Tick();
    EXPECT_FALSE(pin->pinJoint->IsJointActive());
    EXPECT_EQ(pin->AttachedBody(), nullptr);
}

TEST_F(PinRopeTest, RopeExtendsToThePinThenFollowsAndBouncesThePinOnce) {
    // A 3-4-5 triangle: from the origin the pin is 5 away, in direction (0.6, 0.8).
    Pin* pin = MakePin(td::Color::White(), {3, 4});
    Rope* rope = MakeRope({0, 0});
    Tick();
    rope->CalculateForPin(pin, true);
    // The full length is known at once, before any tick has moved the tween.
    EXPECT_FLOAT_EQ(rope->animatedHeight, 5.0f);
    // Pointing at the pin: its up axis along (3, 4).
    EXPECT_NEAR(rope->Object().Up().x, 0.6f, 1e-4f);
    EXPECT_NEAR(rope->Object().Up().y, 0.8f, 1e-4f);
    Tick(10); // past 0.08 s
    EXPECT_NEAR(rope->Height(), 5.0f, 1e-4f);
    EXPECT_TRUE(td::Tween::IsTweening(pin->picture, Pin::kConnectionScaleTween)) << "the pin bounces";
    auto* shadow = rope->ropeShadow->GetComponent<td::SpriteRenderer>();
    EXPECT_NEAR(shadow->GetSize().y, 5.0f, 1e-4f);

    // From (3, 0) the pin is 4 straight up. With false the new length applies at once, without a
    // tick.
    rope->Object().Parent()->SetPosition(td::Vec2{3, 0});
    rope->CalculateForPin(pin, false);
    EXPECT_NEAR(rope->Height(), 4.0f, 1e-4f);
    Tick();
    EXPECT_NEAR(rope->ropeShadow->Position().y, rope->Object().Position().y - 0.09f, 1e-4f);

    rope->Hide();
    EXPECT_FLOAT_EQ(rope->Height(), 0.0f);
}

TEST_F(PinRopeTest, ReleasingWithinTheExtendAnimationStopsItWithoutABounce) {
    Pin* pin = MakePin(td::Color::White(), {0, 5});
    Rope* rope = MakeRope({0, 0});
    Tick();
    rope->CalculateForPin(pin, true);
    // 2 frames are 0.033 s of the 0.08 s extension, so the rope is hidden partway.
    Tick(2);
    rope->Hide();
    // Long enough for a tween left running to finish, which would bring back the height and bounce
    // the pin.
    Tick(20);
    EXPECT_FLOAT_EQ(rope->Height(), 0.0f);
    EXPECT_FALSE(td::Tween::IsTweening(pin->picture, Pin::kConnectionScaleTween));
    EXPECT_FLOAT_EQ(pin->picture->LocalScale().x, 1.0f);
}

} // namespace
