// Counts heap allocations in this test binary to check that a frame of input
// and animation, once warmed up, allocates nothing.
#include "engine/animation/Animator.h"
#include "engine/core/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

using namespace td;

// Setup and warm-up may allocate; only the difference between two readings of the counter has to
// be zero.
TEST(SteadyState, InputAndAnimatorFramesAllocateNothing) {
    Engine engine;
    InputSystem input;
    auto* obj = engine.CreateObject("badge");
    auto* anim = obj->AddComponent<Animator>();
    AnimationClip pulse;
    pulse.Key(AnimProperty::Scale, 0, 1)
        .Key(AnimProperty::Scale, 0.5f, 1.2f)
        .AddEvent(0.25f, "Peak")
        .SetLoop();
    anim->AddState("Idle");
    anim->AddState("Pulse", std::move(pulse));
    anim->AddTransition("Idle", "Pulse").IfTrigger("Go");
    anim->AddTransition("Pulse", "Idle").IfBool("Stop", true).AfterExitTime(1);
    int peaks = 0;
    anim->OnClipEvent.Add([&peaks](std::string_view) { ++peaks; });
    input.SetUiHitTest([](Vec2 p) { return p.y > 1200; });

    // Each touch lives two frames, beginning on an even i and ending on the next odd one, and the
    // space key toggles with it. Go fires every 40 frames and Stop is true only at 30 within that
    // period, so the animator is driven both ways.
    auto frame = [&](int i) {
        if (i % 2 == 0) input.InjectTouchBegin(0, {10.0f * i, 20});
        input.InjectTouchMove(0, {10.0f * i + 5, 30});
        if (i % 2 == 1) input.InjectTouchEnd(0, {0, 0});
        input.InjectKey(Key::Space, i % 2 == 0);
        input.BeforeFrame();
        for (int t = 0; t < input.TouchCount(); ++t)
            (void)input.IsPointerOverUi(input.GetTouch(t).fingerId);
        if (i % 40 == 0) anim->SetTrigger("Go");
        anim->SetBool("Stop", i % 40 == 30);
        anim->Step(1.0f / 60);
    };
    // Fifty frames cover a full 40-frame period, so both the trigger and the bool have been used
    // before counting starts. The 200 counted frames span five more periods.
    for (int i = 0; i < 50; ++i)
        frame(i);
    const long before = td::AllocationCount();
    for (int i = 50; i < 250; ++i)
        frame(i);
    EXPECT_EQ(td::AllocationCount() - before, 0);
    EXPECT_GT(peaks, 0) << "the scenario did animate";
}
