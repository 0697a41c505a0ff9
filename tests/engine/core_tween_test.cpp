/*
 * Checks the easing curves on their own, then runs tweens on one scene object inside a real
 * Engine. Tween's static functions start a tween and return a handle whose setters chain; each
 * Tick then advances it and writes the object's transform, a colour component or a value handler.
 * Most expectations use linear easing, so a value is simply elapsed time over duration. The rest
 * follow a tween's life: delay, loop, stop, reuse of its record, and what happens when its object
 * is switched off or destroyed.
 */
#include "engine/core/Engine.h"
#include "engine/core/Tweenable.h"
#include <gtest/gtest.h>

using namespace td;

namespace {

struct Tint : Component, IColorable {
    Color c{1, 1, 1, 1};
    Color GetColor() const override { return c; }
    void SetColor(Color col) override { c = col; }
};

struct TweenTest : ::testing::Test {
    Engine engine;
    SceneObject* obj = nullptr;
    void SetUp() override { obj = engine.CreateObject("o"); }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i)
            engine.Tick(dt);
    }
};

} // namespace

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Relies on the enumerators running from 0 without gaps and Count being last; a curve added
    // before Count is then tested too.
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        Ease e = static_cast<Ease>(i);
        EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-3) << EaseName(e);
        EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-3) << EaseName(e);
        // Catches a curve that reaches 1 only by a special case at the very end and would visibly
        // jump there.
        EXPECT_NEAR(Evaluate(e, 0.999f), 1.0f, 0.05f) << EaseName(e);
        // Ease{} is InQuad, so for that curve only the returned bool proves that the name was
        // found.
        Ease back{};
        EXPECT_TRUE(EaseFromName(std::string("ease") + std::string(EaseName(e)), back));
        EXPECT_EQ(back, e);
    }
    EXPECT_EQ(Ease{}, Ease::InQuad);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.6f), 1.0f) << "back overshoots";
    EXPECT_NEAR(Evaluate(Ease::Linear, 0.3f), 0.3f, 1e-6);
    Ease unknown;
    EXPECT_FALSE(EaseFromName("easeSideways", unknown));
}

TEST_F(TweenTest, DefaultsMoveAndComplete) {
    int done = 0;
    Tween::MoveLocal(obj, {10, 0, 0}, 1.0f).SetOnComplete([&] { ++done; });
    Frames(5);
    float half = obj->LocalPosition().x;
    // The usual OutExpo formula, 1 - 2^(-10t), gives about 0.969 at half time, so x is near 9.7;
    // linear easing would give 5.
    EXPECT_GT(half, 9.0f) << "OutExpo is the default easing";
    Frames(5);
    EXPECT_FLOAT_EQ(obj->LocalPosition().x, 10.0f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Tween::IsTweening(obj));
}

TEST_F(TweenTest, DelayPingPongAndValueHandler) {
    // Lies outside the tween's 0 to 1, so an unchanged -1 proves that the handler has not been
    // called.
    float last = -1;
    int completes = 0;
    Tween::Value(obj, 0.0f, 1.0f, 0.4f)
        .SetEase(Ease::Linear)
        .SetDelay(0.2f)
        .SetLoop(LoopType::PingPong, 1)
        .SetOnUpdate([&](float v) { last = v; })
        .SetOnComplete([&] { ++completes; });
    Frames(1);
    EXPECT_FLOAT_EQ(last, -1) << "still in its delay";
    Frames(3);
    EXPECT_NEAR(last, 0.5f, 1e-4);
    Frames(2);
    EXPECT_NEAR(last, 1.0f, 1e-4) << "turns at the far end";
    Frames(2);
    EXPECT_NEAR(last, 0.5f, 1e-4);
    Frames(2);
    EXPECT_NEAR(last, 0.0f, 1e-4);
    EXPECT_EQ(completes, 1);
    Frames(3);
    EXPECT_NEAR(last, 0.0f, 1e-4);
}

// A delay given to a tween already under way holds it, then it runs on along the same path: its
// start was taken once, when it began, and a hold does not take it again.
TEST_F(TweenTest, ADelayGivenToARunningTweenHoldsItAndItRunsOnFromItsFirstStart) {
    TweenHandle h = Tween::MoveLocal(obj, Vec3{10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Frames(3);
    EXPECT_NEAR(obj->LocalPosition().x, 3.0f, 1e-4);
    // Tick 4 uses up 0.1 s of the hold. Tick 5 uses the last 0.05 s and gives its other 0.05 s to
    // the tween, which stands at 0.35 and x = 3.5. Had the start been taken again at 50, x would
    // be 36.
    h.SetDelay(0.15f);
    obj->SetLocalPosition(Vec3{50, 0, 0}); // moved by someone else during the hold
    Frames(1);
    EXPECT_FLOAT_EQ(obj->LocalPosition().x, 50.0f) << "held";
    Frames(1);
    EXPECT_NEAR(obj->LocalPosition().x, 3.5f, 1e-4) << "the rest of the frame after the hold, from 0";
    Frames(7);
    EXPECT_NEAR(obj->LocalPosition().x, 10.0f, 1e-4);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, StopByNameAndStaleHandles) {
    auto a = Tween::Scale(obj, {2, 2, 2}, 1.0f).SetName("ScaleIn");
    auto b = Tween::Rotate(obj, 90, 1.0f).SetName("Spin");
    EXPECT_EQ(Tween::StopByName(obj, "ScaleIn"), 1);
    EXPECT_FALSE(a.IsActive());
    EXPECT_TRUE(b.IsActive());
    // The stopped record is reused; the old handle must not reach the new tween.
    Frames(1);
    auto c = Tween::MoveLocal(obj, {1, 1, 0}, 1.0f);
    // An equal index proves that the record was reused, so a.Stop() really tests whether the old
    // handle is told apart from the new one.
    EXPECT_EQ(c.Index(), a.Index());
    a.Stop();
    EXPECT_TRUE(c.IsActive());
    // Counts b and c; the tween stopped by name is no longer among them.
    EXPECT_EQ(Tween::StopAll(obj), 2);
}

TEST_F(TweenTest, TimeScaleIgnoredOnlyWhenAsked) {
    float scaled = 0, unscaled = 0;
    Tween::Value(obj, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear).SetOnUpdate([&](float v) { scaled = v; });
    Tween::Value(obj, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale().SetOnUpdate([&](float v) {
        unscaled = v;
    });
    Time::SetTimeScale(0);
    Frames(5);
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-4);
}

TEST_F(TweenTest, PhysicsSteppedTweenAdvancesByFixedSteps) {
    float v = 0;
    Tween::Value(obj, 0.0f, 1.0f, 0.1f).SetEase(Ease::Linear).SetUseFixedUpdate().SetOnUpdate([&](float x) {
        v = x;
    });
    engine.Tick(0.01f);
    EXPECT_FLOAT_EQ(v, 0.0f) << "no physics step yet";
    // Two ticks of 0.01 s add up to one physics step of 0.02 s, which is a fifth of the 0.1 s
    // duration.
    engine.Tick(0.01f);
    EXPECT_NEAR(v, 0.2f, 1e-4);
}

TEST_F(TweenTest, AlphaAndColourDriveTheColorableComponent) {
    auto* tint = obj->AddComponent<Tint>();
    Tween::Alpha(obj, 0.0f, 0.2f).SetEase(Ease::Linear);
    Frames(1);
    EXPECT_NEAR(tint->c.a, 0.5f, 1e-4);
    Frames(1);
    EXPECT_NEAR(tint->c.a, 0.0f, 1e-4);
    Tween::ColorTo(obj, Color{1, 0, 0, 1}, 0.1f);
    Frames(1);
    EXPECT_EQ(tint->c, (Color{1, 0, 0, 1}));
}

TEST_F(TweenTest, DestroyingTheTargetStopsItsTweens) {
    auto h = Tween::MoveLocal(obj, {5, 0, 0}, 1.0f);
    engine.DestroyImmediate(obj);
    // The handle must be dead at once, before any tick runs; obj may not be used from here on.
    EXPECT_FALSE(h.IsActive());
    Frames(2);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, RotationShakeSettlesBackAtItsStart) {
    obj->SetLocalRotation(10);
    Tween::RotateShake(obj, 15, 0.5f);
    engine.Tick(0.03f);
    EXPECT_NE(obj->LocalRotation(), 10.0f);
    Frames(6);
    // An exact match, because the shake has to end by restoring the starting angle and not merely
    // fade out close to it. By now 0.63 s have passed of its 0.5 s.
    EXPECT_FLOAT_EQ(obj->LocalRotation(), 10.0f);
}

TEST_F(TweenTest, AnEndlessLoopWaitsWhileItsObjectIsOffAndAFiniteTweenRunsOn) {
    float loop = -1;
    Tween::Value(obj, 0.0f, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoop(LoopType::PingPong)
        .SetOnUpdate([&](float v) { loop = v; });
    int done = 0;
    Tween::Value(obj, 0.0f, 1.0f, 0.3f).SetOnComplete([&] { ++done; });
    Frames(2);
    EXPECT_NEAR(loop, 0.2f, 1e-4);
    obj->SetActive(false);
    Frames(5);
    EXPECT_NEAR(loop, 0.2f, 1e-4) << "the loop stood still";
    EXPECT_EQ(done, 1) << "a tween that ends still ends";
    EXPECT_TRUE(Tween::IsTweening(obj));
    // The paused loop still counts as active; the finite one ended in the first tick after the
    // switch-off.
    EXPECT_EQ(engine.Tweens().ActiveCount(), 1u);
    obj->SetActive(true);
    Frames(1);
    // The 0.5 s spent switched off are not caught up, which would have given 0.8.
    EXPECT_NEAR(loop, 0.3f, 1e-4) << "and goes on from where it stood";
    // Switched off again so that the object is destroyed while its loop is paused, a state in
    // which the tween is not advancing and could be left behind.
    obj->SetActive(false);
    Frames(1);
    engine.DestroyImmediate(obj);
    Frames(1);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u) << "a waiting tween stops with its object";
}
