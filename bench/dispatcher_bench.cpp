// The main-thread dispatcher: posting and draining a frame's worth of actions,
// from the main thread and from a second thread, and the executer's own queue.
// allocs_per_iter counts heap allocations once the queues are warm (expected 0).
#include "engine/core/AllocationCounter.h"
#include "platform/MainThreadDispatcher.h"
#include "services/MainThreadExecuter.h"
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>

using CorvidGames::ActionQueue;
using CorvidGames::MainThreadDispatcher;

namespace {

struct Payload {
    long long* sum;
    int value;
    void operator()(void*) const { *sum += value; }
};

// Posts N actions, then drains them (one frame's work).
void BM_DispatcherPostDrain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    MainThreadDispatcher d;
    long long sum = 0;
    for (int warm = 0; warm < 4; ++warm) {
        for (int i = 0; i < n; ++i)
            d.QueueOnMainThread(Payload{&sum, i});
        d.Drain();
    }
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = td::AllocationCount();
        for (int i = 0; i < n; ++i)
            d.QueueOnMainThread(Payload{&sum, i});
        d.Drain();
        allocs += td::AllocationCount() - before;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_action"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_iter"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DispatcherPostDrain)->Arg(1)->Arg(16)->Arg(256);

// A second thread posts batches of 64 while the main thread drains each one: the whole hand-over.
void BM_DispatcherCrossThread(benchmark::State& state) {
    MainThreadDispatcher d(1024);
    std::atomic<bool> stop{false};
    std::atomic<long long> posted{0};
    long long sum = 0;
    std::thread poster([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            if (d.Pending() < 64) {
                d.QueueOnMainThread(Payload{&sum, 1});
                posted.fetch_add(1, std::memory_order_relaxed);
            } else {
                std::this_thread::yield();
            }
        }
    });
    long long drained = 0;
    for (int warm = 0; warm < 100; ++warm)
        drained += static_cast<long long>(d.Drain());
    long long allocs = 0;
    long long timed = 0;
    for (auto _ : state) {
        // A frame: wait for a batch of 64 from the poster, then drain it.
        while (d.Pending() < 64) {
        }
        const long long before = td::AllocationCount();
        timed += static_cast<long long>(d.Drain());
        allocs += td::AllocationCount() - before;
    }
    drained += timed;
    stop = true;
    poster.join();
    drained += static_cast<long long>(d.Drain());
    benchmark::DoNotOptimize(sum);
    state.counters["actions_per_drain"] =
        static_cast<double>(timed) / static_cast<double>(state.iterations());
    // Real time per action from the poster's post to its run on the main thread (throughput).
    state.counters["ns_per_action"] = benchmark::Counter(
        static_cast<double>(timed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Allocations during the timed drains, whichever thread made them.
    state.counters["allocs_per_iter"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DispatcherCrossThread)->UseRealTime();

void BM_ExecuterQueue(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ActionQueue q;
    long long sum = 0;
    ActionQueue::Action a;
    for (int i = 0; i < n; ++i)
        q.Enqueue([&sum] { ++sum; });
    while (q.TryDequeue(a))
        a();
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = td::AllocationCount();
        for (int i = 0; i < n; ++i)
            q.Enqueue([&sum] { ++sum; });
        while (q.TryDequeue(a))
            a();
        allocs += td::AllocationCount() - before;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["ns_per_action"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_iter"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExecuterQueue)->Arg(16)->Arg(256);

} // namespace

BENCHMARK_MAIN();
