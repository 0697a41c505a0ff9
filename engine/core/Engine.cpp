/*
 * Runs the frame and decides when components receive their callbacks. A new component passes
 * through RefreshComponent, which delivers Awake and OnEnable, to the start queue, then to a
 * joining list that is merged into the sorted phase lists as the next phase begins. Destruction
 * has two steps: callbacks run and flags are set first, and memory is kept until CollectGarbage,
 * so pointers held during the frame stay readable. Callbacks may change the component and phase
 * lists in mid-loop, so those loops go by index and a leaving component turns its slots to null.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include <algorithm>

namespace td {

namespace {
Engine* g_current = nullptr;
// Stands in while no engine exists. Values set here are not carried into an engine made later,
// which has its own TimeState.
TimeState g_noEngineTime;
} // namespace

// ---- Time facade ----
TimeState& Time::State() {
    return g_current ? g_current->GetTime() : g_noEngineTime;
}
float Time::deltaTime() {
    return State().deltaTime;
}
float Time::unscaledDeltaTime() {
    return State().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return State().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float dt) {
    // The floor keeps Tick's step loop moving: with a step of 0 the accumulator would never
    // shrink. A NaN fails the comparison and also becomes 1e-4.
    State().fixedDeltaTime = dt > 1e-4f ? dt : 1e-4f;
}
float Time::timeScale() {
    return State().timeScale;
}
void Time::SetTimeScale(float s) {
    State().timeScale = s < 0 ? 0 : s;
}
double Time::time() {
    return State().time;
}
double Time::unscaledTime() {
    return State().unscaledTime;
}
long long Time::frameCount() {
    return State().frameCount;
}

// ---- Scene ----
void Scene::GetRootObjects(std::vector<SceneObject*>& out) const {
    for (auto& o : engine_->objects_)
        if (o->scene_ == this && !o->parent_ && !o->destroyed_) out.push_back(o.get());
}

// ---- Engine ----
Engine::Engine() {
    // Engines nest: each remembers the one it found and its destructor puts that one back, so they
    // must be destroyed in reverse order of creation.
    previous_ = g_current;
    g_current = this;
    auto persistent = std::make_unique<Scene>();
    persistent->name_ = "DontDestroyOnLoad";
    persistent->loaded_ = true;
    persistent->persistent_ = true;
    persistent->engine_ = this;
    persistent_ = persistent.get();
    scenes_.push_back(std::move(persistent));
    // Starting capacities, not limits; the vectors grow past them if needed.
    comps_.reserve(4096);
    objects_.reserve(2048);
    for (auto& list : phases_)
        list.reserve(1024);
    joining_.reserve(512);
    deadObjects_.reserve(4096);
    deadComponents_.reserve(64);
    startQueue_.reserve(512);
}

Engine::~Engine() {
    routines_.Clear();
    tweens_.StopEverything();
    // Only roots are destroyed here, since DestroyTree takes their children along. Systems are
    // still attached at this point, so they hear OnObjectDestroyed for each object.
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (!objects_[i]->destroyed_ && !objects_[i]->parent_) DestroyImmediate(objects_[i].get());
    CollectGarbage();
    // Systems that outlive the engine must not reach back into it when they go.
    for (EngineSystem* s : systems_)
        s->attached_ = nullptr;
    systems_.clear();
    ForgetSystemLookups();
    g_current = previous_;
}

Engine& Engine::Current() {
    // Needs a living engine; HasCurrent tells whether there is one.
    return *g_current;
}
bool Engine::HasCurrent() {
    return g_current != nullptr;
}

SceneObject* Engine::CreateObject(std::string_view name, SceneObject* parent) {
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(*this, name));
    SceneObject* raw = obj.get();
    if (parent) {
        if (parent->WatchedStructure()) parent->NoteLayoutChange();
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        // A child made under an inactive parent starts inactive, so its components get no Awake
        // until the hierarchy is switched on.
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(raw);
    } else {
        if (!active_) {
            // Objects made before any scene is loaded belong to a default scene.
            auto s = std::make_unique<Scene>();
            s->name_ = "Default";
            s->loaded_ = true;
            s->engine_ = this;
            active_ = s.get();
            scenes_.push_back(std::move(s));
        }
        raw->scene_ = active_;
    }
    objects_.push_back(std::move(obj));
    return raw;
}

SceneObject* Engine::Instantiate(const Prefab& prefab, SceneObject* parent) {
    if (!prefab) return nullptr;
    // The batch holds back Awake and OnEnable until the prefab has built its whole tree. Inside an
    // outer batch they wait for that one to close.
    AwakeBatch batch(*this);
    return prefab(parent);
}

void Engine::RegisterComponent(Component* c) {
    // index_ is the slot in comps_ and changes when CollectGarbage closes gaps; serial_ is never
    // reassigned, so it can serve as creation order.
    c->index_ = comps_.size();
    c->serial_ = nextSerial_++;
    comps_.push_back(c);
    if (awakeSuspend_ > 0) {
        c->pendingLifecycle_ = true;
        pending_.push_back(c);
    } else {
        RefreshComponent(c);
    }
}

void Engine::FlushPending() {
    // Awake may add components, which join the queue behind the others.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        Component* c = pending_[i];
        c->pendingLifecycle_ = false;
        RefreshComponent(c);
    }
    pending_.clear();
}

// Compares what the component should be with what it was last told, and delivers only the
// difference, so repeated calls do no harm. Flags are set before each callback, so a callback that
// leads back here does not get the same event twice.
void Engine::RefreshComponent(Component* c) {
    if (c->destroyed_ || c->pendingLifecycle_) return;
    SceneObject* o = c->object_;
    bool objActive = o->activeInHierarchy_ && !o->destroyed_;
    if (objActive && !c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        // Awake may have destroyed the component or switched its object off, so both are checked
        // again before OnEnable.
        if (c->destroyed_) return;
        objActive = o->activeInHierarchy_ && !o->destroyed_;
    }
    bool should = objActive && c->enabled_ && c->awoken_;
    if (should && !c->enabledDelivered_) {
        c->enabledDelivered_ = true;
        Activated(c);
        c->OnEnable();
    } else if (!should && c->enabledDelivered_) {
        c->enabledDelivered_ = false;
        // Leaves the phase lists and stops its routines first, so OnDisable already finds them
        // gone.
        Deactivated(c);
        routines_.StopAll(c);
        c->OnDisable();
    }
}

bool Engine::RunsBefore(const Component* a, const Component* b) {
    // Order first, then serial: order -10 with serial 9 runs before order 0 with serial 3.
    // Distinct serials leave no ties between two components, so sorting gives one definite result.
    return a->executionOrder_ != b->executionOrder_ ? a->executionOrder_ < b->executionOrder_
                                                    : a->serial_ < b->serial_;
}

void Engine::Activated(Component* c) {
    // A component that was started before skips the start queue when re-enabled, so Start runs
    // once in its life.
    if (c->started_)
        Join(c);
    else
        startQueue_.push_back(c);
}

void Engine::Deactivated(Component* c) {
    Leave(c);
}

void Engine::Join(Component* c) {
    if (c->inPhases_) return;
    c->inPhases_ = true;
    // Waits in joining_ instead of entering phases_ now, because a phase may be walking its list
    // and an insertion would shift the entries under it.
    if (!c->merged_) joining_.push_back(c);
}

void Engine::Leave(Component* c) {
    if (!c->inPhases_) return;
    c->inPhases_ = false;
    // Not merged yet means it is still in joining_ and in no phase list.
    if (!c->merged_) {
        joining_.erase(std::find(joining_.begin(), joining_.end(), c));
        return;
    }
    c->merged_ = false;
    for (int p = 0; p < 3; ++p) {
        if (c->unusedPhases_ & (1u << p)) continue;
        auto& list = phases_[p];
        auto it = std::find(list.begin(), list.end(), c);
        // The slot is emptied, not erased, because RunPhase may be at work on this very list;
        // MergeJoining closes the hole before the next phase.
        if (it != list.end()) *it = nullptr;
    }
    phaseHoles_ = true;
}

// A component going away leaves every list that holds it.
void Engine::Forget(Component* c) {
    Leave(c);
    // Only a component that has not started can still be queued, perhaps more than once if it was
    // switched off and on while waiting; remove takes out every copy.
    if (!c->started_)
        startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), c), startQueue_.end());
}

void Engine::MergeJoining() {
    // Holes must go before the insertions below: upper_bound calls RunsBefore, which would
    // dereference a null entry.
    if (phaseHoles_) {
        phaseHoles_ = false;
        for (auto& list : phases_)
            list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    }
    if (joining_.empty()) return;
    for (Component* c : joining_) {
        c->merged_ = true;
        for (int p = 0; p < 3; ++p) {
            if (c->unusedPhases_ & (1u << p)) continue;
            auto& list = phases_[p];
            // Binary search keeps the list sorted. With orders -5, 0, 0, 10 in the list, a newer
            // component of order 0 lands just before the 10.
            list.insert(std::upper_bound(list.begin(), list.end(), c, RunsBefore), c);
        }
    }
    joining_.clear();
}

template <int Phase> void Engine::RunPhase() {
    MergeJoining();
    auto& list = phases_[Phase];
    // Matches the bit the base callback sets: Phase 2 gives 4, which is what Component::LateUpdate
    // puts in unusedPhases_.
    constexpr unsigned char bit = 1u << Phase;
    // The list cannot grow during the loop, as newcomers wait in joining_. A component that leaves
    // in the meantime shows up as null and is skipped, even if its turn was still to come.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        if constexpr (Phase == 0)
            c->FixedUpdate();
        else if constexpr (Phase == 1)
            c->Update();
        else
            c->LateUpdate();
        // The base version ran: this class has nothing for the phase.
        if (c->unusedPhases_ & bit) {
            // The base version is thus called once per component. Its bit stays set, so
            // MergeJoining does not list the component for this phase again after a re-enable.
            list[i] = nullptr;
            phaseHoles_ = true;
        }
    }
}

void Engine::RefreshObject(SceneObject* obj) {
    for (std::size_t i = 0; i < obj->components_.size(); ++i)
        RefreshComponent(obj->components_[i].get());
}

void Engine::Destroy(SceneObject* obj) {
    // pendingDestroy_ keeps an object from being queued twice. Until the queue is worked off it
    // stays active and its callbacks go on.
    if (!obj || obj->destroyed_ || obj->pendingDestroy_) return;
    obj->pendingDestroy_ = true;
    destroyQueue_.push_back(obj);
}

void Engine::DestroyImmediate(SceneObject* obj) {
    if (!obj || obj->destroyed_) return;
    if (obj->parent_ && obj->parent_->WatchedStructure()) obj->parent_->NoteLayoutChange();
    // Only the top of the tree is unlinked; the objects below keep their links, which lets
    // DestroyTree walk child lists that do not change under it.
    if (obj->parent_) {
        auto& sib = obj->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), obj), sib.end());
        obj->parent_ = nullptr;
    }
    DestroyTree(obj);
    garbage_ = true;
}

// Order for a parent with one child: parent OnDisable, child OnDisable, child OnDestroy, parent
// OnDestroy. Nothing is freed here.
void Engine::DestroyTree(SceneObject* obj) {
    // With the object inactive, RefreshComponent finds that its components should be off and
    // delivers OnDisable to those that were on.
    obj->activeInHierarchy_ = false;
    obj->placementCache_ = 0; // taken off its parent: the kept world placement no longer holds
    for (std::size_t i = 0; i < obj->components_.size(); ++i)
        RefreshComponent(obj->components_[i].get());
    for (std::size_t i = 0; i < obj->children_.size(); ++i)
        DestroyTree(obj->children_[i]);
    for (std::size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (c->destroyed_) continue;
        routines_.StopAll(c);
        // A component that never woke gets no OnDestroy, so OnDestroy can rely on Awake having
        // run.
        if (c->awoken_) c->OnDestroy();
        c->destroyed_ = true;
        Forget(c);
        // Emptied, not erased: erasing would shift later components away from their index_ and
        // upset loops over comps_.
        comps_[c->index_] = nullptr;
    }
    obj->ForgetLookups();
    obj->destroyed_ = true;
    tweens_.StopAll(obj);
    for (auto* s : systems_)
        s->OnObjectDestroyed(*obj);
}

void Engine::DestroyImmediate(Component* c) {
    if (!c || c->destroyed_) return;
    if (c->object_->WatchedStructure()) c->object_->NoteLayoutChange();
    if (c->enabledDelivered_) {
        c->enabledDelivered_ = false;
        Deactivated(c);
        routines_.StopAll(c);
        c->OnDisable();
    }
    // A second stop, because StartRoutine tests enabled_ and the object, which are both unchanged
    // here, so OnDisable could have started a new routine.
    routines_.StopAll(c);
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
    Forget(c);
    comps_[c->index_] = nullptr;
    c->object_->ForgetLookups();
    auto& list = c->object_->components_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == c) {
            // Ownership moves to deadComponents_, so a component may destroy itself from its own
            // callback and still return into valid memory.
            deadComponents_.push_back(std::move(list[i]));
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    garbage_ = true;
}

void Engine::DontDestroyOnLoad(SceneObject* obj) {
    if (!obj) return;
    // Works on the whole tree from its root, not just the given object, so a parent and its
    // children never end up in different scenes here.
    SceneObject* root = obj->Root();
    struct R {
        static void Set(SceneObject* o, Scene* s) {
            o->scene_ = s;
            for (auto* c : o->children_)
                Set(c, s);
        }
    };
    // UnloadScene refuses the persistent scene, so objects moved there survive every unload.
    R::Set(root, persistent_);
}

SceneObject* Engine::FindObject(std::string_view name) const {
    // The first match in creation order wins, and inactive objects are not found. Each call scans
    // the whole list.
    for (auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

std::size_t Engine::ObjectCount() const {
    std::size_t n = 0;
    for (auto& o : objects_)
        n += !o->destroyed_;
    return n;
}

void Engine::CollectGarbage() {
    if (!garbage_) return;
    garbage_ = false;
    deadComponents_.clear();
    std::size_t w = 0;
    // Closes the gaps in place and renumbers index_, which later destruction relies on to clear
    // the right slot. With A, null, B, component B moves from slot 2 to slot 1.
    for (std::size_t r = 0; r < comps_.size(); ++r)
        if (comps_[r]) {
            comps_[r]->index_ = w;
            comps_[w++] = comps_[r];
        }
    comps_.resize(w);
    // Destroyed objects are freed together; their subtrees were destroyed with them.
    std::vector<std::unique_ptr<SceneObject>>& dead = deadObjects_;
    w = 0;
    // Survivors keep their creation order. Until the first dead object r equals w, and moving a
    // unique_ptr onto itself leaves it intact.
    for (std::size_t r = 0; r < objects_.size(); ++r) {
        if (objects_[r]->destroyed_)
            dead.push_back(std::move(objects_[r]));
        else
            objects_[w++] = std::move(objects_[r]);
    }
    objects_.resize(w);
    // Every child list is emptied before the first object is freed, so none holds a freed child
    // while the rest go.
    for (auto& o : dead)
        o->children_.clear();
    dead.clear();
    for (std::size_t i = 0; i < scenes_.size();)
        if (!scenes_[i]->loaded_ && !scenes_[i]->persistent_)
            scenes_.erase(scenes_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
}

// ---- scenes ----
void Engine::RegisterScene(std::string_view name, SceneBuilder builder) {
    for (auto& b : builders_)
        if (b.first == name) {
            // Registering a known name again replaces its builder, so names stay unique.
            b.second = std::move(builder);
            return;
        }
    builders_.emplace_back(std::string(name), std::move(builder));
}

bool Engine::HasScene(std::string_view name) const {
    for (auto& b : builders_)
        if (b.first == name) return true;
    return false;
}

Scene* Engine::LoadSceneAdditive(std::string_view name) {
    const SceneBuilder* builder = nullptr;
    for (auto& b : builders_)
        if (b.first == name) builder = &b.second;
    if (!builder) {
        Log::Error("Scene \"" + std::string(name) + "\" is not registered");
        return nullptr;
    }
    auto s = std::make_unique<Scene>();
    s->name_ = std::string(name);
    s->engine_ = this;
    Scene* raw = s.get();
    scenes_.push_back(std::move(s));
    Scene* prev = active_;
    // Makes the new scene active while it is built, so that objects created without a parent land
    // in it.
    active_ = raw;
    {
        // The batch closes before loaded_ is set: unless an outer batch is open, Awake and
        // OnEnable run while FindScene cannot yet find this scene, and SceneLoaded follows them.
        AwakeBatch batch(*this);
        (*builder)(*raw);
    }
    raw->loaded_ = true;
    if (prev && prev->name_ != "Default") active_ = prev;
    SceneLoaded.Invoke(*raw);
    return raw;
}

Scene* Engine::FindScene(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->name_ == name && s->loaded_) return s.get();
    return nullptr;
}

void Engine::GetLoadedScenes(std::vector<Scene*>& out) const {
    for (auto& s : scenes_)
        if (s->loaded_) out.push_back(s.get());
}

bool Engine::UnloadScene(std::string_view name) {
    Scene* s = FindScene(name);
    if (!s || s->persistent_) return false;
    SceneUnloading.Invoke(*s);
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (o->scene_ == s && !o->parent_ && !o->destroyed_) DestroyImmediate(o);
    }
    // Cleared before a new active scene is sought, so the search cannot pick this one. If no other
    // qualifies, active_ stays null and the next parentless object creates a default scene.
    s->loaded_ = false;
    if (active_ == s) {
        active_ = nullptr;
        for (auto& other : scenes_)
            if (other->loaded_ && !other->persistent_) {
                active_ = other.get();
                break;
            }
    }
    // The record is freed in the frame's garbage pass, with the scene's objects.
    garbage_ = true;
    return true;
}

// ---- frame ----
EngineSystem::~EngineSystem() {
    // Takes the system off a living engine. If the engine went first, its destructor has already
    // set attached_ to null.
    if (attached_) attached_->RemoveSystem(this);
}

void Engine::AddSystem(EngineSystem* s) {
    if (!s || s->attached_ == this) return;
    if (s->attached_) s->attached_->RemoveSystem(s);
    s->attached_ = this;
    systems_.push_back(s);
    // GetSystem also remembers failed lookups; a kept "not found" would hide the system just
    // added.
    ForgetSystemLookups();
}

void Engine::RemoveSystem(EngineSystem* s) {
    if (!s || s->attached_ != this) return;
    s->attached_ = nullptr;
    systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
    // Drops remembered pointers to the removed system, which may be about to die.
    ForgetSystemLookups();
}

void Engine::StartPass() {
    if (startQueue_.empty()) return;
    // Those waiting start in execution order; those their Start makes follow in the same pass.
    std::sort(startQueue_.begin(), startQueue_.end(), RunsBefore);
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        // Skips components switched off while waiting, which are queued again when re-enabled, and
        // second entries for one already started.
        if (c->destroyed_ || c->started_ || !c->enabledDelivered_) continue;
        c->started_ = true;
        c->Start();
        // Start may have disabled or destroyed the component, so it joins the phases only if it is
        // still on.
        if (!c->destroyed_ && c->enabledDelivered_) Join(c);
    }
    startQueue_.clear();
}

void Engine::Tick(float realDelta) {
    TimeState& t = time_;
    if (realDelta < 0) realDelta = 0;
    // Caps a long pause, so one slow frame cannot move the game by more than maximumDeltaTime of
    // unscaled time.
    t.unscaledDeltaTime = std::min(realDelta, t.maximumDeltaTime);
    t.frameDelta = t.unscaledDeltaTime * t.timeScale;
    t.deltaTime = t.frameDelta;
    ++t.frameCount;
    t.time += t.deltaTime;
    t.unscaledTime += t.unscaledDeltaTime;

    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->BeforeFrame();
    StartPass();

    t.accumulator += t.frameDelta;
    int steps = 0;
    // With a step of 0.02, a frame of 0.05 runs two steps and leaves 0.01 for the next frame. The
    // 1e-6 lets a sum that rounding left just short of a full step still count as one.
    while (t.accumulator >= t.fixedDeltaTime - 1e-6f && steps < t.maxStepsPerFrame) {
        t.inFixedStep = true;
        // Code reading Time::deltaTime inside a step sees the step's length; the frame's value is
        // put back after the loop.
        t.deltaTime = t.fixedDeltaTime;
        RunPhase<0>();
        tweens_.Step(t.fixedDeltaTime, t.fixedDeltaTime, true);
        for (std::size_t i = 0; i < systems_.size(); ++i)
            systems_[i]->FixedStep(t.fixedDeltaTime);
        t.fixedTime += t.fixedDeltaTime;
        t.accumulator -= t.fixedDeltaTime;
        ++steps;
        t.inFixedStep = false;
    }
    // A frame that fell too far behind drops the backlog rather than spiralling.
    if (steps == t.maxStepsPerFrame && t.accumulator > t.fixedDeltaTime) t.accumulator = 0;
    t.deltaTime = t.frameDelta;

    // Runs again for components made or enabled during the physics steps, so they get Start before
    // this frame's Update.
    StartPass();
    RunPhase<1>();
    routines_.RunPhase(false);
    tweens_.Step(t.deltaTime, t.unscaledDeltaTime, false);
    RunPhase<2>();
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->AfterLateUpdate();
    routines_.RunPhase(true);

    // The queue may grow while OnDestroy runs, and additions go in the same frame. An entry
    // already destroyed along with its parent is skipped by DestroyImmediate, and its memory is
    // still there because CollectGarbage comes after.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        destroyQueue_[i]->pendingDestroy_ = false;
        DestroyImmediate(destroyQueue_[i]);
    }
    destroyQueue_.clear();
    CollectGarbage();
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->Render();
}

void Engine::SendApplicationPause(bool paused) {
    for (std::size_t i = 0; i < comps_.size(); ++i)
        if (comps_[i] && comps_[i]->awoken_ && comps_[i]->object_->activeInHierarchy_)
            comps_[i]->OnApplicationPause(paused);
}

void Engine::SendApplicationQuit() {
    for (std::size_t i = 0; i < comps_.size(); ++i)
        if (comps_[i] && comps_[i]->awoken_) comps_[i]->OnApplicationQuit();
}

} // namespace td
