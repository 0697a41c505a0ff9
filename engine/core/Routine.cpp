/*
 * Runs coroutines as scheduled tasks. Starting one runs it at once up to its first wait; the await
 * records in the task what it waits for, and each phase walk resumes the tasks whose wait is over.
 * Finishing a task destroys its frame but leaves its index in the active list until compaction,
 * which alone returns used slots for reuse. Coroutine frames come from free lists that take no
 * lock, so routines must stay on one thread.
 */
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include <cstdlib>
#include <exception>
#include <new>

namespace td {

namespace detail {
namespace {
// Free lists of coroutine frames by 64-byte size class.
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 64; // frames up to 4 KiB are recycled
struct FreeNode {
    FreeNode* next;
};
FreeNode* g_free[kClasses] = {};
std::size_t ClassOf(std::size_t n) {
    // Rounds up: 65 bytes is class 2, a 128-byte frame. Class 63 (4032 bytes) is the largest
    // recycled.
    return (n + kClassSize - 1) / kClassSize;
}
} // namespace

namespace {
// Frames of a size come in batches: a pool of objects running the same routine (coins in flight,
// sounds waiting to end) finds its frames ready at its first rush, not one by one.
constexpr std::size_t kBatch = 64;
// The first routine readies a batch of each common size, so play never waits on the heap for one.
constexpr std::size_t kCommonClasses = 16; // up to 1 KiB

void Refill(std::size_t c) {
    // One block is cut into kBatch frames, 8192 bytes for class 2. The frames cannot be deleted
    // singly, so they only go back to the free list.
    char* block = static_cast<char*>(::operator new(kBatch* c* kClassSize));
    for (std::size_t i = 0; i < kBatch; ++i) {
        auto* f = reinterpret_cast<FreeNode*>(block + i * c * kClassSize);
        f->next = g_free[c];
        g_free[c] = f;
    }
}
} // namespace

void* RoutineFrameAlloc(std::size_t n) {
    static const bool ready = [] {
        for (std::size_t c = 1; c <= kCommonClasses; ++c)
            Refill(c);
        return true;
    }();
    (void)ready;
    std::size_t c = ClassOf(n);
    if (c < kClasses) {
        if (!g_free[c]) Refill(c);
        FreeNode* f = g_free[c];
        g_free[c] = f->next;
        return f;
    }
    return ::operator new(n);
}

void RoutineFrameFree(void* p, std::size_t n) {
    // n must be the size given at allocation, since it alone picks the list or the heap.
    std::size_t c = ClassOf(n);
    if (c < kClasses) {
        auto* f = static_cast<FreeNode*>(p);
        f->next = g_free[c];
        g_free[c] = f;
        return;
    }
    ::operator delete(p);
}

void SuspendOn(Routine::Handle h, WaitKind kind, double until, bool (*cond)(void*), void* condData,
               bool invert) {
    RoutineTask* t = h.promise().task;
    if (!t) {
        Log::Error("A routine awaited outside the scheduler; it will never resume");
        return;
    }
    // The suspended coroutine may differ from the task's root, so the scheduler resumes current
    // but destroys root.
    t->current = h;
    t->wait = kind;
    t->until = until;
    t->cond = cond;
    t->condData = condData;
    t->invert = invert;
    t->waitFrame = Time::State().frameCount;
}
} // namespace detail

void Routine::promise_type::unhandled_exception() {
    Log::Error("A routine threw an exception; the game cannot continue safely");
    std::terminate();
}

void Wait::await_suspend(Routine::Handle h) const {
    // The deadline is absolute and fixed here: 1.5 seconds awaited at time 12 ends at 13.5.
    detail::SuspendOn(h, WaitKind::GameTime, Time::State().time + seconds, nullptr, nullptr, false);
}
void WaitRealtime::await_suspend(Routine::Handle h) const {
    detail::SuspendOn(h, WaitKind::RealTime, Time::State().unscaledTime + seconds, nullptr, nullptr, false);
}

RoutineScheduler::RoutineScheduler() {
    // Room for a busy scene's routines up front; more grow as needed.
    constexpr std::uint32_t kTasks = 512;
    for (std::uint32_t i = 0; i < kTasks; ++i)
        tasks_.emplace_back();
    free_.reserve(kTasks * 2);
    active_.reserve(kTasks * 2);
    // Pushed in reverse so that slot 0 is handed out first.
    for (std::uint32_t i = kTasks; i-- > 0;)
        free_.push_back(i);
}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine r) {
    if (!r.Valid()) return {};
    std::uint32_t idx;
    if (!free_.empty()) {
        idx = free_.back();
        free_.pop_back();
    } else {
        idx = static_cast<std::uint32_t>(tasks_.size());
        tasks_.emplace_back();
    }
    RoutineTask& t = tasks_[idx];
    t.root = r.Release();
    t.current = t.root;
    t.owner = owner;
    if (owner) ++owner->liveRoutines_;
    t.alive = true;
    t.stopRequested = false;
    t.wait = WaitKind::None;
    // The frame keeps this address, so tasks_ must never move its elements. It has to be set
    // before Resume, because the first await reads it.
    t.root.promise().task = &t;
    active_.push_back(idx);
    // Taken before Resume: a routine that ends in its first run bumps the generation, and the
    // caller's handle then correctly reads as not running.
    RoutineHandle h{idx, t.generation};
    Resume(t);
    return h;
}

void RoutineScheduler::Resume(RoutineTask& t) {
    // Reset first, as the await inside resume() writes the next wait.
    t.wait = WaitKind::None;
    t.running = true;
    t.current.resume();
    t.running = false;
    if (t.wait == WaitKind::EndOfFrame) endOfFrameDue_ = true;
    if (t.stopRequested || t.root.done()) Finish(t);
}

void RoutineScheduler::Finish(RoutineTask& t) {
    if (!t.alive) return;
    // A frame cannot be destroyed while it executes, so the stop is only noted and Resume finishes
    // the task once control returns.
    if (t.running) {
        t.stopRequested = true;
        return;
    }
    t.alive = false;
    ++t.generation;
    auto root = t.root;
    t.root = {};
    t.current = {};
    if (t.owner) --t.owner->liveRoutines_;
    t.owner = nullptr;
    dirty_ = true;
    // Destroyed last, because destructors in the frame may call back into the scheduler and must
    // find this task already dead.
    if (root) root.destroy();
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    return h.Valid() && h.index < tasks_.size() && tasks_[h.index].alive &&
           tasks_[h.index].generation == h.generation && !tasks_[h.index].stopRequested;
}

void RoutineScheduler::Stop(RoutineHandle h) {
    if (!IsRunning(h)) return;
    Finish(tasks_[h.index]);
}

void RoutineScheduler::StopAll(const Component* owner) {
    // A null owner skips this shortcut and stops the routines that have no owner.
    if (owner && owner->liveRoutines_ == 0) return;
    for (auto idx : active_) {
        RoutineTask& t = tasks_[idx];
        if (t.alive && t.owner == owner) Finish(t);
    }
}

void RoutineScheduler::Clear() {
    for (auto idx : active_) {
        RoutineTask& t = tasks_[idx];
        t.running = false;
        Finish(t);
    }
    Compact();
}

std::size_t RoutineScheduler::ActiveCount() const {
    std::size_t n = 0;
    for (auto idx : active_)
        n += tasks_[idx].alive;
    return n;
}

void RoutineScheduler::Compact() {
    if (!dirty_) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < active_.size(); ++r) {
        auto idx = active_[r];
        // A slot becomes free only as it leaves active_; otherwise a reused slot could be listed
        // twice.
        if (tasks_[idx].alive)
            active_[w++] = idx;
        else
            free_.push_back(idx);
    }
    active_.resize(w);
    dirty_ = false;
}

void RoutineScheduler::RunPhase(bool endOfFrame) {
    // Only routines waiting for the end of the frame run there: without one the walk is skipped.
    if (endOfFrame) {
        if (!endOfFrameDue_) return;
        // Cleared before the walk, so a routine that awaits the end of frame again sets it for the
        // next one.
        endOfFrameDue_ = false;
    }
    Compact();
    const TimeState& ts = Time::State();
    // Routines started during the walk lie past n and are not visited until a later one. Indexing
    // stays valid if active_ grows.
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineTask& t = tasks_[active_[i]];
        if (!t.alive || t.running) continue;
        bool ready = false;
        switch (t.wait) {
        case WaitKind::EndOfFrame:
            ready = endOfFrame;
            break;
        case WaitKind::NextFrame:
            ready = !endOfFrame && ts.frameCount > t.waitFrame;
            break;
        case WaitKind::GameTime:
            // The frame test makes even a zero wait last until the next frame. The small tolerance
            // absorbs rounding in the summed time.
            ready = !endOfFrame && ts.frameCount > t.waitFrame && ts.time >= t.until - 1e-9;
            break;
        case WaitKind::RealTime:
            ready = !endOfFrame && ts.frameCount > t.waitFrame && ts.unscaledTime >= t.until - 1e-9;
            break;
        case WaitKind::Condition:
            // With invert set, the routine resumes once the condition turns false. The condition
            // is not polled in the frame that began the wait.
            ready = !endOfFrame && ts.frameCount > t.waitFrame && (t.cond(t.condData) != t.invert);
            break;
        case WaitKind::None:
            break;
        }
        if (ready) Resume(t);
    }
    Compact();
}

} // namespace td
