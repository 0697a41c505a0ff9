// The program: reads the command line, opens the store, picks the backends and
// runs the frame loop (a window with a real clock, or headless at a fixed 60 Hz).
#include "app/Options.h"
#include "common/PlayerSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MusicBank.h"
#include "engine/audio/SoundBank.h"
#include "engine/content/Assets.h"
#include "engine/content/Language.h"
#include "engine/core/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/input/Input.h"
#include "engine/input/SdlEvents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/FileTime.h"
#include "engine/prefs/PrefsDump.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SdlWindowDevice.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/UiSystem.h"
#include "framework/ActionDirectory.h"
#include "framework/ScreenDirectory.h"
#include "game/GameManager.h"
#include "game/RunTape.h"
#include "platform/OnlineClient.h"
#include "scenes/GameActions.h"
#include "scenes/GameScenes.h"
#include "scenes/GameTables.h"
#include "scenes/Replays.h"
#include "scenes/SceneRegistry.h"
#include "services/HalyardServices.h"
#include "services/ServicesHost.h"
#include "services/Toast.h"
#include "ui/PopupManager.h"
#include "ui/PopupPause.h"
#ifdef __EMSCRIPTEN__
#include "app/WebHooks.h"
#include "engine/prefs/SaveSync.h"
#include <emscripten.h>
#endif
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__unix__)
#include <sys/resource.h>
#endif

namespace {

// The preferences key of the game server's address (empty: offline).
constexpr const char* kServerSettingKey = "server_url";

struct FrameStats {
    long long frames = 0;
    double seconds = 0;    // time spent inside Tick
    double simSeconds = 0; // game clock
    long long allocsAfterWarmup = 0;
    long long warmFrames = 0;
    double maxAfterStartUs = 0; // the longest frame once the first 10 simulated seconds are over
    double firstFrameMs = 0;    // from the program's start to the end of the first frame (shown)
    // Frame cost histogram (no allocation per frame): whole microseconds up to 20 ms, whole
    // milliseconds beyond (up to a minute), so that no slow frame is lost to a cap.
    static constexpr std::size_t kFineUs = 20000, kCoarseMs = 60000;
    std::array<std::uint32_t, kFineUs + kCoarseMs> bins{};

    void AddFrame(double secondsInTick, bool afterStart) {
        const double us = secondsInTick * 1e6;
        if (afterStart) maxAfterStartUs = std::max(maxAfterStartUs, us);
        const auto whole = static_cast<long long>(us);
        const std::size_t bin =
            whole < static_cast<long long>(kFineUs)
                ? static_cast<std::size_t>(std::max(0LL, whole))
                : kFineUs + static_cast<std::size_t>(std::min<long long>(whole / 1000 - 20, kCoarseMs - 1));
        ++bins[bin];
    }
    static double BinMicros(std::size_t i) {
        return i < kFineUs ? static_cast<double>(i) : 1000.0 * static_cast<double>(i - kFineUs + 20);
    }
    double Percentile(double p) const {
        const double want = p * static_cast<double>(frames);
        double seen = 0;
        for (std::size_t i = 0; i < bins.size(); ++i) {
            seen += bins[i];
            if (seen >= want && bins[i]) return BinMicros(i);
        }
        return 0;
    }
};

// The program's start: read by the first constructor of the program's own code, before any of
// its start-up work (static set-up, the store, the content, the window), so that the report's
// first_frame_ms measures the wait a player has for the first picture.
std::chrono::steady_clock::time_point ProgramStart() {
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}
__attribute__((constructor(101))) void NoteProgramStart() {
    ProgramStart();
}

// Linux gives ru_maxrss in kilobytes already. The result is 0 where the figure cannot be had.
long long PeakRssKb() {
#if defined(__unix__)
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) == 0) return u.ru_maxrss;
#endif
    return 0;
}

void WireViewport(td::InputSystem& input, td::RenderDevice& device) {
    td::IntSize view = device.ViewSize();
    input.SetViewport(device.ViewRectInWindow(), device.WindowSize(),
                      td::Vec2{static_cast<float>(view.w), static_cast<float>(view.h)});
}

#ifdef __EMSCRIPTEN__
void (*g_webStep)() = nullptr;
bool g_webStopAsked = false; // another tab plays now: pause, save, run no more frames
bool g_webStopped = false;
#endif

} // namespace

#ifdef __EMSCRIPTEN__
// The page calls this when it is hidden: the browser stops animation frames then, so one
// more frame here lets the game pause and its saves reach IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void td_web_frame_now() {
    if (g_webStep && !g_webStopped) g_webStep();
}

// The page calls this when another tab takes over: one last frame pauses the game as a hidden
// page does (everything is saved), then the frames stop for good.
extern "C" EMSCRIPTEN_KEEPALIVE void td_web_stop() {
    if (!g_webStep || g_webStopped) return;
    g_webStopAsked = true;
    g_webStep();
    g_webStopped = true;
    emscripten_cancel_main_loop();
}
#endif

namespace {
int RunGame(int argc, char** argv);
} // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Pictures (surfaces, prepared copies, text blocks) are the large blocks: a fixed threshold
    // keeps each in pages of its own that go back as it is freed, instead of glibc raising the
    // threshold after the first one and leaving their room in the heap (a window's peak).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    const int code = RunGame(argc, argv);
#ifdef __EMSCRIPTEN__
    // Only a usage error or an option that just prints ends here in a browser: the page shows it.
    std::fflush(stdout);
    std::cout.flush();
    WebExited(code);
#endif
    return code;
}

namespace {
int RunGame(int argc, char** argv) {
    Options opt;
    std::string error;
    if (!ParseOptions(argc, argv, opt, error)) {
        // What the command line held is echoed with its control characters escaped.
        std::fprintf(stderr, "tetherdrift: %s\n%s", td::Log::Printable(error).c_str(), Usage());
        return 2;
    }
    if (opt.help) {
        std::fputs(Usage(), stdout);
        return 0;
    }
    ServicesHost services;
    if (!services.Configure({opt.ads, opt.remote, opt.dataDir}, error)) {
        std::fprintf(stderr, "tetherdrift: %s\n%s", td::Log::Printable(error).c_str(), Usage());
        return 2;
    }
    if (!opt.assets.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(opt.assets, ec)) {
            std::fprintf(stderr, "tetherdrift: --assets: \"%s\" is no folder\n%s",
                         td::Log::Printable(opt.assets).c_str(), Usage());
            return 2;
        }
        td::SetAssetsDirOverride(opt.assets);
    }
    if (!opt.verify.empty()) {
        // Re-simulates the run and says what it found; no window, no save, no services of this machine.
        std::vector<std::uint8_t> bytes;
        ReplayVerdict verdict;
        if (!replay::ReadFileBytes(opt.verify, bytes, verdict.reason)) {
            verdict.reasonCode = "unreadable";
        } else {
            verdict = VerifyReplay(bytes);
        }
        std::printf("%s\n", VerdictJson(verdict).c_str());
        if (!verdict.valid)
            std::fprintf(stderr, "tetherdrift: %s: %s\n", opt.verify.c_str(), verdict.reason.c_str());
        return VerdictExitCode(verdict);
    }
    replay::ReplayFile played;
    if (!opt.replay.empty()) {
        std::vector<std::uint8_t> bytes;
        std::string reason;
        replay::ReadResult read;
        if (!replay::ReadFileBytes(opt.replay, bytes, reason)) {
            std::fprintf(stderr, "tetherdrift: --replay: %s\n", reason.c_str());
            return 2;
        }
        if (read = replay::Decode(bytes, played, replay::BuildKey()); !read.ok()) {
            std::fprintf(stderr, "tetherdrift: --replay %s: %s\n", opt.replay.c_str(), read.reason.c_str());
            return 2;
        }
        // The run is played from its own start: its seed, its level, its player's choices.
        opt.seed = played.header.seed;
        opt.seedSet = true;
        opt.level = played.header.mode == replay::Mode::Level ? played.header.level : -1;
        opt.autopilot = false;
    }
    if (opt.clockOffsetDays != 0)
        td::SetFileTimeOffset(
            static_cast<td::FileTime>(std::llround(opt.clockOffsetDays * 86400.0 * 1000.0)) *
            (td::kFileTimeTicksPerSecond / 1000));

    // A replay plays in a store of its own: the player's save is neither read nor written.
    std::unique_ptr<td::Prefs> prefs =
        opt.replay.empty() ? td::Prefs::OpenDefault(opt.dataDir) : td::Prefs::InMemory();
    if (!opt.replay.empty()) PrepareReplayStore(*prefs, played.header);
    if (opt.prefsDump) {
        // A dump of the memory fallback would print nothing and look like an empty save.
        if (!prefs->OpenProblem().empty()) {
            std::fprintf(stderr, "tetherdrift: the preferences store cannot be opened: %s\n",
                         td::Log::Printable(prefs->OpenProblem()).c_str());
            return 1;
        }
        td::DumpPrefs(*prefs, std::cout);
        return 0;
    }
    td::Prefs::SetCurrent(prefs.get());
    PlayerSettings::RegisterLanguages();
    // TD_PSEUDO_TEXTS=1: texts in look-alike letters, so the report lists what is not in the tables.
    if (const char* pseudo = std::getenv("TD_PSEUDO_TEXTS"); pseudo && *pseudo == '1')
        td::Language::SetPseudo(true);
    PlayerSettings::ForceForRun(opt.reduceFlashing, opt.noShake);
    if (!PlayerSettings::ApplyLanguage(PlayerSettings::ChooseLanguage(opt.lang))) {
        std::fprintf(stderr, "tetherdrift: the texts of the game cannot be read (see the log above)\n");
        return 1;
    }
    // The game server is a setting: --server sets it (off clears it), later starts keep it.
    std::string server = opt.server;
    if (server == "off") {
        prefs->SetString(kServerSettingKey, "");
        server.clear();
    } else if (!server.empty()) {
        prefs->SetString(kServerSettingKey, server);
    } else {
        server = prefs->GetString(kServerSettingKey, "");
    }
    // Crash reporter, analytics file and games service; outlives the engine, so the last events are written.
    HalyardSDK::HalyardServices publisher({opt.dataDir.empty() ? td::Prefs::DefaultDataDir() : opt.dataDir,
                                           prefs->Location(), opt.analyticsOff, opt.gamesOffline,
                                           opt.headless, server});

    GameContent content;
    if (!content.Load()) {
        std::fprintf(stderr, "tetherdrift: the game data has problems:\n");
        for (const std::string& e : content.errors)
            std::fprintf(stderr, "  %s\n", td::Log::Printable(e).c_str());
        return 2;
    }

    if (opt.level >= static_cast<int>(content.levels.size())) {
        std::fprintf(stderr, "tetherdrift: --level %d: there are %zu levels, 0 to %zu\n%s", opt.level,
                     content.levels.size(), content.levels.empty() ? 0 : content.levels.size() - 1, Usage());
        return 2;
    }

    RegisterGameScreens();
    RegisterGameActions();
    if (opt.open == "list") {
        for (const std::string& name : CorvidGames::ScreenDirectory::Names())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    if (!opt.open.empty() && !CorvidGames::ScreenDirectory::Has(opt.open)) {
        std::fprintf(stderr, "tetherdrift: no screen is called \"%s\" (--open list prints the names)\n%s",
                     td::Log::Printable(opt.open).c_str(), Usage());
        return 2;
    }

    std::uint64_t seed =
        opt.seedSet ? opt.seed
                    : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    td::Random::InitState(seed);
    RegisterGameTables();

    td::ApplySdlInputHints();
    td::Engine engine;
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
    // A scene load (a retry, the menu) frees one scene's objects and makes the next one's: the
    // pages left free inside the heap go back, so a session of hours keeps the size of its start.
    engine.SceneLoaded.Add([](td::Scene&) { malloc_trim(0); });
#endif
    td::PhysicsWorld physics(&engine);
    td::InputSystem input;
    engine.AddSystem(&input);
    td::AudioSystem audio({.backend = opt.headless ? td::AudioBackend::Null : td::AudioBackend::Sdl,
                           .muted = opt.mute,
                           .outFile = opt.audioOut});
    if (!audio.OutputProblem().empty()) {
        std::fprintf(stderr, "tetherdrift: --audio-out: %s\n",
                     td::Log::Printable(audio.OutputProblem()).c_str());
        return 1;
    }
    engine.AddSystem(&audio);
    // Nothing is heard through the null device: its clips need only their lengths.
    td::SoundBank::SetTimingOnly(std::string_view(audio.BackendName()) == "null");
    td::SoundBank::Shared().Preload(audio);
    // Music loops are made as the player first asks for them, on a worker that starts once the
    // first frame is shown. A silent device gets silence of the loops' lengths at once: nothing
    // is synthesized for it, and nothing is made (or allocated) later in play.
    if (std::string_view(audio.BackendName()) == "null")
        td::MusicBank::Shared().MakeSilent(td::SoundBank::kTimingSampleRate);
    else
        td::MusicBank::Shared().SetSampleRate(td::SoundBank::kDefaultSampleRate);

    std::unique_ptr<td::RenderDevice> device;
    if (!opt.headless) {
        td::WindowOptions wo;
        // Without --window the window takes the largest 9:16 size that fits the screen.
        wo.width = opt.windowSet ? opt.windowW : 0;
        wo.height = opt.windowSet ? opt.windowH : 0;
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
    services.Start(opt.headless, seed);
    td::RenderSystem render(&engine, device.get());
    // The score, the drift words and the banners stay sharp over the fever glow.
    render.SetLayersAfterPostEffects(td::SortingLayers::IdOf("Overlay"));
    // The soft scenery under the road is drawn at a quarter of the picture's size.
    render.SetSoftDivisor(4);
    td::UiSystem ui(engine);
    ui.SetInput(&input);
    ui.AttachTo(render);
    WireViewport(input, *device);
    device->ViewChanged().Add([&](td::IntSize) { WireViewport(input, *device); });

    GameOptions gameOptions;
    gameOptions.autopilot = opt.autopilot;
    gameOptions.autopilotNoiseMs = opt.autopilotNoiseMs;
    gameOptions.autopilotDecline = opt.autopilotDecline;
    gameOptions.startLevel = opt.level;
    gameOptions.ghost = opt.replay.empty() ? opt.ghost : 0;
    gameOptions.content = &content;
    gameOptions.post = &render.Post();
    gameOptions.games = publisher.Games();
    gameOptions.dataDir = opt.dataDir.empty() ? td::Prefs::DefaultDataDir() : opt.dataDir;
    RegisterGameScenes(engine, gameOptions);
    RegisterAllScenes(engine);
    if (!opt.replay.empty())
        RunTape::Shared().StartPlaying(played);
    else
        StartReplayRecording({gameOptions.dataDir, opt.recordDir});
    // A signed-in player's runs name the player, so that the server takes them from that player only.
    if (HalyardSDK::OnlineClient* online = publisher.Online())
        RunTape::Shared().SetRecordingPlayer([online] {
            const std::int64_t id = online->Status().playerId;
            return id > 0 ? std::to_string(id) : std::string();
        });
    const std::string first = opt.scene.empty() ? std::string(kLoaderScene) : opt.scene;
    if (!LoadStartScene(engine, first)) {
        std::fprintf(stderr, "tetherdrift: unknown scene \"%s\"\n%s", td::Log::Printable(first).c_str(),
                     Usage());
        return 2;
    }
    // Save problems reach the player as well as the log: the ones met while the store was
    // opened come now, the rest as they happen.
    td::Prefs::SetProblemListener([](const td::SaveProblem& p) {
        if (!p.forPlayer.empty()) Toast::Instance().ShowToast(p.forPlayer);
    });

    HalyardSDK::OnlineClient* const onlineClient = publisher.Online();
    // --pose-trace: one line a frame, "frame digest running-digest", so two builds' motion can be
    // compared frame for frame (the running digest carries any difference to the end).
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> poseTrace(nullptr, &std::fclose);
    std::uint64_t poseRunning = 0;
    if (!opt.poseTrace.empty()) {
        poseTrace.reset(std::fopen(opt.poseTrace.c_str(), "w"));
        if (!poseTrace) {
            std::fprintf(stderr, "tetherdrift: could not write the pose trace \"%s\"\n",
                         td::Log::Printable(opt.poseTrace).c_str());
            return 1;
        }
    }
    FrameStats stats;
    // A headless replay runs until its last tick has been played.
    long long frames = opt.frames >= 0 ? opt.frames : (opt.headless && opt.replay.empty() ? 600 : -1);
    if (opt.seconds >= 0) frames = opt.headless ? std::llround(opt.seconds * 60.0) : -1;
    // Allocations are counted once the run is warm: after 10 simulated seconds in a long run.
    const long long warmup = (frames < 0 || frames >= 1200) ? 600 : 120;
    std::string pendingOpen = opt.open;
    std::vector<std::string> worldUntranslated;
    long long openTries = 0;
    // --do: one action at a time, each given up to 30 s for its screen to open.
    std::vector<std::string> doResults;
    long long doTries = 0;
    // The first of the --screenshot-every pictures that could not be written.
    std::string failedShot;
    bool quit = false, paused = false, unseen = false;
    // A headless run draws only the frames whose picture it saves, unless --draw asks for all.
    const bool drawEvery = !opt.headless || opt.draw;
    auto last = std::chrono::steady_clock::now();
    // Real time not yet played, in seconds. The first tick is owed from the start: the first
    // picture is shown as soon as the game is ready, not a tick's length later.
    double owed = replay::kTickSeconds;
    constexpr int kMaxTicksPerFrame = 8;
    // One frame: the desktop calls it in a loop, a browser once per animation frame.
    auto frame = [&]() -> bool {
        if (quit || (frames >= 0 && stats.frames >= frames) ||
            (opt.seconds >= 0 && stats.simSeconds >= opt.seconds))
            return false;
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
                if (we == W::Minimized || we == W::Hidden) unseen = true;
                if (back) unseen = false;
                if (away && !paused) {
                    // As on a phone sent to the background: the sound stops and a run waits
                    // behind the pause overlay, so the player resumes it when ready.
                    paused = true;
                    audio.SetAppPaused(true);
                    engine.SendApplicationPause(true);
                    PopupPause::OpenInRun();
                } else if (back && paused) {
                    paused = false;
                    audio.SetAppPaused(false);
                    engine.SendApplicationPause(false);
                    last = std::chrono::steady_clock::now();
                }
            }
            if (!ui.HandleEvent(ev)) input.HandleEvent(ev);
        }
#ifdef __EMSCRIPTEN__
        if (g_webStopAsked && !paused) {
            paused = true;
            unseen = true;
            audio.SetAppPaused(true);
            engine.SendApplicationPause(true);
        }
#endif
        // An unfocused window is still drawn (resized, uncovered); a minimised one is not.
        if (paused && unseen) {
#ifndef __EMSCRIPTEN__
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
#endif
            return true;
        }
        // The game advances in fixed ticks whatever the display does (a 144 Hz window, a slow
        // browser, headless): a frame runs the ticks that real time has made due and draws the last.
        constexpr float dt = static_cast<float>(replay::kTickSeconds);
        int ticks = 1;
        if (!opt.headless) {
            auto now = std::chrono::steady_clock::now();
            owed += std::min(std::chrono::duration<double>(now - last).count(), 0.25);
            last = now;
            ticks = std::min(static_cast<int>(owed / replay::kTickSeconds), kMaxTicksPerFrame);
            if (ticks == 0) {
#ifndef __EMSCRIPTEN__
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
#endif
                return true;
            }
            owed = std::max(0.0, owed - ticks * replay::kTickSeconds);
            if (owed > replay::kTickSeconds) owed = 0; // fell behind: the backlog is dropped
        }
        if (!drawEvery) {
            const long long next = stats.frames + 1;
            const bool saved =
                !opt.screenshot.empty() &&
                ((opt.screenshotEvery > 0 && next % opt.screenshotEvery == 0) || next == frames);
            render.SetDrawing(saved);
        }
        // The online services' step where they have no thread of their own (the browser); it never waits.
        if (onlineClient) onlineClient->Pump();
        const long long allocsBefore = td::AllocationCount();
        auto t0 = std::chrono::steady_clock::now();
        if (ticks > 1) {
            const bool drawing = render.Drawing();
            render.SetDrawing(false);
            for (int i = 1; i < ticks; ++i)
                engine.Tick(dt);
            render.SetDrawing(drawing);
        }
        engine.Tick(dt);
        auto t1 = std::chrono::steady_clock::now();
        if (++stats.frames == 1) {
            // A window has shown its first picture by now; a headless run has made its first frame.
            stats.firstFrameMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ProgramStart())
                    .count();
            td::MusicBank::Shared().StartWorker();
        }
        if (poseTrace) {
            const std::uint64_t d = physics.PoseDigest();
            poseRunning = (poseRunning ^ d) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
            std::fprintf(poseTrace.get(), "%lld %016llx %016llx\n", stats.frames,
                         static_cast<unsigned long long>(d), static_cast<unsigned long long>(poseRunning));
        }
        stats.seconds += std::chrono::duration<double>(t1 - t0).count();
        stats.simSeconds += static_cast<double>(dt) * ticks;
        if (opt.headless && !opt.replay.empty() && RunTape::Shared().PlaybackDone()) quit = true;
        stats.AddFrame(std::chrono::duration<double>(t1 - t0).count(), stats.simSeconds - dt >= 10.0);
        if (!pendingOpen.empty()) {
            if (CorvidGames::ScreenDirectory::TryOpen(pendingOpen)) {
                pendingOpen.clear();
            } else if (++openTries == 600) {
                td::Log::Error("The screen \"" + pendingOpen + "\" could not be opened.");
                pendingOpen.clear();
            }
        }
        if (doResults.size() < opt.actions.size() && pendingOpen.empty() && GameActionsReady()) {
            const std::string& action = opt.actions[doResults.size()];
            if (std::optional<std::string> r = CorvidGames::ActionDirectory::TryRun(action)) {
                td::Log::Info("--do " + action + ": " + *r);
                doResults.push_back(std::move(*r));
                doTries = 0;
            } else if (++doTries == 1800) {
                doResults.emplace_back("not done: its screen did not open");
                doTries = 0;
            }
        }
        if (opt.screenshotEvery > 0 && !opt.screenshot.empty() && stats.frames % opt.screenshotEvery == 0) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "-%05lld.png", stats.frames);
            std::string path = opt.screenshot;
            if (path.size() > 4 && path.substr(path.size() - 4) == ".png") path.resize(path.size() - 4);
            if (!device->SaveScreenshot(path + suffix) && failedShot.empty()) failedShot = path + suffix;
        }
        if (stats.frames > warmup) {
            stats.allocsAfterWarmup += td::AllocationCount() - allocsBefore;
            ++stats.warmFrames;
        }
        // A run that reports checks that every text on screen fits, drawn or not. The check is the
        // report's instrument, not the game's work: it runs outside the frame's time and allocations.
        if (!opt.report.empty() && stats.frames % 10 == 0) ui.CheckTextFit();
        // Pseudo texts: the world's texts (the score, the drift words, the title) are checked too.
        if (td::Language::Pseudo() && stats.frames % 10 == 0)
            engine.ForEachComponent([&](td::Component* c) {
                auto* t = dynamic_cast<td::TextRenderer*>(c);
                if (!t || !t->IsActiveAndEnabled() || t->GetColor().a <= 0.01f ||
                    !td::Language::HasPlainLetters(t->Text()))
                    return;
                const td::SceneObject* parent = t->Object().Parent();
                const std::string line = "world/" + (parent ? parent->Name() + "/" : std::string()) +
                                         t->Object().Name() + ": " + t->Text();
                if (std::find(worldUntranslated.begin(), worldUntranslated.end(), line) ==
                    worldUntranslated.end())
                    worldUntranslated.push_back(line);
            });
        return true;
    };
#ifdef __EMSCRIPTEN__
    // The page drives the frames; main never returns, so everything above stays alive.
    static decltype(frame)* webFrame = &frame;
    static FrameStats* webStats = &stats;
    g_webStep = [] {
        bool goOn = false;
        try {
            goOn = (*webFrame)();
        } catch (const std::exception& e) {
            // Without this the page only says that something was thrown.
            td::Log::Error(std::string("the game stopped: ") + e.what());
            WebStopped(e.what());
        }
        if (!goOn) emscripten_cancel_main_loop();
        td::SyncSavesIfWritten();
        WebFrameShown(webStats->frames);
    };
    emscripten_set_main_loop(g_webStep, 0, true);
#else
    while (frame()) {
    }
#endif
    FinishReplayRecording();
    if (!opt.screenshot.empty() && !device->SaveScreenshot(opt.screenshot)) failedShot = opt.screenshot;
    if (!failedShot.empty()) {
        std::fprintf(stderr, "tetherdrift: could not write the screenshot %s\n",
                     td::Log::Printable(failedShot).c_str());
        engine.SendApplicationQuit();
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
    if (!opt.report.empty()) {
        RunSummary s = CollectRunSummary();
        td::RunReport& r = td::RunReport::Shared();
        r.SetNumber("sim_seconds", stats.simSeconds);
        r.SetInt("frames", stats.frames);
        // A played-back replay reports the score its run reached, in a level too.
        GameManager* played = opt.replay.empty() ? nullptr : GameManager::Instance();
        r.SetInt("score", played ? played->Score() : s.lastScore);
        // A run that the session's end cut short still reached its score: the best counts it, so the
        // best score is the one best_replay's file claims when that run is the session's best.
        int bestScore = s.bestScore;
        if (const std::string bestFile = SessionBestReplayPath(); !bestFile.empty()) {
            std::vector<std::uint8_t> bytes;
            std::string reason;
            replay::ReplayFile best;
            if (replay::ReadFileBytes(bestFile, bytes, reason) && replay::Decode(bytes, best).ok() &&
                best.header.mode == replay::Mode::Endless)
                bestScore = std::max(bestScore, best.header.claimedScore);
        }
        r.SetInt("best_score", bestScore);
        r.SetInt("runs", s.runs);
        r.SetInt("turns", s.turns);
        r.SetInt("drifts", s.drifts);
        r.SetInt("perfect_drifts", s.perfectDrifts);
        r.SetInt("crashes", s.crashes);
        r.SetInt("continues", s.continues);
        r.SetInt("transitions", s.transitions);
        r.SetInt("coins_earned", s.coinsEarned);
        r.SetNumber("mean_frame_us",
                    stats.frames ? 1e6 * stats.seconds / static_cast<double>(stats.frames) : 0.0);
        r.SetNumber("p99_frame_us", stats.Percentile(0.99));
        r.SetNumber("max_frame_us", stats.maxAfterStartUs);
        r.SetNumber("heap_allocs_per_frame", stats.warmFrames ? static_cast<double>(stats.allocsAfterWarmup) /
                                                                    static_cast<double>(stats.warmFrames)
                                                              : 0.0);
        r.SetInt("bodies", physics.BodyCount());
        r.SetInt("peak_rss_kb", PeakRssKb());
        r.SetNumber("first_frame_ms", stats.firstFrameMs);
        r.SetString("lang", td::Language::Code());
        ui.CheckTextFit();
        r.SetStrings("text_overflows", ui.TextFitProblems());
        if (td::Language::Pseudo()) {
            std::vector<std::string> untranslated = ui.UntranslatedTexts();
            untranslated.insert(untranslated.end(), worldUntranslated.begin(), worldUntranslated.end());
            r.SetStrings("text_untranslated", std::move(untranslated));
        }
        r.SetInt("save_problems", td::Prefs::ProblemCount());
        while (doResults.size() < opt.actions.size())
            doResults.emplace_back("not done: the run ended first");
        r.SetStrings("do_results", doResults);
        r.SetStrings("open_popups", CorvidGames::Popup::PopupManager::OpenScreenNames());
        r.SetString("best_replay", SessionBestReplayPath());
        std::string reportError;
        if (!r.WriteFile(opt.report, reportError)) {
            std::fprintf(stderr, "tetherdrift: %s\n", reportError.c_str());
            engine.SendApplicationQuit();
            return 1;
        }
    }
    engine.SendApplicationQuit();
    if (!audio.FinishOutput()) {
        std::fprintf(stderr, "tetherdrift: --audio-out: writing %s failed (disk full?)\n",
                     opt.audioOut.c_str());
        return 1;
    }
    return 0;
}
} // namespace
