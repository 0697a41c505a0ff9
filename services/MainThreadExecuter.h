#pragma once
// The game's own main-thread queue: parameterless actions enqueued from the
// main thread and run, oldest first, in the next frame update of any executer.
// It has no lock; work from other threads goes through the platform dispatcher,
// which the executer pumps in the same update.
#include "engine/core/Component.h"
#include "engine/core/SmallFunction.h"
#include <cstddef>
#include <vector>

namespace CorvidGames {

// A first-in-first-out ring of actions that grows only past its largest fill.
class ActionQueue {
public:
    using Action = td::SmallFunction<void(), 48>;
    ActionQueue() : ActionQueue(64) {}
    explicit ActionQueue(std::size_t capacity) : ring_(capacity ? capacity : 1) {}
    void Enqueue(Action action);
    // False when empty.
    bool TryDequeue(Action& out);
    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    void Clear();

private:
    std::vector<Action> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

class MainThreadExecuter : public td::Component {
public:
    // Shared by every executer; main thread only.
    static inline ActionQueue ExecuteOnMainThread;

    // Runs the platform dispatcher's batch, then this queue until it is empty
    // (actions enqueued while draining run in the same frame).
    void Update() override;
};

} // namespace CorvidGames
