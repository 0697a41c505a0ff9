// Whole-game frame cost against the physics inside it: the endless mode driven by
// the autopilot with every system but drawing (the picture's cost depends on the
// device: see render_bench), and one Box2D step of that very world at the same
// moment, so that their ratio is one run's figure. Heap allocations per frame
// (operator new and malloc) are counted once play has settled.
#include "bench/EndlessGame.h"
#include "common/PlayerSettings.h"
#include "engine/core/AllocationCounter.h"
#include "game/GameManager.h"
#include "scenes/GameTables.h"
#include "ui/StartMenu.h"
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <vector>

namespace {

using bench::EndlessGame;
using bench::kFrame;

void BM_EndlessFrame(benchmark::State& state) {
    EndlessGame game;
    if (!game.loaded) {
        state.SkipWithError("game data did not load");
        return;
    }
    long long allocs = 0;
    const unsigned passes = game.ui->LayoutPasses();
    for (auto _ : state) {
        long long before = td::AllocationCount();
        game.engine->Tick(kFrame);
        allocs += td::AllocationCount() - before;
    }
    RunSummary s = CollectRunSummary();
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["perfect_drifts"] = s.perfectDrifts;
    state.counters["crashes"] = s.crashes;
    state.counters["bodies"] = game.physics->BodyCount();
    // The share of frames whose interface had changed and was laid out again.
    state.counters["layout_passes_per_frame"] =
        static_cast<double>(game.ui->LayoutPasses() - passes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EndlessFrame)->Unit(benchmark::kMicrosecond)->Iterations(30000);

// Box2D's own step of the same world after the same warm-up. Left to itself the world drifts
// away from play (nobody steers), so every second of steps (50) starts again from the saved moment;
// the restore is not timed.
void BM_PhysicsStepSameWorld(benchmark::State& state) {
    EndlessGame game;
    if (!game.loaded) {
        state.SkipWithError("game data did not load");
        return;
    }
    struct Saved {
        b2Body* body;
        b2Transform xf;
        b2Vec2 v;
        float w;
        bool awake;
    };
    b2World& world = game.physics->Native();
    std::vector<Saved> saved;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() != b2_staticBody)
            saved.push_back(
                {b, b->GetTransform(), b->GetLinearVelocity(), b->GetAngularVelocity(), b->IsAwake()});
    const int vi = game.physics->VelocityIterations(), pi = game.physics->PositionIterations();
    const float step = game.engine->GetTime().fixedDeltaTime; // the game's own physics step
    int n = 0;
    for (auto _ : state) {
        world.Step(step, vi, pi);
        if (++n == 50) {
            state.PauseTiming();
            n = 0;
            for (const Saved& s : saved) {
                s.body->SetTransform(s.xf.p, s.xf.q.GetAngle());
                s.body->SetLinearVelocity(s.v);
                s.body->SetAngularVelocity(s.w);
                s.body->SetAwake(s.awake);
            }
            state.ResumeTiming();
        }
    }
    state.counters["bodies"] = world.GetBodyCount();
    state.counters["contacts"] = world.GetContactCount();
}
BENCHMARK(BM_PhysicsStepSameWorld)->Unit(benchmark::kMicrosecond);

// One retry of the endless scene after three seconds of a run: what RETRY costs, the first frame of the
// new run included (its objects start there, and the old run's are freed), with the heap
// allocations it makes.
[[gnu::noinline]] void RetryAndFirstFrame(td::Engine& engine) {
    // As RETRY does: the new run starts at once, without the start screen.
    StartMenu::SkipNextOnce();
    GameManager::Instance()->RestartGame();
    engine.Tick(kFrame);
}

void BM_Retry(benchmark::State& state) {
    EndlessGame game;
    if (!game.loaded || !GameManager::Instance()) {
        state.SkipWithError("game data did not load");
        return;
    }
    long long allocs = 0;
    for (auto _ : state) {
        // Three seconds of the run first (not timed), so each retry leaves road, trails and coins behind.
        state.PauseTiming();
        for (int i = 0; i < 180; ++i)
            game.engine->Tick(kFrame);
        state.ResumeTiming();
        const long long before = td::AllocationCount();
        RetryAndFirstFrame(*game.engine);
        allocs += td::AllocationCount() - before;
    }
    state.counters["allocs_per_retry"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["bodies"] = game.physics->BodyCount();
}
BENCHMARK(BM_Retry)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

// The game's layers and sprites are registered before any benchmark builds a scene.
int main(int argc, char** argv) {
    RegisterGameTables();
    PlayerSettings::RegisterLanguages();
    PlayerSettings::ApplyLanguage("en");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
