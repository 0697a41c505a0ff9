// Engine core costs: tween updates, routine resumption, pool churn, and heap
// allocations per frame once play has settled.
#include "engine/core/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "framework/ObjectPooler.h"
#include <benchmark/benchmark.h>

using namespace td;

namespace {

// Carries no behaviour of its own; BM_SteadyFrame needs some component to call StartRoutine on.
struct Host : Component {};

// Both hooks are empty, so the churn figure holds the pooler's own cost and no work by the pooled
// object.
struct Spark : CorvidGames::PoolableObject {
    void Init() override {}
    void WashOut() override {}
};

// Never finishes, so the number of live routines stays fixed during a run. Each round resumes once
// from a timed wait and once from a plain next-frame wait, which exercises both kinds.
Routine Pulse(float period) {
    for (;;) {
        co_await Wait(period);
        co_await NextFrame{};
    }
}

// Starts a looping tween on each object; completion restarts nothing, so the live count stays put.
void StartTweens(std::vector<SceneObject*>& objs, Ease ease = Ease::InOutSine) {
    // Durations run from 0.5 s for the first object to 1.499 s for the thousandth, so the turning
    // points spread over many frames instead of falling on one.
    for (std::size_t i = 0; i < objs.size(); ++i)
        Tween::MoveLocal(objs[i], Vec3{static_cast<float>(i % 7), 1, 0},
                         0.5f + 0.001f * static_cast<float>(i))
            .SetLoop(LoopType::PingPong, -1)
            .SetEase(ease);
}

void BM_TweenUpdate(benchmark::State& state) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    std::vector<SceneObject*> objs;
    for (int i = 0; i < n; ++i)
        objs.push_back(engine.CreateObject("t"));
    StartTweens(objs, state.range(1) ? Ease::Linear : Ease::InOutSine);
    // Ten untimed steps keep the tweens' first-step work out of the figure.
    for (int i = 0; i < 10; ++i)
        engine.Tweens().Step(1.0f / 60, 1.0f / 60, false);
    for (auto _ : state)
        engine.Tweens().Step(1.0f / 60, 1.0f / 60, false);
    state.SetItemsProcessed(state.iterations() * n);
    // A rate that is then inverted gives time per item: 1000 tweens stepped in 20 microseconds
    // show as 20 ns.
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Second argument 1: linear easing, so the figure shows the facility's own cost.
BENCHMARK(BM_TweenUpdate)->Args({1000, 0})->Args({1000, 1});

void BM_TweenStart(benchmark::State& state) {
    Engine engine;
    SceneObject* o = engine.CreateObject("t");
    // Having 64 tweens alive at once and then stopping them lets the tween storage grow before
    // anything is counted.
    for (int i = 0; i < 64; ++i)
        Tween::Value(o, 0.0f, 1.0f, 1.0f);
    engine.Tweens().StopEverything();
    long long before = 0, allocs = 0;
    for (auto _ : state) {
        before = td::AllocationCount();
        auto h = Tween::Scale(o, Vec3{2, 2, 2}, 0.3f).SetEase(Ease::OutBack).SetOnComplete([o] { (void)o; });
        // Read before Stop and Step, so only the start and its two setters are counted, not the
        // clean-up.
        allocs += td::AllocationCount() - before;
        h.Stop();
        engine.Tweens().Step(0, 0, false); // recycle the record
    }
    state.counters["allocs_per_start"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TweenStart);

// A whole frame with 1000 tweens, 1000 routines and pool churn; reports allocations per frame.
void BM_SteadyFrame(benchmark::State& state) {
    Engine engine;
    auto prefs = Prefs::InMemory();
    Prefs::SetCurrent(prefs.get());
    auto* poolObj = engine.CreateObject("pool");
    auto* pool = poolObj->AddComponent<CorvidGames::ObjectPooler>();
    pool->ItemsToPool.push_back(CorvidGames::ObjPoolEntry::Of<Spark>(
        [](SceneObject* parent) {
            auto* o = Engine::Current().CreateObject("spark", parent);
            o->AddComponent<Spark>();
            return o;
        },
        64, true));
    std::vector<SceneObject*> objs;
    for (int i = 0; i < 1000; ++i)
        objs.push_back(engine.CreateObject("t"));
    StartTweens(objs);
    auto* host = engine.CreateObject("host")->AddComponent<Host>();
    // Periods from 0.05 s to 0.1499 s spread the wake-ups over different frames.
    for (int i = 0; i < 1000; ++i)
        host->StartRoutine(Pulse(0.05f + 0.0001f * static_cast<float>(i)));
    std::vector<Spark*> live;
    // At most eight objects are held at once and clear() keeps the capacity, so this vector adds
    // no allocation to the count.
    live.reserve(64);
    engine.Tick(1.0f / 60); // the pool fills before its first frame
    auto frame = [&](int k) {
        // Take and give back a few pooled objects every frame.
        for (int j = 0; j < 8; ++j)
            live.push_back(pool->GetPooledObject<Spark>());
        for (auto* s : live)
            s->Deactivate();
        live.clear();
        // At 60 frames a second 0.2 s is about 12 frames, so this tween is over before the next
        // one starts 30 frames later.
        if (k % 30 == 0) Tween::Alpha(objs[static_cast<std::size_t>(k) % objs.size()], 0.5f, 0.2f);
        engine.Tick(1.0f / 60);
    };
    for (int k = 0; k < 120; ++k)
        frame(k);
    long long allocs = 0;
    int k = 0;
    for (auto _ : state) {
        long long before = td::AllocationCount();
        frame(k++);
        allocs += td::AllocationCount() - before;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["live_routines"] = static_cast<double>(engine.Routines().ActiveCount());
    state.counters["live_tweens"] = static_cast<double>(engine.Tweens().ActiveCount());
    // The store is a local that dies on return, so the current pointer must be cleared first or it
    // would dangle.
    Prefs::SetCurrent(nullptr);
}
BENCHMARK(BM_SteadyFrame);

} // namespace

BENCHMARK_MAIN();
