#pragma once
// The engine: owns scene objects, scenes, time, routines and tweens, and runs
// the frame. One engine is current at a time (tests make their own).
#include "engine/core/Event.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace td {

class Engine;

// A facility the frame drives: input, physics, audio, rendering. A system added to an
// engine stays registered until it is removed, it dies (it takes itself off) or the
// engine dies (the system is let go): the engine never calls a dead system, whichever of
// the two is destroyed first.
class EngineSystem {
public:
    EngineSystem() = default;
    EngineSystem(const EngineSystem&) = delete;
    EngineSystem& operator=(const EngineSystem&) = delete;
    virtual ~EngineSystem();
    // The engine this system is added to, if any.
    Engine* AttachedEngine() const { return attached_; }
    virtual void BeforeFrame() {}           // input refresh
    virtual void FixedStep(float /*dt*/) {} // after the components' FixedUpdate
    virtual void AfterLateUpdate() {}       // after LateUpdate (trails, audio bookkeeping)
    virtual void Render() {}                // after end-of-frame routines
    virtual void OnObjectDestroyed(SceneObject& /*obj*/) {}

private:
    friend class Engine;
    Engine* attached_ = nullptr;
};

class Scene {
public:
    const std::string& Name() const { return name_; }
    bool IsLoaded() const { return loaded_; }
    // Root objects of this scene, in creation order.
    void GetRootObjects(std::vector<SceneObject*>& out) const;

private:
    friend class Engine;
    std::string name_;
    bool loaded_ = false;
    bool persistent_ = false;
    Engine* engine_ = nullptr;
};

using SceneBuilder = std::function<void(Scene&)>;
// A template: builds an object tree under the given parent (or at the root) and returns its root.
using Prefab = std::function<SceneObject*(SceneObject* parent)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // ---- objects ----
    SceneObject* CreateObject(std::string_view name, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const Prefab& prefab, SceneObject* parent = nullptr);
    // Destroyed at the end of the frame.
    void Destroy(SceneObject* obj);
    void DestroyImmediate(SceneObject* obj);
    // The component stops at once; its memory is freed at the end of the frame.
    void DestroyImmediate(Component* c);
    void DontDestroyOnLoad(SceneObject* obj);
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    SceneObject* FindObject(std::string_view name) const;
    std::size_t ObjectCount() const;

    // While a batch is open, new components wait; when the last batch closes they
    // get Awake and OnEnable in creation order (so builders can wire siblings first).
    class AwakeBatch {
    public:
        explicit AwakeBatch(Engine& e) : e_(e) { ++e_.awakeSuspend_; }
        ~AwakeBatch() {
            if (--e_.awakeSuspend_ == 0) e_.FlushPending();
        }

    private:
        Engine& e_;
    };

    // ---- scenes ----
    void RegisterScene(std::string_view name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Builds the scene next to those already loaded; false (logged) for an unknown name.
    Scene* LoadSceneAdditive(std::string_view name);
    // Destroys every object of the scene at once.
    bool UnloadScene(std::string_view name);
    Scene* FindScene(std::string_view name) const;
    Scene* ActiveScene() const { return active_; }
    void SetActiveScene(Scene* s) { active_ = s; }
    Scene& PersistentScene() { return *persistent_; }
    void GetLoadedScenes(std::vector<Scene*>& out) const;
    Event<Scene&> SceneLoaded;
    Event<Scene&> SceneUnloading;

    // ---- frame ----
    void Tick(float realDelta);
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();
    // Calls fn(c) for every live component; a component may not be destroyed from fn.
    template <class F> void ForEachComponent(F&& fn) const;

    TimeState& GetTime() { return time_; }
    RoutineScheduler& Routines() { return routines_; }
    TweenManager& Tweens() { return tweens_; }

    // A system belongs to one engine at a time: adding it here takes it off any other.
    void AddSystem(EngineSystem* s);
    void RemoveSystem(EngineSystem* s);
    template <class T> T* GetSystem() const;

    // Called by SceneObject when its components' state must be re-evaluated.
    void RefreshComponent(Component* c);
    void RefreshObject(SceneObject* obj);
    void RegisterComponent(Component* c);

    // Moves whenever something a UI layout pass read has changed: an object it watches (see
    // SceneObject::SetLayoutWatch) gained or lost a child or component, was shown or hidden,
    // re-parented, re-ordered or moved, or a layout setting changed. A pass runs only after a move.
    unsigned LayoutStamp() const { return layoutStamp_; }
    void NoteLayoutChange() { ++layoutStamp_; }

private:
    friend class SceneObject;
    friend class Scene;
    void FlushPending();
    void StartPass();
    // Live components are kept in one list per frame phase (FixedUpdate, Update, LateUpdate), in
    // execution order; those started or re-enabled join at the next phase, those disabled leave at once.
    void Activated(Component* c);
    void Deactivated(Component* c);
    void Join(Component* c);
    void Leave(Component* c);
    void Forget(Component* c);
    void MergeJoining();
    template <int Phase> void RunPhase();
    static bool RunsBefore(const Component* a, const Component* b);
    void DestroyTree(SceneObject* obj);
    void CollectGarbage();

    TimeState time_;
    RoutineScheduler routines_;
    TweenManager tweens_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> comps_;
    std::vector<Component*> phases_[3];
    std::vector<Component*> joining_;
    std::vector<Component*> startQueue_;
    std::vector<Component*> pending_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::vector<std::unique_ptr<SceneObject>> deadObjects_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::pair<std::string, SceneBuilder>> builders_;
    std::vector<EngineSystem*> systems_;
    // The last few GetSystem answers (found or not), kept until a system comes or goes: behaviours
    // ask for the same systems every frame.
    struct SystemLookup {
        const void* key = nullptr;
        void* found = nullptr;
    };
    mutable SystemLookup systemLookups_[8];
    mutable unsigned char nextSystemLookup_ = 0;
    void ForgetSystemLookups() {
        for (SystemLookup& l : systemLookups_)
            l.key = nullptr;
    }
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    Engine* previous_ = nullptr;
    int awakeSuspend_ = 0;
    unsigned nextSerial_ = 0;
    unsigned layoutStamp_ = 0;
    bool phaseHoles_ = false;
    bool garbage_ = false;
};

template <class T> T* Engine::FindObjectOfType(bool includeInactive) const {
    for (Component* c : comps_) {
        if (!c || c->IsDestroyed()) continue;
        if (!includeInactive && !c->Object().ActiveInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

template <class T> void Engine::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    for (Component* c : comps_) {
        if (!c || c->IsDestroyed()) continue;
        if (!includeInactive && !c->Object().ActiveInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
}

template <class F> void Engine::ForEachComponent(F&& fn) const {
    for (std::size_t i = 0; i < comps_.size(); ++i)
        if (comps_[i] && !comps_[i]->IsDestroyed()) fn(comps_[i]);
}

template <class T> inline constexpr char kSystemKey = 0;

template <class T> T* Engine::GetSystem() const {
    const void* key = &kSystemKey<T>;
    for (const SystemLookup& l : systemLookups_)
        if (l.key == key) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (auto* s : systems_)
        if (auto* t = dynamic_cast<T*>(s)) {
            found = t;
            break;
        }
    SystemLookup& l = systemLookups_[nextSystemLookup_];
    nextSystemLookup_ = static_cast<unsigned char>((nextSystemLookup_ + 1) % std::size(systemLookups_));
    l.key = key;
    l.found = found;
    return found;
}

} // namespace td
