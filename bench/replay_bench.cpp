// Verifying a replay: a two-minute endless run recorded by the autopilot through the game's own
// recording, then re-simulated by VerifyReplay (the entry point a server links) as fast as it goes.
// The goal is a two-minute run in at most 120 ms (the time per iteration); recording itself must not
// allocate in steady play ("allocs_per_recorded_frame").
#include "common/Replay.h"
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
#include "scenes/Replays.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kRunTicks = 120 * 60;

// The bytes of a two-minute run (its scene ends after 120 s), or empty when it did not last; and the
// heap allocations per frame while it was recorded, once play had settled (after ten seconds).
std::vector<std::uint8_t> RecordTwoMinutes(std::string& problem, double& allocsPerFrame) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("td_replay_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    td::Prefs::SetCurrent(prefs.get());
    td::Random::InitState(7);
    RegisterGameTables();
    GameContent content;
    if (!content.Load()) {
        problem = "game data did not load";
        return {};
    }
    {
        td::Engine engine;
        td::PhysicsWorld physics(&engine);
        td::InputSystem input;
        engine.AddSystem(&input);
        input.SetViewport(0, 0, 540, 960, 540, 960);
        td::AudioSystem audio(td::AudioSystemOptions{.backend = td::AudioBackend::Null});
        engine.AddSystem(&audio);
        td::RenderSystem render(&engine, nullptr);
        td::UiSystem ui(engine);
        GameOptions options;
        options.content = &content;
        options.post = &render.Post();
        options.autopilot = true;
        options.autopilotChasesMissions = false;
        RegisterGameScenes(engine, options);
        StartReplayRecording({dir.string(), dir.string()});
        engine.LoadSceneAdditive(kLoaderScene);
        long long allocs = 0;
        for (int i = 0; i <= kRunTicks; ++i) {
            const long long before = td::AllocationCount();
            engine.Tick(kFrame);
            if (i >= 600) allocs += td::AllocationCount() - before;
        }
        allocsPerFrame = static_cast<double>(allocs) / (kRunTicks - 600 + 1);
        FinishReplayRecording();
        engine.RemoveSystem(&audio);
        engine.RemoveSystem(&input);
    }
    td::Prefs::SetCurrent(nullptr);
    std::vector<std::uint8_t> bytes;
    if (!replay::ReadFileBytes((dir / "run-0001.tdr").string(), bytes, problem)) return {};
    fs::remove_all(dir);
    return bytes;
}

void BM_VerifyTwoMinuteRun(benchmark::State& state) {
    std::string problem;
    double allocsPerFrame = 0;
    const std::vector<std::uint8_t> bytes = RecordTwoMinutes(problem, allocsPerFrame);
    if (bytes.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    ReplayVerdict v;
    for (auto _ : state) {
        v = VerifyReplay(bytes);
        benchmark::DoNotOptimize(v.score);
    }
    if (!v.valid) state.SkipWithError(("the run did not verify: " + v.reason).c_str());
    state.counters["seconds_of_play"] = v.seconds;
    state.counters["score"] = v.score;
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.counters["allocs_per_recorded_frame"] = allocsPerFrame;
}
BENCHMARK(BM_VerifyTwoMinuteRun)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
