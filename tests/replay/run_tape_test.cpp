// The run tape on its own: the touch read once per tick, the pause screen and a granted continue
// come back at the ticks they happened, in the phase of the frame the game reads them.
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/RunTape.h"
#include <gtest/gtest.h>

namespace {

struct Reading {
    bool touching = false, down = false;
    bool operator==(const Reading&) const = default;
};

} // namespace

TEST(RunTape, PlaysBackTheTouchThePauseAndTheContinueAtTheirTicks) {
    td::Engine engine;
    RunTape& tape = RunTape::Shared();
    // What the input manager read, tick by tick: a tap, a hold, a second finger during the hold.
    const std::vector<Reading> read = {{false, false}, {true, true},  {true, false}, {false, false},
                                       {true, true},   {true, false}, {true, true},  {true, false},
                                       {false, false}, {false, false}};
    tape.StartRecording();
    tape.SceneBuilding(1);
    for (std::size_t t = 0; t < read.size(); ++t) {
        engine.Tick(1.0f / 60);
        // The pause screen opens before this frame's reading (a tap on its button), and closes after.
        if (t == 3) tape.NotePause(true);
        bool touching = read[t].touching, down = read[t].down;
        tape.Tick(touching, down);
        if (t == 6) tape.NotePause(false);
        if (t == 7) tape.NoteContinue(); // granted in the frame's routines, after the reading
    }
    replay::ReplayFile file = tape.File();
    file.header.frames = tape.Ticks();
    ASSERT_EQ(file.header.frames, read.size());

    using K = replay::EventKind;
    const std::vector<replay::Event> want = {{1, K::Press},    {3, K::Pause},     {3, K::Release},
                                             {4, K::Press},    {6, K::DownAgain}, {6, K::Resume},
                                             {7, K::Continue}, {8, K::Release}};
    EXPECT_EQ(file.events, want);

    td::Time::SetTimeScale(1);
    tape.StartPlaying(file);
    tape.SceneBuilding(1);
    std::vector<Reading> played;
    std::vector<float> scales;
    std::vector<bool> continues;
    for (std::size_t t = 0; t < read.size(); ++t) {
        engine.Tick(1.0f / 60);
        bool touching = true, down = true; // the player's own finger is ignored
        tape.Tick(touching, down);
        played.push_back({touching, down});
        scales.push_back(td::Time::timeScale());
        continues.push_back(tape.ContinueDue());
    }
    EXPECT_EQ(played, read);
    EXPECT_EQ(scales, (std::vector<float>{1, 1, 1, 0, 0, 0, 1, 1, 1, 1})) << "paused from tick 3 to tick 6";
    EXPECT_EQ(continues,
              (std::vector<bool>{false, false, false, false, false, false, false, true, false, false}));
    EXPECT_TRUE(tape.PlaybackDone());
    tape.Stop();
    td::Time::SetTimeScale(1);
}
