#pragma once
// Components hang on scene objects and receive the engine's callbacks.
//
// Lifecycle, in this order for each component:
//   Awake        once, when its object is first active in the hierarchy
//   OnEnable     each time it becomes active and enabled
//   Start        once, at the next frame, before its first FixedUpdate/Update
//   FixedUpdate  every physics step (scaled game time; none while time scale is 0)
//   Update       every frame
//   LateUpdate   every frame, after routines and tweens
//   OnTriggerEnter2D  after a physics step, once per trigger entry
//   OnApplicationPause(bool) / OnApplicationQuit
//   OnDisable    each time it stops being active and enabled (its routines stop)
//   OnDestroy    once, before it is freed
// Within a frame: input refresh, physics steps, Update, routines, tweens,
// LateUpdate, end-of-frame routines, deferred destruction, render.
#include "engine/core/BlockPool.h"
#include "engine/core/Routine.h"
#include <cstdint>
#include <string>

namespace td {

class SceneObject;
class Collider2D;
class Engine;

class Component {
public:
    virtual ~Component();
    // From the engine's block pool: a scene built again reuses the memory of the last one.
    static void* operator new(std::size_t n) { return BlockAlloc(n); }
    static void operator delete(void* p, std::size_t n) noexcept { BlockFree(p, n); }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& Object() const { return *object_; }
    SceneObject* ObjectPtr() const { return object_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const { return enabledDelivered_; }
    bool IsDestroyed() const { return destroyed_; }

    // Starts a routine owned by this component; its first part runs at once.
    // Refused (invalid handle, logged) while the component is not active and enabled.
    RoutineHandle StartRoutine(Routine r);
    void StopRoutine(RoutineHandle h);
    void StopAllRoutines();

    template <class T> T* GetComponent() const;

    // A readable type name for messages; classes may override it.
    virtual std::string TypeName() const;

    // Within each frame phase, components run in increasing order, then in creation order.
    int ExecutionOrder() const { return executionOrder_; }

protected:
    Component() = default;
    // Set in the constructor (before the first enable): negative runs before the rest.
    void SetExecutionOrder(int order) { executionOrder_ = order; }

public:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The engine calls these only on live components whose class overrides them: the base
    // versions tell it that the class does not, so an override never calls them.
    virtual void FixedUpdate() { unusedPhases_ |= 1u << 0; }
    virtual void Update() { unusedPhases_ |= 1u << 1; }
    virtual void LateUpdate() { unusedPhases_ |= 1u << 2; }
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

protected:
    // Asks for PlacementChanged: called when the object or an ancestor moves, or the object's
    // layer changes (the physics components keep their world up to date this way).
    void WatchPlacement(bool on);
    virtual void PlacementChanged() {}

private:
    friend class SceneObject;
    friend class Engine;
    friend class HandleSlots;
    friend class RoutineScheduler;
    SceneObject* object_ = nullptr;
    std::uint32_t handleSlot_ = 0; // its slot in the handle table, once a handle names it
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledDelivered_ = false;
    bool destroyed_ = false;
    bool pendingLifecycle_ = false;
    bool inPhases_ = false; // started, active and enabled: it belongs in the phase lists
    bool merged_ = false;   // it is in them (not waiting to join)
    bool watchesPlacement_ = false;
    unsigned char unusedPhases_ = 0;
    int executionOrder_ = 0;
    // Routines it owns that have not finished: stopping them all when it is switched off (as every
    // pooled road piece's components are) looks through the scheduler's list only when there are some.
    int liveRoutines_ = 0;
    unsigned serial_ = 0;   // creation order
    std::size_t index_ = 0; // slot in the engine's component list
};

} // namespace td
