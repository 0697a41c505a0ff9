/*
 * Pins down the engine's object model: the order of component callbacks, switching objects on and
 * off, scenes, world placement, and how systems and look-ups follow what is added and removed.
 * Probe components write each callback into a trace that the lifecycle tests compare with an exact
 * list, usually clearing it first so that only the step in question is left. The placement tests
 * compare the engine's kept matrices with ones worked out afresh. The last tests end engines,
 * systems and components in different orders and check that nothing stale is called or returned.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace td;

namespace {

// Probes reach the running test's trace through this pointer. It is null outside the lifecycle
// fixture, so probes used in other tests record nothing.
std::vector<std::string>* g_trace = nullptr;

struct Probe : Component {
    std::string tag;
    explicit Probe(std::string t) : tag(std::move(t)) {}
    // Entries have the form tag:callback, such as "a:Awake", so one trace shows the order across
    // several components.
    void Note(const char* what) {
        if (g_trace) g_trace->push_back(tag + ":" + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Runs ahead of the others in every phase.
struct EarlyProbe : Probe {
    // A lower order runs earlier. It is set in the constructor, so it already holds when the
    // component first joins a phase, even if it was added last.
    explicit EarlyProbe(std::string t) : Probe(std::move(t)) { SetExecutionOrder(-10); }
};

// Only updates; disables a neighbour from inside its Update.
struct Switcher : Component {
    Component* target = nullptr;
    int updates = 0;
    void Update() override {
        ++updates;
        if (target) target->SetEnabled(false);
    }
};

// Members are destroyed in reverse order, so the engine goes before the trace. TearDown clears the
// pointer first, which keeps callbacks made while the engine shuts down out of the trace.
struct LifecycleTest : ::testing::Test {
    std::vector<std::string> trace;
    Engine engine;
    void SetUp() override { g_trace = &trace; }
    void TearDown() override { g_trace = nullptr; }
};

} // namespace

TEST_F(LifecycleTest, OneFrameRunsCallbacksInDocumentedOrder) {
    auto* o = engine.CreateObject("o");
    o->AddComponent<Probe>("a");
    engine.Tick(0.02f); // exactly one physics step
    // Awake and OnEnable belong to adding the component, as later tests show; Start waits for the
    // first Tick and comes ahead of that frame's physics step.
    std::vector<std::string> want = {"a:Awake",       "a:OnEnable", "a:Start",
                                     "a:FixedUpdate", "a:Update",   "a:LateUpdate"};
    EXPECT_EQ(trace, want);
    trace.clear();
    engine.Destroy(o);
    EXPECT_TRUE(trace.empty()) << "Destroy waits for the end of the frame";
    engine.Tick(0.0f);
    // The doomed object still gets its last Update and LateUpdate before it is disabled and
    // destroyed. There is no FixedUpdate because a frame of length 0 adds no time towards a step.
    want = {"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"};
    EXPECT_EQ(trace, want);
}

TEST_F(LifecycleTest, BatchDefersAwakeUntilSiblingsExist) {
    SceneObject* o = nullptr;
    {
        // The batch releases the held-back callbacks when it goes out of scope, which is why it
        // has a block of its own; until then the trace must stay empty.
        Engine::AwakeBatch batch(engine);
        o = engine.CreateObject("o");
        o->AddComponent<Probe>("a");
        o->AddComponent<Probe>("b");
        EXPECT_TRUE(trace.empty());
    }
    // Each component gets its Awake and OnEnable together before the next one starts. In its
    // Awake, a can therefore find b on the object, but b has not been awakened yet.
    std::vector<std::string> want = {"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"};
    EXPECT_EQ(trace, want);
}

TEST_F(LifecycleTest, InactiveParentDelaysAwakeAndDeactivationDisablesSubtree) {
    auto* parent = engine.CreateObject("p");
    parent->SetActive(false);
    auto* child = engine.CreateObject("c", parent);
    child->AddComponent<Probe>("c");
    EXPECT_TRUE(trace.empty());
    // ActiveSelf is the child's own flag, untouched by the parent, whereas ActiveInHierarchy needs
    // the ancestors as well. The held-back Awake depends on the second.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
    trace.clear();
    parent->SetActive(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"c:OnDisable"}));
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdateButObjectStillRuns) {
    auto* o = engine.CreateObject("o");
    auto* a = o->AddComponent<Probe>("a");
    auto* b = o->AddComponent<Probe>("b");
    a->SetEnabled(false);
    // Drops the Awake, OnEnable and OnDisable entries made so far. What follows shows that a
    // disabled component gets no Start either, while its neighbour on the same object runs
    // normally.
    trace.clear();
    engine.Tick(0.0f);
    std::vector<std::string> want = {"b:Start", "b:Update", "b:LateUpdate"};
    EXPECT_EQ(trace, want);
    EXPECT_FALSE(a->IsActiveAndEnabled());
    EXPECT_TRUE(b->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, ExecutionOrderThenCreationOrderAndReEnabledComponentsKeepTheirPlace) {
    auto* o = engine.CreateObject("o");
    auto* a = o->AddComponent<Probe>("a");
    o->AddComponent<Probe>("b");
    o->AddComponent<EarlyProbe>("early");
    // This frame uses up the Start calls, so the trace taken later holds nothing but the two
    // update phases.
    engine.Tick(0.0f);
    a->SetEnabled(false);
    engine.Tick(0.0f);
    a->SetEnabled(true);
    trace.clear();
    engine.Tick(0.0f);
    // Started already: it rejoins in its creation place, behind the early one.
    std::vector<std::string> want = {"early:Update",     "a:Update",     "b:Update",
                                     "early:LateUpdate", "a:LateUpdate", "b:LateUpdate"};
    EXPECT_EQ(trace, want);
}

TEST_F(LifecycleTest, DisabledInsideAPhaseItMissesTheRestOfItAndStartRunsOnce) {
    auto* o = engine.CreateObject("o");
    // The switcher is added before the probe, so its Update runs first and can switch the probe
    // off before the probe's turn in the same phase.
    auto* s = o->AddComponent<Switcher>();
    auto* a = o->AddComponent<Probe>("a");
    s->target = a;
    trace.clear();
    engine.Tick(0.0f);
    // Started this frame, then switched off by an earlier component's Update before its own.
    EXPECT_EQ(trace, (std::vector<std::string>{"a:Start", "a:OnDisable"}));
    s->target = nullptr;
    a->SetEnabled(true);
    trace.clear();
    engine.Tick(0.0f);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:Update", "a:LateUpdate"})) << "no second Start";
    EXPECT_EQ(s->updates, 2);
}

TEST_F(LifecycleTest, DestroyImmediateComponentStopsItAtOnce) {
    auto* o = engine.CreateObject("o");
    auto* a = o->AddComponent<Probe>("a");
    trace.clear();
    engine.DestroyImmediate(a);
    // Both callbacks run inside the call, unlike Destroy, which leaves them to the end of the
    // frame. The pointer must not be used afterwards.
    EXPECT_EQ(trace, (std::vector<std::string>{"a:OnDisable", "a:OnDestroy"}));
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    trace.clear();
    engine.Tick(0.016f);
    EXPECT_TRUE(trace.empty());
}

TEST_F(LifecycleTest, FixedStepAccumulatesAndCapsStepsPerFrame) {
    auto* o = engine.CreateObject("o");
    o->AddComponent<Probe>("a");
    auto fixedCount = [&] {
        int n = 0;
        for (auto& s : trace)
            n += s == "a:FixedUpdate";
        trace.clear();
        return n;
    };
    engine.Tick(0.01f);
    EXPECT_EQ(fixedCount(), 0);
    // The two frames of 0.01 s add up to one step of 0.02 s: time too short for a step is carried
    // over to the next frame.
    engine.Tick(0.01f);
    EXPECT_EQ(fixedCount(), 1);
    engine.GetTime().maxStepsPerFrame = 3;
    // Raised so that the 1 s frame is not cut short before it reaches the step limit. It would owe
    // 50 steps of 0.02 s, of which 3 run.
    engine.GetTime().maximumDeltaTime = 10.0f;
    engine.Tick(1.0f);
    EXPECT_EQ(fixedCount(), 3);
    engine.Tick(0.0f);
    EXPECT_EQ(fixedCount(), 0) << "the backlog of a frame that fell behind is dropped";
    Time::SetTimeScale(0);
    // With a time scale of 0 the frame adds nothing to the physics time, and only the unscaled
    // delta still shows the 0.5 s that passed.
    engine.Tick(0.5f);
    EXPECT_EQ(fixedCount(), 0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.5f);
}

namespace {

// Switches another object on or off, or moves it under another parent, as it is switched off.
struct Meddler : Component {
    SceneObject* target = nullptr;
    SceneObject* newParent = nullptr;
    bool turnOn = false;
    // Runs while the engine is still walking the subtree being switched off, so the change hits
    // objects that the walk may or may not have reached. A set newParent takes precedence over
    // switching.
    void OnDisable() override {
        if (!target) return;
        if (newParent)
            target->SetParent(newParent);
        else
            target->SetActive(turnOn);
    }
};

} // namespace

// An object is active in the hierarchy exactly when it and all its ancestors are switched on, and its
// components are enabled exactly then, through any run of switches and moves, including those made
// by components while their object is being switched off.
TEST_F(LifecycleTest, ActiveInHierarchyIsTheObjectsAndAllItsAncestorsFlags) {
    SceneObject* o[8];
    // Two chains hang under o0: o1, o2, o3 and o4, o5, o6; o7 stands alone at the top. A parent
    // must have a lower index than its children, because the loop uses o[parentOf[i]] as soon as
    // it gets to i.
    const int parentOf[8] = {-1, 0, 1, 2, 0, 4, 5, -1};
    for (int i = 0; i < 8; ++i) {
        o[i] = engine.CreateObject("o" + std::to_string(i), parentOf[i] < 0 ? nullptr : o[parentOf[i]]);
        o[i]->AddComponent<Probe>("p");
    }
    auto* m = o[1]->AddComponent<Meddler>();
    m->target = o[6]; // a cousin, not yet visited when o[0] goes off
    auto* n = o[4]->AddComponent<Meddler>();
    n->target = o[3];
    n->newParent = o[7];
    // Works out the expected state afresh by walking up the parents, then compares both the
    // object's answer and its probe's with it. A change that reaches the object but not its
    // components fails here too.
    auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        for (SceneObject* x : o) {
            bool want = true;
            for (SceneObject* p = x; p; p = p->Parent())
                want = want && p->ActiveSelf();
            EXPECT_EQ(x->ActiveInHierarchy(), want) << x->Name();
            EXPECT_EQ(x->GetComponent<Probe>()->IsActiveAndEnabled(), want) << x->Name();
        }
    };
    struct Op {
        int who;
        bool on;
    };
    // In the second step, switching o0 off makes o1's component switch o6 off and o4's component
    // move o3 under o7. There o3 becomes active, although o2 was already off. The third step then
    // sets o6's own flag while o0 still holds it inactive.
    const Op ops[] = {{2, false}, {0, false}, {6, true},  {0, true}, {5, false}, {3, true},
                      {0, false}, {7, false}, {0, true},  {2, true}, {1, false}, {6, false},
                      {7, true},  {1, true},  {4, false}, {4, true}, {0, false}, {0, true}};
    for (const Op& op : ops) {
        if (op.who == 1) m->turnOn = !op.on; // what o[1]'s component does to its cousin as it goes off
        o[op.who]->SetActive(op.on);
        check(("o" + std::to_string(op.who) + (op.on ? " on" : " off")).c_str());
    }
    EXPECT_EQ(o[3]->Parent(), o[7]) << "the move made while switching off happened";
}

TEST(SceneTest, AdditiveScenesUnloadIndependentlyAndPersistentObjectsSurvive) {
    Engine engine;
    int built = 0;
    engine.RegisterScene("Menu", [&](Scene&) {
        ++built;
        engine.CreateObject("menuThing");
    });
    engine.RegisterScene("GameScene", [&](Scene&) {
        // Objects made while a scene is being built belong to that scene and go with it.
        // DontDestroyOnLoad takes the keeper out of that, so unloading removes only gameThing.
        auto* keep = engine.CreateObject("keeper");
        engine.DontDestroyOnLoad(keep);
        engine.CreateObject("gameThing");
    });
    ASSERT_NE(engine.LoadSceneAdditive("Menu"), nullptr);
    ASSERT_NE(engine.LoadSceneAdditive("GameScene"), nullptr);
    EXPECT_NE(engine.FindObject("menuThing"), nullptr);
    EXPECT_NE(engine.FindObject("gameThing"), nullptr);
    EXPECT_TRUE(engine.UnloadScene("GameScene"));
    // The removal is checked after a Tick, which gives the engine the end of a frame in which to
    // carry out the destruction.
    engine.Tick(0);
    EXPECT_EQ(engine.FindObject("gameThing"), nullptr);
    EXPECT_NE(engine.FindObject("keeper"), nullptr);
    EXPECT_NE(engine.FindObject("menuThing"), nullptr);
    EXPECT_EQ(engine.LoadSceneAdditive("Nope"), nullptr);
    EXPECT_EQ(built, 1);
}

TEST(PlacementTest, MirroringAndHierarchyCompose) {
    Engine engine;
    auto* parent = engine.CreateObject("p");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(90);
    auto* child = engine.CreateObject("c", parent);
    child->SetLocalPosition({1, 0, 0});
    child->SetLocalRotation(30);
    // The parent's 90 degree turn takes the child's offset (1, 0) to (0, 1), which added to (10,
    // 0) gives (10, 1). The angles add up: 90 + 30 = 120.
    EXPECT_NEAR(child->Position().x, 10, 1e-4);
    EXPECT_NEAR(child->Position().y, 1, 1e-4);
    EXPECT_NEAR(child->Rotation(), 120, 1e-3);

    // A mirrored parent reflects x and reverses the sense of child rotation.
    parent->SetLocalRotation(0);
    parent->SetLocalScale({-1, 1, 1});
    // The offset 1 is mirrored to -1, so x is 10 - 1 = 9, and the child's 30 degrees read as -30
    // in the world.
    EXPECT_NEAR(child->Position().x, 9, 1e-4);
    EXPECT_NEAR(child->Rotation(), -30, 1e-3);
    EXPECT_LT(child->LossyScale().x, 0);

    // World setters invert the composition.
    child->SetPosition(Vec3{5, 5, 0});
    child->SetRotation(45);
    EXPECT_NEAR(child->Position().x, 5, 1e-4);
    EXPECT_NEAR(child->Position().y, 5, 1e-4);
    EXPECT_NEAR(child->Rotation(), 45, 1e-3);

    // Re-parenting keeps the world placement.
    child->SetParent(nullptr);
    EXPECT_NEAR(child->Position().x, 5, 1e-4);
    EXPECT_NEAR(child->Rotation(), 45, 1e-3);
    // With the parent gone, the mirroring has to move into the child's own scale, or its picture
    // would flip.
    EXPECT_NEAR(child->LossyScale().x, -1, 1e-4);
}

namespace {

// The world placement as the chain of local matrices composes it, from the object up to the root.
Affine2D Composed(const SceneObject& o) {
    Affine2D m = o.LocalMatrix();
    for (const SceneObject* p = o.Parent(); p; p = p->Parent())
        m = p->LocalMatrix() * m;
    return m;
}

void ExpectSame(const Affine2D& got, const Affine2D& want) {
    // Comparing bytes is stricter than comparing numbers: it allows no tolerance, and it tells 0
    // from -0.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
        << got.a << ' ' << got.b << ' ' << got.c << ' ' << got.d << ' ' << got.tx << ' ' << got.ty;
}

} // namespace

TEST(PlacementTest, KeptWorldPlacementsFollowEveryMoveBitForBit) {
    Engine engine;
    SceneObject* root = engine.CreateObject("root");
    SceneObject* a = engine.CreateObject("a", root);
    SceneObject* b = engine.CreateObject("b", a);
    SceneObject* c = engine.CreateObject("c", b);
    SceneObject* other = engine.CreateObject("other");
    other->SetLocalPosition({-3.3f, 8.1f, 2});
    other->SetLocalRotation(-17);
    root->SetLocalPosition({0.1f, 0.2f, 1});
    a->SetLocalRotation(33.3f);
    a->SetLocalPosition({3.7f, -1.9f, 0.5f});
    b->SetLocalScale({1.3f, -0.7f, 1});
    b->SetLocalPosition({-2.1f, 0.9f, 0.25f});
    c->SetLocalPosition({5.5f, 1.1f, 0.125f});
    c->SetLocalRotation(-71);
    SceneObject* all[] = {root, a, b, c, other};

    struct Move {
        const char* what;
        void (*apply)(SceneObject* root, SceneObject* a, SceneObject* b, SceneObject* c, SceneObject* other);
    };
    // The moves build on one another, as nothing is reset between them. The last one, for
    // instance, starts from a standing at the top, where the move before it left it. A captureless
    // lambda converts to the plain function pointer in Move.
    const Move moves[] = {
        {"nothing", [](SceneObject*, SceneObject*, SceneObject*, SceneObject*, SceneObject*) {}},
        {"the root moved",
         [](SceneObject* r, SceneObject*, SceneObject*, SceneObject*, SceneObject*) {
             r->SetLocalPosition({7.3f, -2.2f, 3});
         }},
        {"a middle object turned", [](SceneObject*, SceneObject* a, SceneObject*, SceneObject*,
                                      SceneObject*) { a->SetLocalRotation(-122.5f); }},
        {"a middle object scaled",
         [](SceneObject*, SceneObject*, SceneObject* b, SceneObject*, SceneObject*) {
             b->SetLocalScale({-2, 0.5f, 1});
         }},
        {"a leaf placed in the world",
         [](SceneObject*, SceneObject*, SceneObject*, SceneObject* c, SceneObject*) {
             c->SetPosition(Vec3{1.25f, -4.5f, 9});
         }},
        {"a middle object turned in the world", [](SceneObject*, SceneObject*, SceneObject* b, SceneObject*,
                                                   SceneObject*) { b->SetRotation(12.5f); }},
        {"a leaf re-parented keeping its place",
         [](SceneObject* r, SceneObject*, SceneObject*, SceneObject* c, SceneObject*) { c->SetParent(r); }},
        {"a subtree re-parented as it is", [](SceneObject*, SceneObject*, SceneObject* b, SceneObject*,
                                              SceneObject* o) { b->SetParent(o, false); }},
        {"a subtree taken to the top", [](SceneObject*, SceneObject* a, SceneObject*, SceneObject*,
                                          SceneObject*) { a->SetParent(nullptr); }},
        {"an object put under a moved one",
         [](SceneObject* r, SceneObject* a, SceneObject*, SceneObject*, SceneObject*) {
             a->SetParent(r, false);
             r->SetLocalScale({0.75f, 0.75f, 2});
         }},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        // Reading first makes the test meaningful: a placement that had never been asked for could
        // not be out of date after the move.
        for (SceneObject* o : all) // every placement is read (and kept) before the move
            (void)o->WorldToLocal();
        m.apply(root, a, b, c, other);
        for (SceneObject* o : all) {
            SCOPED_TRACE(o->Name());
            const Affine2D want = Composed(*o);
            ExpectSame(o->LocalToWorld(), want);
            ExpectSame(o->WorldToLocal(), want.Inverse());
            // The 2D matrix has no z, so depth is simply the sum of the local z values up to the
            // root, untouched by rotation or scale.
            float z = 0;
            for (const SceneObject* p = o; p; p = p->Parent())
                z += p->LocalPosition().z;
            const Vec3 pos = o->Position();
            EXPECT_EQ(pos.x, want.tx);
            EXPECT_EQ(pos.y, want.ty);
            EXPECT_EQ(pos.z, z);
        }
    }
}

TEST(PlacementTest, SetPoseIsSetPositionThenSetRotationMovedOnce) {
    struct Parent {
        const char* what;
        bool has;
        Vec3 pos, scale;
        float deg;
    };
    const Parent parents[] = {
        {"at the top", false, {}, {1, 1, 1}, 0},
        {"under a turned parent", true, {3.7f, -1.9f, 0.5f}, {1, 1, 1}, 33.3f},
        {"under a mirrored, scaled parent", true, {-2.1f, 0.9f, 0.25f}, {-1.3f, 0.7f, 1}, -71},
    };
    for (const Parent& pc : parents) {
        SCOPED_TRACE(pc.what);
        Engine engine;
        SceneObject* objects[2];
        SceneObject* kids[2];
        // Builds two identical sets, each with a parent if the case has one. The first is placed
        // by two separate calls and the second by one SetPose, so any difference comes from the
        // setter alone.
        for (int i = 0; i < 2; ++i) {
            SceneObject* parent = nullptr;
            if (pc.has) {
                parent = engine.CreateObject("p");
                parent->SetLocalPosition(pc.pos);
                parent->SetLocalScale(pc.scale);
                parent->SetLocalRotation(pc.deg);
            }
            objects[i] = engine.CreateObject("o", parent);
            objects[i]->SetLocalPosition({0.4f, 0.6f, 0.125f});
            kids[i] = engine.CreateObject("k", objects[i]);
            kids[i]->SetLocalPosition({1.5f, -0.5f, 0});
        }
        const Vec3 to{5.25f, -7.5f, 2};
        const float deg = 123.4f;
        objects[0]->SetPosition(to);
        objects[0]->SetRotation(deg);
        // Read after the set-up, so the only thing that can raise the child's stamp before the
        // check is SetPose. Carrying it out as two moves would raise it by 2.
        const unsigned before = kids[1]->MoveStamp();
        objects[1]->SetPose(to, deg);
        EXPECT_EQ(kids[1]->MoveStamp(), before + 1); // the subtree was walked once
        const Vec3 want = objects[0]->LocalPosition(), got = objects[1]->LocalPosition();
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
        EXPECT_EQ(objects[1]->LocalRotation(), objects[0]->LocalRotation());
        ExpectSame(kids[1]->LocalToWorld(), kids[0]->LocalToWorld());
        if (!pc.has) {
            objects[1]->SetLocalPose({-1, 2, 3}, -45);
            objects[0]->SetLocalPosition({-1, 2, 3});
            objects[0]->SetLocalRotation(-45);
            ExpectSame(kids[1]->LocalToWorld(), kids[0]->LocalToWorld());
        }
    }
}

namespace {

// Counts through a pointer to a variable outside the system, so the test can still read the count
// once the system itself has been destroyed and overwritten.
struct WatchingSystem : EngineSystem {
    int* seen;
    explicit WatchingSystem(int* s) : seen(s) {}
    void OnObjectDestroyed(SceneObject&) override { ++*seen; }
};

// Storage for one object whose bytes are scribbled over once it is dead, so that any
// later call through it fails loudly instead of reading what happens to be left.
template <class T> struct Scribbled {
    alignas(T) unsigned char bytes[sizeof(T)];
    template <class... A> T* Make(A&&... a) { return new (bytes) T(std::forward<A>(a)...); }
    void Kill(T* t) {
        t->~T();
        std::memset(bytes, 0xA5, sizeof bytes);
    }
};

} // namespace

TEST(EngineSystemTest, WhicheverOfEngineAndSystemDiesFirstTheOtherNeverCallsIt) {
    {
        SCOPED_TRACE("system dies first");
        int seen = 0, otherSeen = 0;
        auto engine = std::make_unique<Engine>();
        engine->CreateObject("Car");
        WatchingSystem other(&otherSeen);
        engine->AddSystem(&other);
        Scribbled<WatchingSystem> slot;
        WatchingSystem* dying = slot.Make(&seen);
        engine->AddSystem(dying);
        // The system's destructor has to take it off the engine's list, as the engine is about to
        // announce the destroyed car. The second system, still attached, proves that the
        // announcement is really made.
        slot.Kill(dying);
        engine.reset(); // destroys "Car" and tells the systems still there
        EXPECT_EQ(seen, 0);
        EXPECT_EQ(otherSeen, 1);
    }
    {
        SCOPED_TRACE("engine dies first");
        Scribbled<Engine> slot;
        Engine* engine = slot.Make();
        engine->CreateObject("Car");
        PhysicsWorld physics(engine);
        int seen = 0;
        WatchingSystem watching(&seen);
        engine->AddSystem(&watching);
        slot.Kill(engine);
        EXPECT_EQ(seen, 1);
        // The engine must clear the link in each system as it dies; the systems' destructors would
        // otherwise go to the dead engine to sign off.
        EXPECT_EQ(physics.AttachedEngine(), nullptr);
        EXPECT_EQ(watching.AttachedEngine(), nullptr);
    } // both systems go after the engine and must not reach back into it
    {
        SCOPED_TRACE("moved to another engine");
        Engine first, second;
        int seen = 0;
        WatchingSystem watching(&seen);
        first.AddSystem(&watching);
        // Adding a system to a second engine takes it away from the first, so it is attached to
        // one engine at a time. Destroying an object in the first must then go unnoticed.
        second.AddSystem(&watching);
        EXPECT_EQ(first.GetSystem<WatchingSystem>(), nullptr);
        EXPECT_EQ(second.GetSystem<WatchingSystem>(), &watching);
        first.DestroyImmediate(first.CreateObject("Elsewhere"));
        EXPECT_EQ(seen, 0);
    }
}

// System look-ups are remembered too: an answer, found or not, must follow systems coming and going.
TEST(EngineSystemTest, LookupsFollowSystemsAddedAndRemoved) {
    Engine engine;
    int seen = 0;
    WatchingSystem first(&seen), second(&seen);
    EXPECT_EQ(engine.GetSystem<WatchingSystem>(), nullptr); // the absence is remembered...
    engine.AddSystem(&first);
    EXPECT_EQ(engine.GetSystem<WatchingSystem>(), &first); // ...until a system comes
    engine.AddSystem(&second);
    EXPECT_EQ(engine.GetSystem<WatchingSystem>(), &first); // the first added still answers
    engine.RemoveSystem(&first);
    EXPECT_EQ(engine.GetSystem<WatchingSystem>(), &second);
    // This look-up finds nothing on purpose: the remembered absence has to be dropped when the
    // physics world attaches itself in its constructor just below.
    EXPECT_EQ(engine.GetSystem<PhysicsWorld>(), nullptr);
    {
        PhysicsWorld physics(&engine);
        EXPECT_EQ(engine.GetSystem<PhysicsWorld>(), &physics);
        EXPECT_EQ(engine.GetSystem<WatchingSystem>(), &second);
    }
    EXPECT_EQ(engine.GetSystem<PhysicsWorld>(), nullptr); // a system that goes is forgotten
    engine.RemoveSystem(&second);
    EXPECT_EQ(engine.GetSystem<WatchingSystem>(), nullptr);
}

// Look-ups are remembered per object, so each answer must follow components coming and going.
TEST(ComponentLookupTest, AnswersFollowComponentsAddedAndDestroyed) {
    Engine engine;
    SceneObject* o = engine.CreateObject("o");
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    auto* plain = o->AddComponent<Probe>("plain");
    EXPECT_EQ(o->GetComponent<Probe>(), plain);
    // A look-up by type also accepts derived types, but not the reverse: a plain Probe does not
    // answer for EarlyProbe, while further down an EarlyProbe answers for Probe.
    EXPECT_EQ(o->GetComponent<EarlyProbe>(), nullptr);
    auto* early = o->AddComponent<EarlyProbe>("early");
    EXPECT_EQ(o->GetComponent<EarlyProbe>(), early);
    // The order meant is that of adding. The early probe's execution order of -10 has no say in
    // look-ups.
    EXPECT_EQ(o->GetComponent<Probe>(), plain) << "the first in order still answers";
    engine.DestroyImmediate(plain);
    // The remembered answer pointed at the component just destroyed, so it must be looked up again
    // rather than returned.
    EXPECT_EQ(o->GetComponent<Probe>(), early);
    engine.DestroyImmediate(early);
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(o->GetComponent<EarlyProbe>(), nullptr);
}
