// Whole-game frame cost against the physics inside it: the endless mode driven by
// the autopilot with every system but drawing (the picture's cost depends on the
// device: see render_bench), and one Box2D step of that very world at the same
// moment, so that their ratio is one run's figure. Heap allocations per frame
// (operator new and malloc) are counted once play has settled.
#include "common/PlayerSettings.h"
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
#include <box2d/box2d.h>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kWarmFrames = 600;

// The endless scene under the autopilot, ten seconds into play.
struct EndlessGame {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    GameContent content;
    bool loaded = false;
    std::unique_ptr<td::Engine> engine;
    std::unique_ptr<td::PhysicsWorld> physics;
    std::unique_ptr<td::InputSystem> input;
    std::unique_ptr<td::AudioSystem> audio;
    std::unique_ptr<td::RenderSystem> render;
    std::unique_ptr<td::UiSystem> ui;

    EndlessGame() {
        td::Prefs::SetCurrent(prefs.get());
        td::Random::InitState(7);
        loaded = content.Load();
        if (!loaded) return;
        engine = std::make_unique<td::Engine>();
        physics = std::make_unique<td::PhysicsWorld>(engine.get());
        input = std::make_unique<td::InputSystem>();
        engine->AddSystem(input.get());
        input->SetViewport(0, 0, 540, 960, 540, 960);
        audio = std::make_unique<td::AudioSystem>(td::AudioSystemOptions{.backend = td::AudioBackend::Null});
        engine->AddSystem(audio.get());
        render = std::make_unique<td::RenderSystem>(engine.get(), nullptr);
        ui = std::make_unique<td::UiSystem>(*engine);
        GameOptions options;
        options.content = &content;
        options.post = &render->Post();
        options.autopilot = true;
        // One long run: steady play, without the restarts that chasing missions brings.
        options.autopilotChasesMissions = false;
        RegisterGameScenes(*engine, options);
        engine->LoadSceneAdditive(kLoaderScene);
        for (int i = 0; i < kWarmFrames; ++i)
            engine->Tick(kFrame);
    }
    ~EndlessGame() {
        if (engine) {
            engine->RemoveSystem(audio.get());
            engine->RemoveSystem(input.get());
        }
        ui.reset();
        render.reset();
        audio.reset();
        input.reset();
        physics.reset();
        engine.reset();
        td::Prefs::SetCurrent(nullptr);
    }
};

void BM_EndlessFrame(benchmark::State& state) {
    EndlessGame game;
    if (!game.loaded) {
        state.SkipWithError("game data did not load");
        return;
    }
    long long allocs = 0;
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
