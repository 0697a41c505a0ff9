/*
 * Checks how work is handed to the main thread and in which order it runs. Threads post to
 * MainThreadDispatcher, whose Drain runs the waiting actions on the calling thread and leaves
 * those posted meanwhile for the next call. MainThreadExecuter empties its static queue during an
 * engine tick, including actions added while it does so, and drains the shared dispatcher as well.
 * ActionQueue is a growing ring that must stay first in, first out when it wraps or grows.
 */
#include "engine/core/Engine.h"
#include "platform/MainThreadDispatcher.h"
#include "services/MainThreadExecuter.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using CorvidGames::ActionQueue;
using CorvidGames::MainThreadDispatcher;
using CorvidGames::MainThreadExecuter;

TEST(MainThreadDispatcher, PostsFromSeveralThreadsRunOnTheMainThreadInOrderPerPoster) {
    MainThreadDispatcher d(8); // small, so the ring grows while the posters race
    constexpr int kThreads = 6, kEach = 5000;
    // Written without a lock, like `allOnMain`: the actions run inside Drain on this thread, and
    // the posters only create them.
    std::vector<std::vector<int>> seen(kThreads);
    const auto main = std::this_thread::get_id();
    std::atomic<int> ready{0};
    std::vector<std::thread> posters;
    bool allOnMain = true;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            // Each poster counts itself in and spins until all six are there, so that their posts
            // overlap and do not run one thread after another.
            ++ready;
            while (ready.load() < kThreads) {
            }
            for (int i = 0; i < kEach; ++i)
                d.QueueOnMainThread([&seen, &allOnMain, main, t, i](void*) {
                    allOnMain = allOnMain && std::this_thread::get_id() == main;
                    seen[static_cast<std::size_t>(t)].push_back(i);
                });
        });
    std::size_t ran = 0;
    // Drain while they post, as frames would.
    while (ran < static_cast<std::size_t>(kThreads * kEach)) {
        // Can be 0 when the posters are behind; the yield then gives them the processor.
        ran += d.Drain();
        std::this_thread::yield();
    }
    for (auto& p : posters)
        p.join();
    // The loop ends only at 30,000 actions, so this must add nothing. An action that ran twice
    // would push the total past the expected one.
    ran += d.Drain();
    EXPECT_EQ(ran, static_cast<std::size_t>(kThreads * kEach));
    EXPECT_TRUE(allOnMain);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[static_cast<std::size_t>(t)].size(), static_cast<std::size_t>(kEach)) << t;
        // Order is promised only within one poster; how the six interleave is left open.
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)], i) << "poster " << t;
    }
    EXPECT_EQ(d.Pending(), 0u);
}

TEST(MainThreadDispatcher, PassesTheArgumentAndLeavesPostsMadeWhileDrainingForTheNextFrame) {
    MainThreadDispatcher d;
    int value = 7, got = 0, later = 0;
    d.QueueOnMainThread(
        [&](void* arg) {
            got = *static_cast<int*>(arg);
            d.QueueOnMainThread([&](void*) { ++later; });
        },
        &value);
    // The action posts another one while it runs, yet the count is 1: the drain does not take up
    // what arrives after it began.
    EXPECT_EQ(d.Drain(), 1u);
    EXPECT_EQ(got, 7);
    EXPECT_EQ(later, 0) << "an action posted while draining runs in a later frame";
    EXPECT_EQ(d.Drain(), 1u);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(d.Drain(), 0u);
}

TEST(MainThreadExecuter, RunsFirstInFirstOutAndActionsEnqueuedWhileDrainingInTheSameFrame) {
    td::Engine engine;
    engine.CreateObject("exec")->AddComponent<MainThreadExecuter>();
    std::vector<int> order;
    // More than the queue's first capacity, so it grows once.
    for (int i = 0; i < 100; ++i)
        MainThreadExecuter::ExecuteOnMainThread.Enqueue([&order, i] { order.push_back(i); });
    // Queued behind the 100 others, this action adds a further one during the tick, so 1000 must
    // be last and the total 101.
    MainThreadExecuter::ExecuteOnMainThread.Enqueue(
        [&order] { MainThreadExecuter::ExecuteOnMainThread.Enqueue([&order] { order.push_back(1000); }); });
    int fromDispatcher = 0;
    MainThreadDispatcher::Shared().QueueOnMainThread([&](void*) { ++fromDispatcher; });
    engine.Tick(1.0f / 60);
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(order.back(), 1000) << "enqueued while draining, run in the same frame";
    EXPECT_EQ(fromDispatcher, 1) << "the executer pumps the platform dispatcher";
    // The queue is static and its actions refer to locals of this test, so none may be left to run
    // later.
    EXPECT_TRUE(MainThreadExecuter::ExecuteOnMainThread.Empty());
}

TEST(ActionQueue, WrapsAroundAndGrowsKeepingTheOrder) {
    ActionQueue q(4);
    std::vector<int> out;
    ActionQueue::Action a;
    int next = 0;
    for (int round = 0; round < 5; ++round) {
        // The rounds enqueue 3, 4, 5, 6 and 7 actions. With four slots, the second round wraps
        // past the end and the third needs a fifth slot while the oldest action is not in the
        // first one, the case where a plain copy would mix up the order.
        for (int i = 0; i < 3 + round; ++i) {
            const int v = next++;
            q.Enqueue([&out, v] { out.push_back(v); });
        }
        while (q.TryDequeue(a))
            a();
    }
    ASSERT_EQ(static_cast<int>(out.size()), next);
    for (int i = 0; i < next; ++i)
        EXPECT_EQ(out[static_cast<std::size_t>(i)], i);
}
