// A retry starts the run a fresh load of the game would start: the autopilot plays a session in
// this process (a run, a crash, RETRY, a second run), and the second run's recording, re-simulated
// from a fresh load of the game, moves every moving body exactly as the session did, tick by tick,
// to the same score.
#include "common/Replay.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/AllocationCounter.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "game/RunTape.h"
#include "scenes/GameScenes.h"
#include "scenes/Replays.h"
#include "services/ServicesHost.h"
#include "ui/StartMenu.h"
#include <box2d/box2d.h>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Where every body is and how it is turned, summed so that the order of the world's body list
// does not count. Road pieces waiting in the pool (fixed and switched off) are left out: their
// bodies keep the pose of their last use, which a fresh load never saw, and nothing touches them.
std::uint64_t MotionDigest(td::PhysicsWorld& physics) {
    auto bits = [](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return static_cast<std::uint64_t>(u);
    };
    auto mix = [](std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    std::uint64_t sum = 0;
    for (const b2Body* b = physics.Native().GetBodyList(); b; b = b->GetNext()) {
        if (!b->IsEnabled() && b->GetType() == b2_staticBody) continue;
        const b2Vec2 p = b->GetPosition();
        sum += mix(mix((bits(p.x) << 32 | bits(p.y)) + 0x9e3779b97f4a7c15ULL) ^ bits(b->GetAngle()));
    }
    return sum;
}

struct Session {
    // Each run that started, in the order of the recorded files: where the bodies were after each
    // tick the run counted (the tape's ticks, from the scene's first), and the score it ended with.
    std::vector<std::vector<std::uint64_t>> runs;
    std::vector<int> scores;
};

// After an engine tick: the digest of the tick the tape of the current scene counted last.
void Note(std::vector<std::uint64_t>& ticks, td::PhysicsWorld& physics) {
    const std::uint32_t n = RunTape::Shared().Ticks();
    if (n == 0) return;
    ticks.resize(n);
    ticks[n - 1] = MotionDigest(physics);
}

// The game as the program runs it headless with --autopilot, in this process.
struct HeadlessGame {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    GameContent content;
    bool loaded = false;
    ServicesHost services;
    td::Engine engine;
    td::PhysicsWorld physics{&engine};
    td::InputSystem input;
    td::AudioSystem audio{{.backend = td::AudioBackend::Null, .muted = true}};
    std::unique_ptr<td::RenderDevice> device = td::HeadlessDevice::Create(540, 960);
    std::unique_ptr<td::RenderSystem> render;
    std::unique_ptr<td::UiSystem> ui;

    HeadlessGame(const fs::path& root, int startLevel) {
        td::Prefs::SetCurrent(prefs.get());
        td::Random::InitState(1);
        loaded = content.Load();
        std::string error;
        EXPECT_TRUE(services.Configure({}, error)) << error;
        engine.AddSystem(&input);
        engine.AddSystem(&audio);
        td::SoundBank::SetTimingOnly(true);
        td::SoundBank::Shared().Preload(audio);
        services.Start(true, 1);
        render = std::make_unique<td::RenderSystem>(&engine, device.get());
        render->SetDrawing(false);
        ui = std::make_unique<td::UiSystem>(engine);
        ui->SetInput(&input);
        ui->AttachTo(*render);
        GameOptions options;
        options.content = &content;
        options.post = &render->Post();
        options.autopilot = true;
        options.startLevel = startLevel;
        options.dataDir = (root / "save").string();
        RegisterGameScenes(engine, options);
    }
    ~HeadlessGame() {
        engine.RemoveSystem(&audio);
        engine.RemoveSystem(&input);
        ui.reset();
        render.reset();
        td::Prefs::SetCurrent(nullptr);
    }
    void Tick() { engine.Tick(static_cast<float>(replay::kTickSeconds)); }
};

// An autopilot session recording every run into root/rec, until `runs` runs have ended (or a time
// limit).
Session PlayAutopilotSession(const fs::path& root, int startLevel, int runs) {
    Session out;
    {
        HeadlessGame game(root, startLevel);
        if (!game.loaded) {
            ADD_FAILURE() << "the game data did not load";
            return out;
        }
        std::vector<std::uint64_t> scene;
        game.engine.SceneLoaded.Add([&](td::Scene& loaded) {
            if (loaded.Name() == "Menu" || loaded.Name() == "GameScene") scene.clear();
        });
        game.engine.SceneUnloading.Add([&](td::Scene& ending) {
            if (ending.Name() != "Menu" && ending.Name() != "GameScene") return;
            if (!RunTape::Shared().RunStarted()) return;
            GameManager* gm = GameManager::Instance();
            out.runs.push_back(scene);
            out.scores.push_back(gm ? gm->Score() : -1);
        });
        StartReplayRecording({(root / "save").string(), (root / "rec").string()});
        LoadStartScene(game.engine, kLoaderScene);
        for (int tick = 0; tick < 60000 && static_cast<int>(out.runs.size()) < runs; ++tick) {
            game.Tick();
            Note(scene, game.physics);
        }
        FinishReplayRecording();
    }
    return out;
}

} // namespace

struct RetryCase {
    const char* name;
    int level; // as --level takes it; -1: endless mode
};

void PrintTo(const RetryCase& c, std::ostream* os) {
    *os << c.name;
}

class RetryRun : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RetryRun, MovesAsAFreshLoadOfItsReplayMoves) {
    const RetryCase& c = GetParam();
    const fs::path root =
        fs::temp_directory_path() / ("td_retry_" + std::string(c.name) + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const Session s = PlayAutopilotSession(root, c.level, 2);
    ASSERT_EQ(s.runs.size(), 2u) << "the autopilot ended a run and retried within the time limit";

    std::vector<std::uint8_t> bytes;
    std::string reason;
    ASSERT_TRUE(replay::ReadFileBytes((root / "rec" / "run-0002.tdr").string(), bytes, reason)) << reason;
    std::vector<std::uint64_t> fresh;
    const ReplayVerdict v = VerifyReplay(bytes, [&](td::PhysicsWorld& physics) { Note(fresh, physics); });
    EXPECT_TRUE(v.valid) << v.reason;
    EXPECT_EQ(v.score, s.scores[1]) << "the fresh load reaches the score the retried run reached";
    EXPECT_EQ(v.level, c.level >= 0);

    // Tick by tick of the run (as its tape counts them from the scene's build).
    const std::vector<std::uint64_t>& retried = s.runs[1];
    ASSERT_GT(retried.size(), 300u) << "the second run lasted at least five seconds";
    // The session's last tick of the run ends its scene, before the bodies of that tick can be read.
    ASSERT_GE(fresh.size(), retried.size()) << "the replay covers the run";
    ASSERT_LE(fresh.size(), retried.size() + 1) << "the replay covers the run and no more";
    std::size_t moving = 0;
    for (std::size_t i = 0; i < retried.size(); ++i) {
        ASSERT_EQ(fresh[i], retried[i])
            << "the motion first differs at tick " << i << " of the run after the retry";
        moving += i > 0 && fresh[i] != fresh[i - 1];
    }
    EXPECT_GT(moving, retried.size() / 2) << "the digest follows bodies that move";
    fs::remove_all(root);
}

const RetryCase kRetryCases[] = {{"endless", -1}, {"timing_level", 0}, {"racing_level", 2}};
INSTANTIATE_TEST_SUITE_P(Modes, RetryRun, ::testing::ValuesIn(kRetryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// RETRY builds its scene again from the memory the last scene left: once the pools have seen a
// scene freed, a retry takes at most a quarter of what the first one took from the heap.
TEST(Retry, AfterTheFirstARetryTakesASmallPartOfTheHeapTheFirstTook) {
    if (!td::BlockPoolKeepsBlocks()) GTEST_SKIP() << "blocks go back to the heap in this build";
    const fs::path root = fs::temp_directory_path() / ("td_retry_heap_" + std::to_string(::getpid()));
    fs::remove_all(root);
    {
        HeadlessGame game(root, -1);
        ASSERT_TRUE(game.loaded);
        LoadStartScene(game.engine, kLoaderScene);
        for (int i = 0; i < 600; ++i)
            game.Tick();
        std::vector<long long> allocs;
        for (int retry = 0; retry < 4; ++retry) {
            for (int i = 0; i < 180; ++i)
                game.Tick();
            GameManager* gm = GameManager::Instance();
            ASSERT_NE(gm, nullptr);
            const long long before = td::AllocationCount();
            StartMenu::SkipNextOnce();
            gm->RestartGame();
            game.Tick();
            allocs.push_back(td::AllocationCount() - before);
        }
        ASSERT_GT(allocs[0], 1000) << "the first retry builds the scene's objects from the heap";
        for (std::size_t i = 2; i < allocs.size(); ++i)
            EXPECT_LE(allocs[i] * 4, allocs[0])
                << "retry " << i << " took " << allocs[i] << " of " << allocs[0];
    }
    fs::remove_all(root);
}
