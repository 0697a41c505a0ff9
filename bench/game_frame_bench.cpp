// Whole-game frame cost: the endless mode driven by the autopilot, every system
// but drawing (the picture's cost depends on the device: see render_bench), and
// heap allocations per frame once play has settled.
#include "engine/audio/AudioSystem.h"
#include "engine/core/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "scenes/GameScenes.h"
#include "scenes/GameTables.h"
#include <benchmark/benchmark.h>

namespace {

void BM_EndlessFrame(benchmark::State& state) {
    auto prefs = td::Prefs::InMemory();
    td::Prefs::SetCurrent(prefs.get());
    td::Random::InitState(7);
    GameContent content;
    if (!content.Load()) {
        state.SkipWithError("game data did not load");
        return;
    }
    td::Engine engine;
    td::PhysicsWorld physics(&engine);
    td::InputSystem input;
    engine.AddSystem(&input);
    input.SetViewport(0, 0, 540, 960, 540, 960);
    td::AudioSystem audio({.backend = td::AudioBackend::Null});
    engine.AddSystem(&audio);
    td::RenderSystem render(&engine, nullptr);
    td::UiSystem ui(engine);
    GameOptions options;
    options.content = &content;
    options.post = &render.Post();
    options.autopilot = true;
    RegisterGameScenes(engine, options);
    engine.LoadSceneAdditive(kLoaderScene);
    for (int i = 0; i < 600; ++i)
        engine.Tick(1.0f / 60);
    long long allocs = 0;
    for (auto _ : state) {
        long long before = td::AllocationCount();
        engine.Tick(1.0f / 60);
        allocs += td::AllocationCount() - before;
    }
    RunSummary s = CollectRunSummary();
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["perfect_drifts"] = s.perfectDrifts;
    state.counters["crashes"] = s.crashes;
    td::Prefs::SetCurrent(nullptr);
}
BENCHMARK(BM_EndlessFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace

// The game's layers and sprites are registered before any benchmark builds a scene.
int main(int argc, char** argv) {
    RegisterGameTables();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
