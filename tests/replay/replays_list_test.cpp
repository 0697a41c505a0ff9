// The replays list of the main menu: it shows the kept bests of the save folder, plays one in a copy
// of the game and deletes one with its ghost.
#include "common/Replay.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "platform/GameLauncher.h"
#include "scenes/MenuWiring.h"
#include "scenes/Replays.h"
#include "ui/ReplaysPopup.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Writes a header-only replay with no events: enough for the list to read its title and result,
// though nothing was ever driven. The ASSERTs return from this helper alone, so after a failed
// write the test carries on and fails later at the row count.
void Keep(const std::string& dataDir, replay::Mode mode, int level, int score, bool passed) {
    replay::ReplayFile f;
    f.header.build = replay::BuildKey();
    f.header.mode = mode;
    f.header.level = level;
    f.header.random = {1, 2, 3, 4};
    f.header.clock.fixedDeltaTime = 0.02f;
    f.header.clock.maxStepsPerFrame = 8;
    f.header.claimedScore = score;
    // 5700 frames at 60 per second make 95 seconds, the "1:35" of the endless row.
    f.header.frames = 60 * 95;
    f.header.levelPassed = passed;
    f.header.stars = passed ? 2 : 0;
    f.header.finishSeconds = 23.25f;
    const std::string path = KeptReplayPath(dataDir, mode, level);
    std::string reason;
    ASSERT_TRUE(replay::WriteFileAtomically(path, replay::Encode(f), reason)) << reason;
    // The ghost goes beside its replay so that a deletion has a second file to take away.
    ASSERT_TRUE(replay::WriteFileAtomically(GhostPathFor(path), EncodeGhost({{{0, 0, 0}}, 0, 0}), reason));
}

} // namespace

TEST(ReplaysList, ShowsTheKeptBestsAndPlaysOrDeletesThem) {
    const fs::path dir = fs::temp_directory_path() / ("td_replays_list_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Saved out of order on purpose: the rows must still come as endless, then levels upwards.
    // Levels count from 0 here and from 1 in the titles, so level 2 reads "LEVEL 3".
    Keep(dir.string(), replay::Mode::Level, 2, 4, true);
    Keep(dir.string(), replay::Mode::Endless, -1, 61, false);
    Keep(dir.string(), replay::Mode::Level, 0, 1, false);
    // A damaged file is left out of the list.
    std::string reason;
    const std::uint8_t junk[] = {'T', 'D', 'R', 'P', 1, 2, 3};
    // The name fits a kept level, so only the contents can keep this file out of the three rows
    // expected below.
    ASSERT_TRUE(replay::WriteFileAtomically((dir / "replays" / "level-09.tdr").string(), junk, reason));

    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    // The store is made before the engine's block and cleared after it, so it outlasts the menu
    // objects that may read it.
    td::Prefs::SetCurrent(prefs.get());
    {
        td::Engine engine;
        td::UiSystem ui(engine);
        ui.SetScreenSize({540, 960});
        BuildMenuForms(engine, dir.string());
        ASSERT_TRUE(OpenReplaysList());
        engine.Tick(1.0f / 60);
        auto* list = engine.FindObjectOfType<ReplaysPopup>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->RowCount(), 3);
        EXPECT_EQ(list->Rows()[0].title, "ENDLESS");
        EXPECT_EQ(list->Rows()[0].detail, "Score 61  -  1:35");
        EXPECT_EQ(list->Rows()[1].title, "LEVEL 1");
        // A level that was not passed shows its score where a passed one shows stars and time.
        EXPECT_EQ(list->Rows()[1].detail, "Not finished  -  score 1");
        EXPECT_EQ(list->Rows()[2].title, "LEVEL 3");
        EXPECT_EQ(list->Rows()[2].detail, "2 stars  -  0:23.25");
        EXPECT_FALSE(list->emptyNote->Object().ActiveSelf());

        std::vector<std::string> launched;
        // Stands in for starting a second process: it keeps the arguments and reports success. It
        // holds a reference to a local of this block, so it is taken out again before the block
        // ends.
        CorvidGames::SetGameCopyLauncher([&](const std::vector<std::string>& args, std::string&) {
            launched = args;
            return true;
        });
        list->Play(2);
        EXPECT_EQ(launched, (std::vector<std::string>{"--replay",
                                                      KeptReplayPath(dir.string(), replay::Mode::Level, 2)}));

        list->Delete(0);
        EXPECT_FALSE(fs::exists(KeptReplayPath(dir.string(), replay::Mode::Endless, -1)));
        EXPECT_FALSE(fs::exists(GhostPathFor(KeptReplayPath(dir.string(), replay::Mode::Endless, -1))));
        ASSERT_EQ(list->RowCount(), 2);
        EXPECT_EQ(list->Rows()[0].title, "LEVEL 1");
        // Rows move up after each deletion, so index 0 is LEVEL 1 now and LEVEL 3 on the next
        // call.
        list->Delete(0);
        list->Delete(0);
        EXPECT_EQ(list->RowCount(), 0);
        EXPECT_TRUE(list->emptyNote->Object().ActiveSelf()) << "an empty list says why";
        CorvidGames::SetGameCopyLauncher({});
    }
    td::Prefs::SetCurrent(nullptr);
    fs::remove_all(dir);
}
