/*
 * Maps components to numbered slots so that a stored id can be checked before it is used. Of hands
 * out index and generation, Resolve gives the component back only while both still match, and
 * Invalidate and Release raise the generation to cut off older ids. Slots are reused through a
 * free list shared by the whole process.
 */
#include "engine/core/Handle.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include <vector>

namespace td {

namespace {
struct Slot {
    Component* component = nullptr;
    std::uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{Slot{}}; // slot 0 stays empty
    std::vector<std::uint32_t> free;
    // Room for every handled component of a run, so taking handles during play allocates nothing.
    Table() {
        slots.reserve(4096);
        free.reserve(4096);
    }
};
// Never freed: components of objects that outlive main may still release their slots.
Table& Slots() {
    static Table* t = new Table;
    return *t;
}
} // namespace

HandleSlots::Id HandleSlots::Of(Component* c) {
    Table& t = Slots();
    if (c->handleSlot_ == 0) {
        if (!t.free.empty()) {
            c->handleSlot_ = t.free.back();
            t.free.pop_back();
        } else {
            c->handleSlot_ = static_cast<std::uint32_t>(t.slots.size());
            t.slots.emplace_back();
        }
        t.slots[c->handleSlot_].component = c;
    }
    return {c->handleSlot_, t.slots[c->handleSlot_].generation};
}

Component* HandleSlots::Resolve(Id id) {
    const Table& t = Slots();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    if (s.generation != id.generation || !s.component || s.component->IsDestroyed()) return nullptr;
    // The component can still be there while its object is marked destroyed, so both are checked.
    if (s.component->object_ && s.component->object_->IsDestroyed()) return nullptr;
    return s.component;
}

void HandleSlots::Invalidate(Component* c) {
    if (c->handleSlot_ != 0) ++Slots().slots[c->handleSlot_].generation;
}

void HandleSlots::Release(Component* c) {
    if (c->handleSlot_ == 0) return;
    Table& t = Slots();
    Slot& s = t.slots[c->handleSlot_];
    s.component = nullptr;
    // Raised before the slot is reused, so an old id fails to match the next component placed
    // here.
    ++s.generation;
    t.free.push_back(c->handleSlot_);
    c->handleSlot_ = 0;
}

} // namespace td
