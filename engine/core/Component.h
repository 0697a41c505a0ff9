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

protected:
    Component() = default;

public:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class Engine;
    friend class HandleSlots;
    SceneObject* object_ = nullptr;
    std::uint32_t handleSlot_ = 0; // its slot in the handle table, once a handle names it
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledDelivered_ = false;
    bool destroyed_ = false;
    bool pendingLifecycle_ = false;
    std::size_t index_ = 0; // slot in the engine's component list
};

} // namespace td
