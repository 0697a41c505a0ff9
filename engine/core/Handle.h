#pragma once
// Checked references to components, as tween handles are: a handle carries the
// generation of its component's slot. When the component is destroyed, or
// handed back to its pool (InvalidateHandles), the generation moves on and
// every handle taken before reads as null.
//
//   td::Handle<Pin> pin(activePin);
//   ...
//   if (Pin* p = pin.Get()) p->RopeConnected();  // null once the pin is gone or recycled
#include <cstdint>

namespace td {

class Component;

// The slot table behind handles (one per process; slots are reused).
class HandleSlots {
public:
    struct Id {
        std::uint32_t index = 0; // 0: no component
        std::uint32_t generation = 0;
    };
    // The component's current id, giving it a slot on first use.
    static Id Of(Component* c);
    // The component the id still names, or nullptr.
    static Component* Resolve(Id id);
    // Every id given out for the component so far stops resolving.
    static void Invalidate(Component* c);
    // The component is going away: its slot is freed.
    static void Release(Component* c);
};

template <class T> class Handle {
public:
    Handle() = default;
    explicit Handle(T* c) : id_(c ? HandleSlots::Of(c) : HandleSlots::Id{}) {}
    // The component, or nullptr once it was destroyed or handed back to its pool.
    T* Get() const { return static_cast<T*>(HandleSlots::Resolve(id_)); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { id_ = {}; }

private:
    HandleSlots::Id id_;
};

} // namespace td
