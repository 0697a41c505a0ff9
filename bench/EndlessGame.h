#pragma once
// The endless scene under the autopilot, ten seconds into play, as the benchmarks
// run it: every system of the game, with a picture drawn or not. One long run:
// steady play, without the restarts that chasing missions brings.
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/ui/UiSystem.h"
#include "scenes/GameScenes.h"
#include <memory>

namespace bench {

constexpr float kFrame = 1.0f / 60;
constexpr int kWarmFrames = 600;

struct EndlessGame {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    GameContent content;
    bool loaded = false;
    std::unique_ptr<td::Engine> engine;
    std::unique_ptr<td::PhysicsWorld> physics;
    std::unique_ptr<td::InputSystem> input;
    std::unique_ptr<td::AudioSystem> audio;
    std::unique_ptr<td::HeadlessDevice> device;
    std::unique_ptr<td::RenderSystem> render;
    std::unique_ptr<td::UiSystem> ui;

    // drawn: every frame is drawn at 540x960 by the software renderer, in memory, as
    // `--headless --draw` draws it; otherwise nothing is drawn, as in a plain headless run.
    explicit EndlessGame(bool drawn = false) {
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
        if (drawn) {
            device = td::HeadlessDevice::Create(540, 960);
            if (!device) {
                loaded = false;
                return;
            }
        }
        render = std::make_unique<td::RenderSystem>(engine.get(), device.get());
        render->SetLayersAfterPostEffects(td::SortingLayers::IdOf("Overlay"));
        render->SetSoftDivisor(4);
        ui = std::make_unique<td::UiSystem>(*engine);
        if (drawn) ui->AttachTo(*render);
        GameOptions options;
        options.content = &content;
        options.post = &render->Post();
        options.autopilot = true;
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
        device.reset();
        audio.reset();
        input.reset();
        physics.reset();
        engine.reset();
        td::Prefs::SetCurrent(nullptr);
    }
};

} // namespace bench
