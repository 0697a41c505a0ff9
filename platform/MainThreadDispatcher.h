#pragma once
// The platform's main-thread dispatcher: any thread posts an action with one
// argument, the main thread runs it during a later frame, oldest first.
// Posting takes a short lock and copies the action into a ring that only grows
// when more actions wait at once than ever before, so steady posting and
// draining allocate nothing.
#include "engine/core/SmallFunction.h"
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace CorvidGames {

class MainThreadDispatcher {
public:
    using Action = td::SmallFunction<void(void*), 48>;

    explicit MainThreadDispatcher(std::size_t capacity = 256);
    MainThreadDispatcher(const MainThreadDispatcher&) = delete;
    MainThreadDispatcher& operator=(const MainThreadDispatcher&) = delete;

    // The one the game posts to; drained by the main-thread executer each frame.
    static MainThreadDispatcher& Shared();

    // Safe from any thread.
    void QueueOnMainThread(Action action, void* argument = nullptr);
    // Main thread only: runs the actions queued before the call and returns how many ran.
    // Actions they post run at the next drain, in a later frame.
    std::size_t Drain();
    // Actions waiting (a snapshot when other threads post).
    std::size_t Pending() const { return pending_.load(std::memory_order_acquire); }
    // Drops every waiting action (tests, shutdown).
    void Clear();

private:
    struct Item {
        Action action;
        void* argument = nullptr;
    };
    void Grow();

    mutable std::mutex mutex_;
    std::vector<Item> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::atomic<std::size_t> pending_{0};
    std::vector<Item> running_; // main thread only: the batch being run
    bool draining_ = false;
};

} // namespace CorvidGames
