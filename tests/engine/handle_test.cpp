// Checked references: a handle reads null once its component is destroyed or handed back to its pool.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include <gtest/gtest.h>

using namespace td;

namespace {
struct Target : Component {};
} // namespace

TEST(HandleTest, ReadsTheComponentUntilItIsDestroyedThenNull) {
    Engine engine;
    SceneObject* o = engine.CreateObject("o");
    auto* t = o->AddComponent<Target>();
    Handle<Target> h(t);
    EXPECT_EQ(h.Get(), t);
    engine.Destroy(o);
    EXPECT_EQ(h.Get(), t) << "a destroyed object lives to the end of the frame";
    engine.Tick(1.0f / 60);
    EXPECT_EQ(h.Get(), nullptr) << "then it is freed and the handle reads null";
    // A component made later in the freed slot is not reached through the old handle.
    auto* again = engine.CreateObject("p")->AddComponent<Target>();
    Handle<Target> fresh(again);
    EXPECT_EQ(fresh.Get(), again);
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(Handle<Target>().Get(), nullptr);
}

TEST(HandleTest, InvalidatingEndsEveryEarlierHandleButNotLaterOnes) {
    Engine engine;
    auto* t = engine.CreateObject("o")->AddComponent<Target>();
    Handle<Target> before(t);
    HandleSlots::Invalidate(t); // as when a pooled copy goes back to the pool
    EXPECT_FALSE(before);
    Handle<Target> after(t);
    EXPECT_EQ(after.Get(), t);
}
