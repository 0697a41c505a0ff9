/*
 * Keeps posted actions in a circular buffer under a mutex, with head_ at the oldest and count_
 * actions from there on. Drain moves the batch into running_ under the lock and runs it unlocked,
 * so an action can post again without deadlock. pending_ mirrors count_, which lets an idle frame
 * return without locking.
 */
#include "platform/MainThreadDispatcher.h"
#include <utility>

namespace CorvidGames {

// Zero becomes one, because the index is taken modulo the ring size and doubling zero would never
// make room.
MainThreadDispatcher::MainThreadDispatcher(std::size_t capacity) : ring_(capacity ? capacity : 1) {
    running_.reserve(ring_.size());
}

MainThreadDispatcher& MainThreadDispatcher::Shared() {
    static MainThreadDispatcher dispatcher;
    return dispatcher;
}

void MainThreadDispatcher::Grow() {
    std::vector<Item> bigger(ring_.size() * 2);
    // Unrolls the ring oldest first, since the modulo changes with the size: with four full slots
    // and head_ at 3, slots 3, 0, 1, 2 land in 0 to 3.
    for (std::size_t i = 0; i < count_; ++i)
        bigger[i] = std::move(ring_[(head_ + i) % ring_.size()]);
    ring_.swap(bigger);
    head_ = 0;
}

void MainThreadDispatcher::QueueOnMainThread(Action action, void* argument) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == ring_.size()) Grow();
    Item& slot = ring_[(head_ + count_) % ring_.size()];
    slot.action = std::move(action);
    slot.argument = argument;
    ++count_;
    pending_.store(count_, std::memory_order_release);
}

std::size_t MainThreadDispatcher::Drain() {
    // An action that drains again (nested) leaves the new posts for the next frame.
    if (pending_.load(std::memory_order_acquire) == 0 || draining_) return 0;
    draining_ = true;
    {
        // Move the batch out so that the actions run without the lock held.
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < count_; ++i) {
            Item& it = ring_[(head_ + i) % ring_.size()];
            running_.push_back(Item{std::move(it.action), it.argument});
        }
        head_ = 0;
        count_ = 0;
        pending_.store(0, std::memory_order_release);
    }
    const std::size_t n = running_.size();
    for (Item& it : running_)
        if (it.action) it.action(it.argument);
    running_.clear();
    draining_ = false;
    return n;
}

void MainThreadDispatcher::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < count_; ++i)
        ring_[(head_ + i) % ring_.size()].action.reset();
    head_ = 0;
    count_ = 0;
    pending_.store(0, std::memory_order_release);
}

} // namespace CorvidGames
