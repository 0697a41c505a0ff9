// Rendering costs: one drawn frame of the endless game at 540x960 on the software
// renderer against one full-screen blit of that renderer (their ratio is one run's
// figure), one headless frame of the sandbox and the heap allocations it makes once
// it has settled (goal: none), the start-up art, and re-rasterising a text that
// changes every frame.
#include "bench/EndlessGame.h"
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

// One whole drawn frame of the endless scene under the autopilot: the game, the world
// picture, bloom, the UI, finished in memory.
void BM_DrawnFrame(benchmark::State& state) {
    bench::EndlessGame game(true);
    if (!game.loaded) {
        state.SkipWithError("game data or the headless device did not load");
        return;
    }
    long long allocs = 0;
    for (auto _ : state) {
        long long before = td::AllocationCount();
        game.engine->Tick(bench::kFrame);
        allocs += td::AllocationCount() - before;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["renderers"] = game.render->LastFrame().drawn;
}
BENCHMARK(BM_DrawnFrame)->Unit(benchmark::kMicrosecond);

// The yardstick: one 540x960 texture copied over the picture with alpha blending, on
// the renderer BM_DrawnFrame draws with. Every pixel is half transparent, so each one
// is really blended.
void BM_FullScreenBlit(benchmark::State& state) {
    auto device = HeadlessDevice::Create(540, 960);
    if (!device) {
        state.SkipWithError("no headless device");
        return;
    }
    Image img(540, 960);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.Data()[y * img.Width() + x] = 0x80000000u |
                                              static_cast<std::uint32_t>((x * 255 / 540) << 16) |
                                              static_cast<std::uint32_t>((y * 255 / 960) << 8) | 0x40u;
    TexturePtr tex = Texture::FromImage(std::move(img), "blit");
    device->BeginFrame();
    const Rect full{0, 0, 540, 960};
    device->DrawTexture(tex.get(), full); // uploaded before timing
    device->Finish();
    for (auto _ : state) {
        device->DrawTexture(tex.get(), full);
        device->Finish();
    }
    device->EndFrame();
}
BENCHMARK(BM_FullScreenBlit)->Unit(benchmark::kMicrosecond);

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
