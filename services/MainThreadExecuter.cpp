/*
 * Holds deferred actions in a ring buffer and runs them from a component's frame update, after the
 * platform dispatcher's batch.
 */
#include "services/MainThreadExecuter.h"
#include "platform/MainThreadDispatcher.h"
#include <utility>

namespace CorvidGames {

void ActionQueue::Enqueue(Action action) {
    if (count_ == ring_.size()) {
        std::vector<Action> bigger(ring_.size() * 2);
        // Unrolls the ring so the oldest action lands at index 0: with size 4 and head 3 the slots
        // are read 3, 0, 1, 2.
        for (std::size_t i = 0; i < count_; ++i)
            bigger[i] = std::move(ring_[(head_ + i) % ring_.size()]);
        ring_.swap(bigger);
        head_ = 0;
    }
    ring_[(head_ + count_) % ring_.size()] = std::move(action);
    ++count_;
}

bool ActionQueue::TryDequeue(Action& out) {
    if (count_ == 0) return false;
    out = std::move(ring_[head_]);
    head_ = (head_ + 1) % ring_.size();
    --count_;
    return true;
}

void ActionQueue::Clear() {
    Action drop;
    while (TryDequeue(drop))
        drop.reset();
    head_ = 0;
}

void MainThreadExecuter::Update() {
    MainThreadDispatcher::Shared().Drain();
    ActionQueue::Action action;
    while (ExecuteOnMainThread.TryDequeue(action)) {
        // The action has already left the ring, so it may enqueue more even when that reallocates
        // the ring.
        action();
        action.reset();
    }
}

} // namespace CorvidGames
