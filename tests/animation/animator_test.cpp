/*
 * Checks the animator's state machine by stepping it by hand and reading the current state, the
 * animated pose and the enter and exit hooks. The fixture supplies states A and B on a fresh
 * object and records the hooks in one list. Tests that need a new animator for every case, or
 * clips and objects of their own, build their own engine instead. The test of paused time goes
 * through engine ticks, because the time scale acts there and not on a direct Step.
 */
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Tweenable.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace td;

namespace {

// Receives the colour the animator writes; the looping clip's test reads its alpha and red back.
struct Tint : Component, IColorable {
    Color color = Color::White();
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
};

// An animator with states "A" and "B" on a fresh object; each test adds its transitions.
struct AnimatorTest : ::testing::Test {
    // Members are initialised in the order declared, so the engine exists before the object and
    // the object before its animator.
    Engine engine;
    SceneObject* obj = engine.CreateObject("badge");
    Animator* anim = obj->AddComponent<Animator>();
    std::vector<std::string> hooks;

    void SetUp() override {
        // Added first, so A is the entry state. Adding it does not enter it yet: the list in the
        // exit time test begins with "enter A", although the hooks are only attached below.
        anim->AddState("A");
        anim->AddState("B");
        anim->OnStateEnter.Add([this](std::string_view s) { hooks.push_back("enter " + std::string(s)); });
        anim->OnStateExit.Add([this](std::string_view s) { hooks.push_back("exit " + std::string(s)); });
    }
};

} // namespace

TEST_F(AnimatorTest, TriggerFiresOnceAndIsConsumed) {
    anim->AddTransition("A", "B").IfTrigger("Go");
    anim->AddTransition("B", "A").IfTrigger("Go");
    // No trigger is set, so this step must leave A alone.
    anim->Step(0.1f);
    EXPECT_EQ(anim->CurrentStateName(), "A");

    ASSERT_TRUE(anim->SetTrigger("Go"));
    anim->Step(0.1f);
    EXPECT_EQ(anim->CurrentStateName(), "B");
    EXPECT_FALSE(anim->IsTriggerSet("Go"));
    anim->Step(0.1f);
    EXPECT_EQ(anim->CurrentStateName(), "B") << "a consumed trigger does not fire the way back";

    // Set and withdrawn between two steps: if the reset failed, the next step would take the way
    // back to A.
    anim->SetTrigger("Go");
    anim->ResetTrigger("Go");
    anim->Step(0.1f);
    EXPECT_EQ(anim->CurrentStateName(), "B");
}

// Every row puts its condition on one transition from A to B, sets parameters, takes a single step
// and says whether B must be reached.
TEST(AnimatorConditions, BoolIntAndFloatComparisons) {
    struct Case {
        const char* name;
        void (*condition)(AnimatorTransitionRef);
        void (*set)(Animator&);
        bool moves;
    };
    // The rows at the bound show that the comparisons are strict: 3 is not greater than 3, and 0.5
    // is not less than 0.5. The rows that set nothing show that a bool starts out false.
    const Case cases[] = {
        {"bool true", [](AnimatorTransitionRef t) { t.IfBool("On", true); },
         [](Animator& a) { a.SetBool("On", true); }, true},
        {"bool true, still false", [](AnimatorTransitionRef t) { t.IfBool("On", true); }, [](Animator&) {},
         false},
        {"bool false", [](AnimatorTransitionRef t) { t.IfBool("On", false); }, [](Animator&) {}, true},
        {"int equals", [](AnimatorTransitionRef t) { t.IfInt("State", AnimCompare::Equals, 2); },
         [](Animator& a) { a.SetInteger("State", 2); }, true},
        {"int equals, other value", [](AnimatorTransitionRef t) { t.IfInt("State", AnimCompare::Equals, 2); },
         [](Animator& a) { a.SetInteger("State", 1); }, false},
        {"int not equal", [](AnimatorTransitionRef t) { t.IfInt("State", AnimCompare::NotEqual, 0); },
         [](Animator& a) { a.SetInteger("State", 3); }, true},
        {"int greater at the bound", [](AnimatorTransitionRef t) { t.IfInt("N", AnimCompare::Greater, 3); },
         [](Animator& a) { a.SetInteger("N", 3); }, false},
        {"int less", [](AnimatorTransitionRef t) { t.IfInt("N", AnimCompare::Less, 0); },
         [](Animator& a) { a.SetInteger("N", -1); }, true},
        {"float greater", [](AnimatorTransitionRef t) { t.IfFloat("Speed", AnimCompare::Greater, 0.5f); },
         [](Animator& a) { a.SetFloat("Speed", 0.6f); }, true},
        {"float less, not met", [](AnimatorTransitionRef t) { t.IfFloat("Speed", AnimCompare::Less, 0.5f); },
         [](Animator& a) { a.SetFloat("Speed", 0.5f); }, false},
        {"int and trigger, trigger missing",
         [](AnimatorTransitionRef t) { t.IfInt("State", AnimCompare::Equals, 1).IfTrigger("OnStateChange"); },
         [](Animator& a) { a.SetInteger("State", 1); }, false},
        {"int and trigger",
         [](AnimatorTransitionRef t) { t.IfInt("State", AnimCompare::Equals, 1).IfTrigger("OnStateChange"); },
         [](Animator& a) {
             // Chained conditions must all hold: with State at 1 the row above stays in A, and
             // only the trigger set here as well lets the animator move.
             a.SetInteger("State", 1);
             a.SetTrigger("OnStateChange");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine and animator for each row, so no parameter or state is left over from the
        // row before.
        Engine engine;
        auto* anim = engine.CreateObject("o")->AddComponent<Animator>();
        anim->AddState("A");
        anim->AddState("B");
        // The condition goes on first, because naming a parameter in it is what declares it;
        // before that, set would have nothing to write to.
        c.condition(anim->AddTransition("A", "B"));
        c.set(*anim);
        anim->Step(0.1f);
        EXPECT_EQ(anim->CurrentStateName(), c.moves ? "B" : "A");
    }
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheClipAndHooksNameTheStates) {
    AnimationClip pop;
    // One second long, scaling from 0 to 1, so the scale can be read as the clip's time.
    pop.Key(AnimProperty::Scale, 0, 0).Key(AnimProperty::Scale, 1, 1);
    anim->AddState("Pop", std::move(pop));
    anim->AddTransition("A", "Pop").IfTrigger("Show");
    anim->AddTransition("Pop", "B").AfterExitTime(1);
    anim->AddTransition("B", "A").IfBool("Back", true).AfterExitTime(0.5f); // B's empty clip: at once

    anim->SetTrigger("Show");
    anim->Step(0.1f);
    ASSERT_EQ(anim->CurrentStateName(), "Pop");
    anim->Step(0.6f);
    EXPECT_EQ(anim->CurrentStateName(), "Pop");
    // The step that entered Pop did not also advance its clip: the scale is 0.6, not 0.7.
    EXPECT_NEAR(obj->LocalScale().x, 0.6f, 1e-4f);
    // 0.6 and 0.4 add up to the full second, which meets the exit time of 1.
    anim->Step(0.4f);
    EXPECT_EQ(anim->CurrentStateName(), "B");
    EXPECT_NEAR(obj->LocalScale().y, 1, 1e-4f) << "the clip's last pose stays";
    // The exit time is already met here, but Back is still false, and both are required.
    anim->Step(0.1f);
    EXPECT_EQ(anim->CurrentStateName(), "B");
    anim->SetBool("Back", true);
    anim->Step(0.1f);
    EXPECT_EQ(anim->CurrentStateName(), "A");

    const std::vector<std::string> want = {"enter A", "exit A", "enter Pop", "exit Pop",
                                           "enter B", "exit B", "enter A"};
    EXPECT_EQ(hooks, want);
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesWhateverIsPlaying) {
    anim->AddTransition(Animator::kAnyState, "B").IfTrigger("Hit");
    anim->AddTransition(Animator::kAnyState, "A").IfTrigger("Reset").AllowSelf();
    anim->Play("A");
    // Drops what entering A recorded, so the list checked below holds only what the triggers
    // caused.
    hooks.clear();
    anim->SetTrigger("Hit");
    anim->Step(0.1f);
    EXPECT_EQ(anim->CurrentStateName(), "B");
    anim->SetTrigger("Hit");
    anim->Step(0.1f);
    EXPECT_TRUE(anim->IsTriggerSet("Hit")) << "B does not re-enter itself, so the trigger waits";
    // Left waiting, Hit would be free to pull the animator back to B once Reset had brought it to
    // A.
    anim->ResetTrigger("Hit");
    anim->SetTrigger("Reset");
    anim->Step(0.1f);
    // The animator is in A already; as this transition allows self, A is left and entered again,
    // and both hooks run.
    anim->SetTrigger("Reset");
    anim->Step(0.1f);
    EXPECT_EQ(anim->CurrentStateName(), "A");
    const std::vector<std::string> want = {"exit A", "enter B", "exit B", "enter A", "exit A", "enter A"};
    EXPECT_EQ(hooks, want);
}

TEST(AnimatorClip, LoopingClipWrapsAndRaisesItsEventEveryPass) {
    Engine engine;
    auto* obj = engine.CreateObject("ring");
    auto* child = engine.CreateObject("Glow", obj);
    auto* tint = child->AddComponent<Tint>();
    auto* anim = obj->AddComponent<Animator>();
    AnimationClip spin;
    // The keys without a path turn the object itself, those with "Glow" fade the child of that
    // name.
    spin.Key(AnimProperty::Rotation, 0, 0)
        .Key(AnimProperty::Rotation, 1, 360)
        .Key("Glow", AnimProperty::Alpha, 0, 1)
        .Key("Glow", AnimProperty::Alpha, 1, 0, Ease::InQuad)
        .AddEvent(0.5f, "Half")
        .SetLoop();
    anim->AddState("Spin", std::move(spin));
    int halves = 0;
    anim->OnClipEvent.Add([&](std::string_view name) { halves += name == "Half"; });

    // A quarter of the pass turns the object by 90 of 360 degrees. The fade eases in by the
    // square, so alpha is 1 - 0.0625 = 0.9375.
    anim->Step(0.25f);
    EXPECT_NEAR(obj->LocalRotation(), 90, 1e-3f);
    EXPECT_NEAR(tint->color.a, 1 - 0.25f * 0.25f, 1e-4f);
    // The time is now 1.25: the pose comes from 0.25 of the second pass, while NormalizedTime
    // keeps counting the passes.
    anim->Step(1.0f);
    EXPECT_NEAR(obj->LocalRotation(), 90, 1e-3f) << "wrapped to the same point of the next pass";
    EXPECT_NEAR(anim->NormalizedTime(), 1.25f, 1e-4f);
    EXPECT_EQ(halves, 1);
    // Goes from 1.25 to 2.55, so a single step has to raise the event twice.
    anim->Step(1.3f);
    EXPECT_EQ(halves, 3) << "passes at 1.5 and 2.5";
    EXPECT_EQ(tint->color.r, 1) << "alpha keys leave the colour alone";
}

TEST(AnimatorClip, SamplerSeesTheTimeAndUnscaledAnimatorsRunWhilePaused) {
    Engine engine;
    auto* obj = engine.CreateObject("chest");
    auto* scaled = obj->AddComponent<Animator>();
    auto* unscaled = obj->AddComponent<Animator>();
    float sampled = -1;
    AnimationClip open;
    // There are no keys here, so the length has to be set; the sampler stores the time it is
    // given.
    open.SetDuration(2).SetSampler([&sampled](SceneObject&, float t, float) { sampled = t; });
    unscaled->AddState("Open", std::move(open));
    unscaled->SetUnscaledTime();
    AnimationClip idle;
    idle.SetDuration(2);
    scaled->AddState("Idle", std::move(idle));

    // With the time scale at zero the two ticks still give the unscaled animator 0.25 s each, 0.5
    // in all, and the other one nothing.
    Time::SetTimeScale(0);
    engine.Tick(0.25f);
    engine.Tick(0.25f);
    // The scale is a static setting, not part of this engine, so it is put back before anything is
    // checked.
    Time::SetTimeScale(1);
    EXPECT_NEAR(unscaled->StateTime(), 0.5f, 1e-5f);
    EXPECT_NEAR(sampled, 0.5f, 1e-5f);
    EXPECT_EQ(scaled->StateTime(), 0);
}

TEST_F(AnimatorTest, ReEnablingStartsOverFromTheEntryState) {
    anim->AddTransition("A", "B").IfBool("Lit", true);
    anim->SetBool("Lit", true);
    anim->Step(0.1f);
    ASSERT_EQ(anim->CurrentStateName(), "B");
    // No step follows, so A must be current as soon as the animator is enabled; with Lit still
    // true, a step could leave A again.
    anim->SetEnabled(false);
    anim->SetEnabled(true);
    EXPECT_EQ(anim->CurrentStateName(), "A");
    EXPECT_TRUE(anim->GetBool("Lit")) << "parameters are kept";
}

TEST_F(AnimatorTest, UnknownNamesAnswerFalse) {
    // Declares On as a bool, so the integer call below meets a parameter that exists but has
    // another type.
    anim->AddBool("On");
    EXPECT_FALSE(anim->SetTrigger("Missing"));
    EXPECT_FALSE(anim->SetInteger("On", 1)) << "wrong type";
    EXPECT_FALSE(anim->Play("Nowhere"));
    anim->AddTransition("A", "Nowhere").IfTrigger("Go"); // ignored, logged
    EXPECT_FALSE(anim->SetTrigger("Go")) << "a refused transition declares nothing";
    // The refused calls before this must leave the animator able to play a state it does know.
    EXPECT_TRUE(anim->Play("B"));
    EXPECT_EQ(anim->CurrentStateName(), "B");
}
