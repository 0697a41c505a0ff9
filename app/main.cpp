// The program: reads the command line, opens the store, picks the backends and
// runs the frame loop (a window with a real clock, or headless at a fixed 60 Hz).
#include "app/Options.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBank.h"
#include "engine/content/Assets.h"
#include "engine/core/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/SdlEvents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsDump.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SdlWindowDevice.h"
#include "engine/ui/UiSystem.h"
#include "scenes/GameScenes.h"
#include "scenes/GameTables.h"
#include "scenes/SceneRegistry.h"
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

namespace {

struct FrameStats {
    long long frames = 0;
    double seconds = 0; // time spent inside Tick
    long long allocsAfterWarmup = 0;
    long long warmFrames = 0;
};

void WireViewport(td::InputSystem& input, td::RenderDevice& device) {
    td::IntSize view = device.ViewSize();
    input.SetViewport(device.ViewRectInWindow(), device.WindowSize(),
                      td::Vec2{static_cast<float>(view.w), static_cast<float>(view.h)});
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    std::string error;
    if (!ParseOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "tetherdrift: %s\n%s", error.c_str(), Usage());
        return 2;
    }
    if (opt.help) {
        std::fputs(Usage(), stdout);
        return 0;
    }
    if (!opt.assets.empty()) td::SetAssetsDirOverride(opt.assets);

    std::unique_ptr<td::Prefs> prefs = td::Prefs::OpenDefault(opt.dataDir);
    if (opt.prefsDump) {
        td::DumpPrefs(*prefs, std::cout);
        return 0;
    }
    td::Prefs::SetCurrent(prefs.get());

    GameContent content;
    if (!content.Load()) {
        std::fprintf(stderr, "tetherdrift: the game data has problems:\n");
        for (const std::string& e : content.errors)
            std::fprintf(stderr, "  %s\n", e.c_str());
        return 2;
    }

    std::uint64_t seed =
        opt.seedSet ? opt.seed
                    : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    td::Random::InitState(seed);
    RegisterGameTables();

    td::ApplySdlInputHints();
    td::Engine engine;
    td::PhysicsWorld physics(&engine);
    td::InputSystem input;
    engine.AddSystem(&input);
    td::AudioSystem audio(
        {.backend = opt.headless ? td::AudioBackend::Null : td::AudioBackend::Sdl, .muted = opt.mute});
    engine.AddSystem(&audio);
    td::SoundBank::Shared().Preload(audio);

    std::unique_ptr<td::RenderDevice> device;
    if (!opt.headless) {
        td::WindowOptions wo;
        wo.width = opt.windowW;
        wo.height = opt.windowH;
        device = td::SdlWindowDevice::Create(wo);
        if (!device) {
            td::Log::Error(
                "No window could be opened (no display?). Running headless; use --headless to ask for it.");
            opt.headless = true;
        }
    }
    if (!device) device = td::HeadlessDevice::Create(opt.windowW, opt.windowH);
    // Platform events: from SDL with a window; headless runs have a queue nothing feeds yet.
    td::SdlEventSource sdlEvents;
    td::HeadlessEventSource headlessEvents;
    td::PlatformEventSource& events = opt.headless ? static_cast<td::PlatformEventSource&>(headlessEvents)
                                                   : static_cast<td::PlatformEventSource&>(sdlEvents);
    td::RenderSystem render(&engine, device.get());
    td::UiSystem ui(engine);
    ui.SetInput(&input);
    ui.AttachTo(render);
    WireViewport(input, *device);
    device->ViewChanged().Add([&](td::IntSize) { WireViewport(input, *device); });

    GameOptions gameOptions;
    gameOptions.autopilot = opt.autopilot;
    gameOptions.autopilotNoiseMs = opt.autopilotNoiseMs;
    gameOptions.content = &content;
    gameOptions.post = &render.Post();
    RegisterGameScenes(engine, gameOptions);
    RegisterAllScenes(engine);
    const std::string first = opt.scene.empty() ? std::string(kLoaderScene) : opt.scene;
    if (!engine.LoadSceneAdditive(first)) {
        std::fprintf(stderr, "tetherdrift: unknown scene \"%s\"\n", first.c_str());
        return 2;
    }

    FrameStats stats;
    const int frames = opt.frames >= 0 ? opt.frames : (opt.headless ? 600 : -1);
    const int warmup = 120;
    bool quit = false, paused = false;
    auto last = std::chrono::steady_clock::now();
    while (!quit && (frames < 0 || stats.frames < frames)) {
        td::PlatformEvent ev;
        while (events.Poll(ev)) {
            using T = td::PlatformEventType;
            using W = td::WindowChange;
            device->HandleEvent(ev);
            if (ev.type == T::Quit) quit = true;
            if (ev.type == T::KeyDown && ev.key == td::Key::F11 && !ev.repeat) device->ToggleFullscreen();
            if (ev.type == T::Window) {
                const W we = ev.window;
                const bool away = we == W::FocusLost || we == W::Minimized || we == W::Hidden;
                const bool back = we == W::FocusGained || we == W::Restored || we == W::Shown;
                if (away && !paused) {
                    // As on a phone sent to the background: nothing runs unseen.
                    paused = true;
                    audio.SetAppPaused(true);
                    engine.SendApplicationPause(true);
                } else if (back && paused) {
                    paused = false;
                    audio.SetAppPaused(false);
                    engine.SendApplicationPause(false);
                    last = std::chrono::steady_clock::now();
                }
            }
            if (!ui.HandleEvent(ev)) input.HandleEvent(ev);
        }
        if (paused) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            continue;
        }
        float dt = 1.0f / 60.0f;
        if (!opt.headless) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        const long long allocsBefore = td::AllocationCount();
        auto t0 = std::chrono::steady_clock::now();
        engine.Tick(dt);
        auto t1 = std::chrono::steady_clock::now();
        ++stats.frames;
        stats.seconds += std::chrono::duration<double>(t1 - t0).count();
        if (opt.screenshotEvery > 0 && !opt.screenshot.empty() && stats.frames % opt.screenshotEvery == 0) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "-%05lld.png", stats.frames);
            std::string path = opt.screenshot;
            if (path.size() > 4 && path.substr(path.size() - 4) == ".png") path.resize(path.size() - 4);
            device->SaveScreenshot(path + suffix);
        }
        if (stats.frames > warmup) {
            stats.allocsAfterWarmup += td::AllocationCount() - allocsBefore;
            ++stats.warmFrames;
        }
    }
    if (!opt.screenshot.empty() && !device->SaveScreenshot(opt.screenshot)) {
        std::fprintf(stderr, "tetherdrift: could not write the screenshot %s\n", opt.screenshot.c_str());
        return 1;
    }
    if (opt.autopilot || opt.headless) {
        RunSummary s = CollectRunSummary();
        std::printf("{\"frames\": %lld, \"ms_per_frame\": %.4f, \"allocs_per_frame\": %.4f, \"runs\": %d, "
                    "\"best_score\": %d, \"last_score\": %d, \"drifts\": %d, \"perfect_drifts\": %d, "
                    "\"crashes\": %d}\n",
                    stats.frames,
                    stats.frames ? 1000.0 * stats.seconds / static_cast<double>(stats.frames) : 0.0,
                    stats.warmFrames
                        ? static_cast<double>(stats.allocsAfterWarmup) / static_cast<double>(stats.warmFrames)
                        : 0.0,
                    s.runs, s.bestScore, s.lastScore, s.drifts, s.perfectDrifts, s.crashes);
    }
    engine.SendApplicationQuit();
    return 0;
}
