/*
 * Lets a component be switched, run routines and follow placement changes, handing most of the
 * work to the engine that owns its object; with no object, SetEnabled only records the flag and
 * routines are refused.
 */
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace td {

Component::~Component() {
    HandleSlots::Release(this);
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (object_ && object_->WatchedStructure()) object_->NoteLayoutChange();
    if (object_) object_->GetEngine().RefreshComponent(this);
}

RoutineHandle Component::StartRoutine(Routine r) {
    if (destroyed_ || !enabled_ || !object_ || !object_->ActiveInHierarchy()) {
        Log::Warning("A routine could not start because " + TypeName() + " on \"" +
                     (object_ ? object_->Name() : std::string("?")) + "\" is not active");
        return {};
    }
    return object_->GetEngine().Routines().Start(this, std::move(r));
}

void Component::StopRoutine(RoutineHandle h) {
    if (object_) object_->GetEngine().Routines().Stop(h);
}

void Component::StopAllRoutines() {
    if (object_) object_->GetEngine().Routines().StopAll(this);
}

void Component::WatchPlacement(bool on) {
    // The early return on an unchanged value keeps watchers_ balanced: asking twice still counts
    // this component once in the object's tally.
    if (on == watchesPlacement_ || !object_) return;
    watchesPlacement_ = on;
    if (on)
        ++object_->watchers_;
    else
        --object_->watchers_;
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter; if it fails, the
    // raw typeid name is returned instead.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                             std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(mangled);
}

} // namespace td
