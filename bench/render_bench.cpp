// Rendering costs: one headless frame of the sandbox at 540x960 and the heap
// allocations it makes once it has settled (goal: none), the start-up art, and
// re-rasterising a text that changes every frame.
#include "common/PlayerSettings.h"
#include "engine/core/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/TextRenderer.h"
#include "scenes/GameTables.h"
#include "scenes/SandboxScene.h"
#include <benchmark/benchmark.h>
#include <string>

using namespace td;

namespace {

void BM_SandboxFrame(benchmark::State& state) {
    auto device = HeadlessDevice::Create(540, 960);
    if (!device) {
        state.SkipWithError("no headless device");
        return;
    }
    Engine engine;
    RenderSystem render(&engine, device.get());
    RegisterSandboxScene(engine);
    engine.LoadSceneAdditive("Sandbox");
    render.Post().bloomIntensity = static_cast<float>(state.range(0)) / 100.0f;
    // Long enough for the car to lap the track once, so every pool has grown.
    for (int i = 0; i < 240; ++i)
        engine.Tick(1.0f / 60.0f);
    long long allocs = 0;
    for (auto _ : state) {
        long long before = td::AllocationCount();
        engine.Tick(1.0f / 60.0f);
        allocs += td::AllocationCount() - before;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["renderers"] = render.LastFrame().renderers;
}
// Argument: bloom intensity in percent (the sandbox's own setting is 55).
BENCHMARK(BM_SandboxFrame)->Arg(55)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_StartupArt(benchmark::State& state) {
    for (auto _ : state) {
        SpriteFactory::Instance().Clear();
        benchmark::DoNotOptimize(SpriteFactory::Instance().BuildStartupSet());
    }
    state.counters["sprites"] = SpriteFactory::StandardCount();
}
BENCHMARK(BM_StartupArt)->Unit(benchmark::kMillisecond);

void BM_ChangingText(benchmark::State& state) {
    auto device = HeadlessDevice::Create(540, 960);
    if (!device) {
        state.SkipWithError("no headless device");
        return;
    }
    Engine engine;
    RenderSystem render(&engine, device.get());
    SceneObject* cam = engine.CreateObject("cam");
    cam->SetPosition(Vec3{0, 0, -10});
    cam->AddComponent<Camera>()->SetOrthographicSize(8.5f);
    auto* text = engine.CreateObject("score")->AddComponent<TextRenderer>("0", 1.5f);
    int n = 0;
    std::string s;
    for (auto _ : state) {
        s = std::to_string(++n);
        text->SetText(s);
        engine.Tick(1.0f / 60.0f);
    }
    state.counters["rasters"] = text->RasterCount();
}
BENCHMARK(BM_ChangingText)->Unit(benchmark::kMicrosecond);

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
