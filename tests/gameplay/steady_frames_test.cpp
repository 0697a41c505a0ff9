// Steady play allocates nothing: a race level between its start and its finish, every frame's
// allocations counted around its tick, C libraries included.
#include "common/RunState.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/ui/UiSystem.h"
#include "game/RunTape.h"
#include "scenes/GameScenes.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixed step, so 60 ticks make one second of game time whatever the machine's speed.
constexpr float kFrame = 1.0f / 60;

// The whole game under the autopilot, as `tetherdrift --headless` runs it (nothing drawn).
struct Game {
    // Declared first and so destroyed last: the prefs are current for as long as the systems below
    // exist.
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    GameContent content;
    std::unique_ptr<td::Engine> engine;
    std::unique_ptr<td::PhysicsWorld> physics;
    std::unique_ptr<td::InputSystem> input;
    std::unique_ptr<td::AudioSystem> audio;
    std::unique_ptr<td::RenderSystem> render;
    std::unique_ptr<td::UiSystem> ui;

    // Returns false if the content does not load or no scene comes up. The content comes before
    // the engine, so after an early return the engine is still null, which the destructor allows
    // for.
    bool Start(int level) {
        td::Prefs::SetCurrent(prefs.get());
        // A fixed seed, so that the race plays out the same way on each run.
        td::Random::InitState(1);
        if (!content.Load()) return false;
        engine = std::make_unique<td::Engine>();
        physics = std::make_unique<td::PhysicsWorld>(engine.get());
        input = std::make_unique<td::InputSystem>();
        engine->AddSystem(input.get());
        input->SetViewport(0, 0, 540, 960, 540, 960);
        audio = std::make_unique<td::AudioSystem>(td::AudioSystemOptions{.backend = td::AudioBackend::Null});
        engine->AddSystem(audio.get());
        render = std::make_unique<td::RenderSystem>(engine.get(), nullptr);
        render->SetLayersAfterPostEffects(td::SortingLayers::IdOf("Overlay"));
        ui = std::make_unique<td::UiSystem>(*engine);
        ui->SetInput(input.get());
        GameOptions options;
        options.content = &content;
        options.post = &render->Post();
        options.autopilot = true;
        options.autopilotChasesMissions = false;
        options.startLevel = level;
        RegisterGameScenes(*engine, options);
        RunTape::Shared().StartRecording(); // as the game does: the run's tape keeps its storage
        return LoadStartScene(*engine, "") != nullptr;
    }
    // The tape is shared by the process, so recording is stopped here rather than left running
    // into another test. The engine holds raw pointers to input and audio, so both are removed
    // from it before they are freed.
    ~Game() {
        RunTape::Shared().Stop();
        if (engine) {
            engine->RemoveSystem(audio.get());
            engine->RemoveSystem(input.get());
        }
        // Reverse order of creation, so that nothing outlives the engine it was built on. Done by
        // hand because the current prefs may be cleared only once all of these are gone.
        ui.reset();
        render.reset();
        audio.reset();
        input.reset();
        physics.reset();
        engine.reset();
        td::Prefs::SetCurrent(nullptr);
    }
};

bool Racing() {
    const RunState& run = RunState::Current();
    return run.IsStarted() && !run.IsFinished() && !run.IsLevelInterrupt();
}

} // namespace

TEST(SteadyFrames, ARaceAllocatesNothingBetweenItsStartAndItsFinish) {
    // Stays -1 if the list has no race. The content loaded to search it is dropped at the end of
    // the block, before the game loads its own.
    int race = -1;
    {
        GameContent content;
        ASSERT_TRUE(content.Load());
        for (std::size_t i = 0; i < content.levels.size() && race < 0; ++i)
            if (content.levels[i].Type == LevelModeTypes::Racing) race = static_cast<int>(i);
    }
    ASSERT_GE(race, 0) << "the level list has a race";
    Game game;
    ASSERT_TRUE(game.Start(race));
    // The second race (the first shows the tutorial's hints and fills the pools), from a second
    // after its start up to its finish: every allocation is counted, C libraries included.
    long long allocs = 0;
    int counted = 0, racingFor = 0, races = 0, cars = 0;
    // Ends at the second finish, or after 90 seconds of game time if the autopilot never gets
    // there.
    for (int i = 0; i < 60 * 90 && races < 2; ++i) {
        const bool was = Racing();
        // Read directly around the tick, so that the test's own allocations stay out of the count.
        const long long before = td::AllocationCount();
        game.engine->Tick(kFrame);
        const long long made = td::AllocationCount() - before;
        if (!Racing()) {
            // Counted once per race: racingFor is cleared right after, so the idle frames that
            // follow add nothing. The finishing tick skips the rest of the loop and is not
            // measured.
            if (racingFor > 0) ++races;
            racingFor = 0;
            continue;
        }
        cars = std::max(cars, RunState::Current().RaceCars());
        // Frame 61 of the second race is the first one measured.
        if (++racingFor > 60 && was && races == 1) {
            allocs += made;
            ++counted;
        }
    }
    EXPECT_EQ(races, 2) << "the autopilot finished the race twice";
    // Zero allocations over zero frames would prove nothing, so more than five seconds must have
    // been measured.
    EXPECT_GT(counted, 300) << "long enough a race";
    EXPECT_EQ(allocs, 0) << "over " << counted << " frames of racing";
    EXPECT_GT(cars, 1) << "a race against other cars";
}
