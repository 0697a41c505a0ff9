/*
 * Exercises the framework's object lifetimes: singletons that register themselves or are found on
 * demand, a pool that hands copies out and takes them back, and a behaviour that caches its
 * sibling components. Small local types count or record the calls made on them, so the tests can
 * see when the framework ran a hook. Most tests own an engine, and the pool tests also need
 * current preferences because the road index is stored there. Singleton initialisation is
 * remembered for the whole process, beyond any one engine.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/MonoSingleton.h"
#include "framework/ObjectPooler.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Road pieces have no namespace, so their pool keys are their bare class names.
struct DirectRoad : CorvidGames::PoolableObject, CorvidGames::IRoadSkinnable {
    // Each skin call is logged with a letter for its kind, then the type and index, so one
    // comparison checks which calls came and in what order.
    std::vector<std::string> calls;
    void Init() override {}
    void WashOut() override {}
    void ChangeNormalRoad(const std::string& type, int n) override {
        calls.push_back("N:" + type + std::to_string(n));
    }
    void ChangePerfectRoad(const std::string& type, int n) override {
        calls.push_back("P:" + type + std::to_string(n));
    }
    void ChangeFullTurnRoad(int n) override { calls.push_back("F" + std::to_string(n)); }
};

using namespace td;
using namespace CorvidGames;

namespace {

struct Manager : MonoSingleton<Manager> {
    int inits = 0;
    void Init() override { ++inits; }
};

// The empty Awake hides the base class's version, so registration does not happen on creation and
// is left to the first call of Instance.
struct OwnAwakeManager : MonoSingleton<OwnAwakeManager> {
    int inits = 0;
    void Init() override { ++inits; }
    void Awake() override {}
};

// Collects error messages for as long as it lives. The listener captures this object's address, so
// the destructor has to remove it.
struct Errors {
    std::vector<std::string> lines;
    ListenerId id;
    Errors() {
        id = Log::LogMessageReceived().Add([this](LogLevel l, std::string_view m) {
            // The message arrives as a view, so its text is copied into a string that outlives the
            // call.
            if (l == LogLevel::Error) lines.emplace_back(m);
        });
    }
    ~Errors() { Log::LogMessageReceived().Remove(id); }
};

} // namespace

TEST(SingletonTest, DuplicateIsDestroyedAndFirstStaysRegistered) {
    Engine engine;
    Errors errors;
    auto* first = engine.CreateObject("a")->AddComponent<Manager>();
    auto* dupObj = engine.CreateObject("b");
    // The returned pointer is ignored because the duplicate component is already destroyed by the
    // time the call returns.
    dupObj->AddComponent<Manager>();
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(errors.lines[0],
              "CorvidGames:Another instance of Manager is already exist! Destroying self...");
    EXPECT_EQ(dupObj->GetComponent<Manager>(), nullptr) << "the component goes, not its object";
    EXPECT_FALSE(dupObj->IsDestroyed());
    EXPECT_EQ(Manager::Instance(), first);
    EXPECT_EQ(first->inits, 1);
    EXPECT_EQ(first->Object().GetScene(), &engine.PersistentScene())
        << "the first instance survives scene changes";
}

TEST(SingletonTest, InstanceAfterReloadFindsNewComponentWithoutSecondInit) {
    Engine engine;
    engine.RegisterScene("GameScene",
                         [&](Scene&) { engine.CreateObject("m")->AddComponent<OwnAwakeManager>(); });
    // Asking too early must not settle the answer; the same call has to find the component once
    // the scene is loaded.
    EXPECT_EQ(OwnAwakeManager::Instance(), nullptr) << "no component yet";
    engine.LoadSceneAdditive("GameScene");
    OwnAwakeManager* first = OwnAwakeManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->inits, 1);
    EXPECT_EQ(first->Object().GetScene()->Name(), "GameScene")
        << "own creation handler: not kept across scenes";
    engine.UnloadScene("GameScene");
    // A tick of zero length gives the engine a frame to act on the unload before the scene is
    // loaded again.
    engine.Tick(0);
    engine.LoadSceneAdditive("GameScene");
    OwnAwakeManager* second = OwnAwakeManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->inits, 0) << "Init runs once per type per process";
}

namespace {

struct Chip : PoolableObject {
    int inits = 0, washes = 0;
    void Init() override { ++inits; }
    void WashOut() override { ++washes; }
};

// The copy is made in whichever engine is current when the pool calls this, so an engine must be
// alive by then.
template <class T> Prefab MakePrefab() {
    return [](SceneObject* parent) {
        auto* o = Engine::Current().CreateObject("copy", parent);
        o->AddComponent<T>();
        return o;
    };
}

struct PoolTest : ::testing::Test {
    Engine engine;
    std::unique_ptr<Prefs> prefs = Prefs::InMemory();
    ObjectPooler* pool = nullptr;
    void SetUp() override { Prefs::SetCurrent(prefs.get()); }
    void TearDown() override { Prefs::SetCurrent(nullptr); }
    // The entries must be in place before the tick, because that is when the pool reads them and
    // makes its copies.
    void Fill(std::vector<ObjPoolEntry> entries) {
        auto* o = engine.CreateObject("pool");
        pool = o->AddComponent<ObjectPooler>();
        pool->ItemsToPool = std::move(entries);
        engine.Tick(0); // fill runs before the first frame
    }
};

} // namespace

TEST_F(PoolTest, HandsOutFreeCopiesGrowsWhenAllowedAndTakesThemBack) {
    Fill({ObjPoolEntry::Of<Chip>(MakePrefab<Chip>(), 2, true)});
    // Chip lives in a namespace, so its key is built from the type instead of being written out
    // like the road's.
    const std::string key = QualifiedTypeNameOf<Chip>();
    ASSERT_NE(pool->GetList(key), nullptr);
    EXPECT_EQ(pool->GetList(key)->size(), 2u);
    Chip* a = pool->GetPooledObject<Chip>();
    Chip* b = pool->GetPooledObject<Chip>();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->inits, 1);
    // Both copies are out by now, so this third request can only be met by growing from 2 to 3.
    Chip* c = pool->GetPooledObject<Chip>();
    ASSERT_NE(c, nullptr) << "a growable kind makes one more copy";
    EXPECT_EQ(pool->GetList(key)->size(), 3u);
    // Moved out of the pool's hierarchy, as a user of the copy might do, so that the recall has to
    // bring it back under the pool.
    a->Object().SetParent(nullptr);
    pool->CallAllPooledObjects();
    for (auto* p : pool->PooledObjects) {
        EXPECT_FALSE(p->Object().ActiveInHierarchy());
        EXPECT_EQ(p->Object().Parent(), &pool->Object());
    }
    EXPECT_EQ(a->washes, 1);
    EXPECT_EQ(pool->GetPooledObject<Chip>(), a) << "the first free copy in creation order";
}

TEST_F(PoolTest, EmptyAndFullNonGrowablePoolsAnswerEmpty) {
    Errors errors;
    // The first entry may grow but starts with 0 copies, the second has 1 and may not grow. They
    // reach the same empty answer by different ways.
    Fill({ObjPoolEntry::Of<Chip>(MakePrefab<Chip>(), 0, true),
          ObjPoolEntry::Of<DirectRoad>(MakePrefab<DirectRoad>(), 1, false)});
    EXPECT_EQ(pool->GetPooledObject(QualifiedTypeNameOf<Chip>()), nullptr) << "a count of 0 makes no list";
    EXPECT_NE(pool->GetPooledObject("DirectRoad"), nullptr);
    EXPECT_EQ(pool->GetPooledObject("DirectRoad"), nullptr);
    EXPECT_TRUE(errors.lines.empty()) << "the plain form logs nothing";
    // The typed form gives the same null but also logs an error, unlike the lookup by name.
    EXPECT_EQ(pool->GetPooledObject<DirectRoad>(), nullptr);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(errors.lines[0], "CorvidGames: Component: DirectRoad does not exist in PooledObject.");
}

TEST_F(PoolTest, RoadSkinAppliedAtFillOnlyWhenNotZeroButAlwaysOnGrowth) {
    Fill({ObjPoolEntry::Of<DirectRoad>(MakePrefab<DirectRoad>(), 1, true)});
    auto* first = static_cast<DirectRoad*>(pool->GetList("DirectRoad")->at(0));
    EXPECT_TRUE(first->calls.empty()) << "index 0 keeps the template's sprites";
    // Takes the only copy, so the next request has to make a new one.
    pool->GetPooledObject("DirectRoad");
    auto* grown = static_cast<DirectRoad*>(pool->GetPooledObject("DirectRoad"));
    ASSERT_NE(grown, nullptr);
    // The stored index is still 0 here, so a grown copy is skinned even in the case the fill
    // skips.
    EXPECT_EQ(grown->calls, (std::vector<std::string>{"N:DirectRoad0", "P:DirectRoad0"}));
    prefs->SetInt("GameRoadIndex", 3);
    // The first copy is handed out at this moment, so the new skin reaches copies in use as well
    // as free ones.
    pool->replaceRoadSprite(3);
    EXPECT_EQ(first->calls, (std::vector<std::string>{"N:DirectRoad3", "P:DirectRoad3"}));
}

namespace {
struct Cached : VexBehaviour {};
} // namespace

TEST(VexBehaviourTest, SiblingCacheRefillsAfterItsComponentGoes) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    auto* v = o->AddComponent<Cached>();
    // Asked once before any renderer exists, to show that a null result is not kept as the final
    // answer.
    EXPECT_EQ(v->spriteRenderer(), nullptr);
    auto* first = o->AddComponent<SpriteRenderer>();
    EXPECT_EQ(v->spriteRenderer(), first) << "an empty cache looks again";
    // Destroyed at once, without a tick, so the cache still refers to the old renderer when the
    // next lookup comes.
    engine.DestroyImmediate(first);
    auto* second = o->AddComponent<SpriteRenderer>();
    EXPECT_EQ(v->spriteRenderer(), second) << "a destroyed sibling is not handed out";
    EXPECT_EQ(v->rigidbody2D(), nullptr);
}
