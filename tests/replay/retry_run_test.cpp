// A retry starts the run a fresh load of the game would start: the autopilot plays a session in
// this process (a run, a crash, RETRY, a second run), and the second run's recording, re-simulated
// from a fresh load of the game, moves every moving body exactly as the session did, tick by tick,
// to the same score.
#include "common/Replay.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "scenes/GameScenes.h"
#include "scenes/Replays.h"
#include "services/ServicesHost.h"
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
    std::vector<std::uint64_t> digests;   // after each tick
    std::vector<long long> contentScenes; // the tick in which each content scene was built
    std::vector<int> scores;              // the score when each content scene ended
};

// The game as the program runs it headless with --autopilot, recording every run into `recordDir`,
// until `runs` content scenes have ended (or a time limit).
Session PlayAutopilotSession(const fs::path& root, int runs) {
    Session out;
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    td::Prefs::SetCurrent(prefs.get());
    td::Random::InitState(1);
    GameContent content;
    if (!content.Load()) {
        ADD_FAILURE() << "the game data did not load";
        return out;
    }
    {
        ServicesHost services;
        std::string error;
        EXPECT_TRUE(services.Configure({}, error)) << error;
        td::Engine engine;
        td::PhysicsWorld physics(&engine);
        td::InputSystem input;
        engine.AddSystem(&input);
        td::AudioSystem audio({.backend = td::AudioBackend::Null, .muted = true});
        engine.AddSystem(&audio);
        td::SoundBank::SetTimingOnly(true);
        td::SoundBank::Shared().Preload(audio);
        std::unique_ptr<td::RenderDevice> device = td::HeadlessDevice::Create(540, 960);
        services.Start(true, 1);
        td::RenderSystem render(&engine, device.get());
        render.SetDrawing(false);
        td::UiSystem ui(engine);
        ui.SetInput(&input);
        ui.AttachTo(render);
        GameOptions options;
        options.content = &content;
        options.post = &render.Post();
        options.autopilot = true;
        options.dataDir = (root / "save").string();
        RegisterGameScenes(engine, options);
        long long tick = 0;
        engine.SceneLoaded.Add([&](td::Scene& s) {
            if (s.Name() == "Menu" || s.Name() == "GameScene") out.contentScenes.push_back(tick);
        });
        engine.SceneUnloading.Add([&](td::Scene& s) {
            if (s.Name() != "Menu" && s.Name() != "GameScene") return;
            GameManager* gm = GameManager::Instance();
            out.scores.push_back(gm ? gm->Score() : -1);
        });
        StartReplayRecording({(root / "save").string(), (root / "rec").string()});
        LoadStartScene(engine, kLoaderScene);
        for (; tick < 60000 && static_cast<int>(out.scores.size()) < runs; ++tick) {
            engine.Tick(static_cast<float>(replay::kTickSeconds));
            out.digests.push_back(MotionDigest(physics));
        }
        FinishReplayRecording();
        engine.RemoveSystem(&audio);
        engine.RemoveSystem(&input);
    }
    td::Prefs::SetCurrent(nullptr);
    return out;
}

} // namespace

TEST(Retry, TheRunAfterARetryMovesAsAFreshLoadOfItsReplayMoves) {
    const fs::path root = fs::temp_directory_path() / ("td_retry_run_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const Session s = PlayAutopilotSession(root, 2);
    ASSERT_EQ(s.scores.size(), 2u) << "the autopilot crashed and retried within the time limit";
    ASSERT_GE(s.contentScenes.size(), 2u);

    std::vector<std::uint8_t> bytes;
    std::string reason;
    ASSERT_TRUE(replay::ReadFileBytes((root / "rec" / "run-0002.tdr").string(), bytes, reason)) << reason;
    std::vector<std::uint64_t> fresh;
    const ReplayVerdict v =
        VerifyReplay(bytes, [&](td::PhysicsWorld& physics) { fresh.push_back(MotionDigest(physics)); });
    EXPECT_TRUE(v.valid) << v.reason;
    EXPECT_EQ(v.score, s.scores[1]) << "the fresh load reaches the score the retried run reached";

    // The replay's first tick builds its scene, as the session's retry tick built the second run's.
    const long long start = s.contentScenes[1];
    const long long played = static_cast<long long>(s.digests.size()) - start;
    ASSERT_GT(played, 600) << "the second run lasted at least ten seconds";
    ASSERT_GE(static_cast<long long>(fresh.size()), played - 1);
    long long moving = 0;
    for (long long i = 0; i + 1 < played; ++i) {
        ASSERT_EQ(fresh[static_cast<std::size_t>(i)], s.digests[static_cast<std::size_t>(start + i)])
            << "the motion first differs at tick " << i << " of the run after the retry";
        moving += i > 0 && fresh[static_cast<std::size_t>(i)] != fresh[static_cast<std::size_t>(i - 1)];
    }
    EXPECT_GT(moving, played / 2) << "the digest follows bodies that move";
    fs::remove_all(root);
}
