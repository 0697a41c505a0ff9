#pragma once
#include "engine/core/Routine.h"
#include <deque>
#include <vector>

namespace td {

struct RoutineTask {
    Routine::Handle root;
    std::coroutine_handle<> current;
    Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0;
    bool (*cond)(void*) = nullptr;
    void* condData = nullptr;
    bool invert = false;
    long long waitFrame = 0;
    std::uint32_t generation = 1;
    bool alive = false;
    bool running = false;
    bool stopRequested = false;
};

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    // Not copyable, because promises point at their task: a copied deque would leave them pointing
    // into the source.
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component* owner, Routine r);
    void Stop(RoutineHandle h);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle h) const;
    void Clear();
    std::size_t ActiveCount() const;

    // Resumes every routine whose wait is over; the end-of-frame phase resumes only EndOfFrame waits.
    void RunPhase(bool endOfFrame);

private:
    void Resume(RoutineTask& t);
    void Finish(RoutineTask& t);
    void Compact();
    std::deque<RoutineTask> tasks_; // stable addresses: promises point at their task
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> active_;
    bool dirty_ = false;
    bool endOfFrameDue_ = false; // a routine has paused until the end of the frame
};

} // namespace td
