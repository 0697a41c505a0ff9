// The leaderboard: sign-in once per run, scores only while signed in, best score per
// player in the save store's table, the top of the board and the player's rank.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameManager.h"
#include "platform/DesktopGamesService.h"
#include "services/GameCenterManager.h"
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using HalyardSDK::DesktopGamesService;
using HalyardSDK::LeaderboardView;
namespace fs = std::filesystem;

namespace {

// The fixture gives each test its own engine and a SQLite store at a path shared by the whole
// process. Services are built inside the test bodies, so a test can open that store under several
// player names one after another.
struct LeaderboardTest : ::testing::Test {
    // The process id keeps parallel test processes apart. Tests within one process reuse the same
    // path, so TearDown must delete the store or scores from one test would show up on the next
    // one's board.
    fs::path db = fs::temp_directory_path() / ("td_board_" + std::to_string(::getpid()) + ".sqlite3");
    std::unique_ptr<td::Engine> engine = std::make_unique<td::Engine>();

    void TearDown() override {
        // The registered service is a local of the test body and is already destroyed here, so it
        // is detached before the engine tears down its components.
        GameCenterManager::SetService(nullptr);
        engine.reset();
        // SQLite in write-ahead mode keeps side files next to the database. Removing a name that
        // does not exist is not an error, so the three names need no check.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(db.string() + suffix);
    }
    DesktopGamesService::Options Opts(const std::string& player, bool online = true) {
        DesktopGamesService::Options o;
        o.databasePath = db.string();
        o.player = player;
        o.online = online;
        // A delay well above one frame leaves the tests time to act before the answer comes.
        o.signInMs = 40;
        return o;
    }
    // Init (and so the sign-in) runs once per process; later tests start their sign-in themselves.
    GameCenterManager* StartManager(DesktopGamesService& service) {
        auto* gc = engine->CreateObject("GameCenterManager")->AddComponent<GameCenterManager>();
        // When adding the component has already begun the sign-in, SigningIn() is true and no
        // second one is started.
        if (!service.SigningIn()) gc->AuthenticateUser();
        return gc;
    }
    // Frames until the sign-in has answered (or two seconds).
    void UntilAnswered(DesktopGamesService& s) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // The deadline is wall-clock time, while the ticks advance game time by a fixed step. The
        // sleep gives the delayed answer real time to arrive.
        while (s.SigningIn() && std::chrono::steady_clock::now() < until) {
            engine->Tick(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A fatal assertion returns from the enclosing function, which is why this helper is void.
        // It ends the helper, not the calling test.
        ASSERT_FALSE(s.SigningIn());
    }
    // Signs `player` in on its own connection and reports `score`, as another device would.
    void OtherPlayerScores(const std::string& player, int score) {
        auto o = Opts(player);
        o.signInMs = 0;
        // This service is driven by hand and never registered with GameCenterManager. With no
        // engine ticking it, Poll() has to be called here until the sign-in answers, because a
        // score counts only once the player is signed in.
        DesktopGamesService other(o);
        other.Initialize({});
        other.Activate();
        other.Authenticate(nullptr);
        while (other.SigningIn()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            other.Poll();
        }
        other.ReportScore(score, TD_TEST_BOARD);
    }
    // Must equal the manager's LeaderboardId, or the rivals' scores would land on a different
    // board. The ranking test asserts this before relying on it.
    static constexpr const char* TD_TEST_BOARD = "CgkIt3thZXJEhAQAgA";
};

} // namespace

TEST_F(LeaderboardTest, SignInAnswersLaterAndAScoreBeforeTheAnswerIsNotReported) {
    DesktopGamesService service(Opts("Ada"));
    GameCenterManager::SetService(&service);
    GameCenterManager* gc = StartManager(service);
    EXPECT_FALSE(gc->IsLoginSuccessful());
    gc->PostScoreOnLeaderBoard(30); // a run that ends before the answer
    UntilAnswered(service);
    EXPECT_TRUE(gc->IsLoginSuccessful());
    const LeaderboardView v = service.Load(gc->LeaderboardId);
    EXPECT_TRUE(v.top.empty());
    // Rank 0 stands for a player without an entry. The early 30 was dropped, not queued for the
    // moment the sign-in succeeds.
    EXPECT_EQ(v.playerRank, 0);
}

TEST_F(LeaderboardTest, TheBoardKeepsEachPlayersBestAndRanksThePlayer) {
    OtherPlayerScores("Bea", 50);
    OtherPlayerScores("Cy", 20);
    DesktopGamesService service(Opts("Ada"));
    GameCenterManager::SetService(&service);
    GameCenterManager* gc = StartManager(service);
    UntilAnswered(service);
    ASSERT_EQ(gc->LeaderboardId, TD_TEST_BOARD);
    // Against rivals at 50 and 20, 10 ranks third and 5 leaves the best at 10. Then 35 passes 20,
    // 60 passes 50, and 59 does not lower the 60.
    struct {
        int score;
        std::int64_t best;
        int rank;
    } runs[] = {{10, 10, 3}, {5, 10, 3}, {35, 35, 2}, {60, 60, 1}, {59, 60, 1}};
    for (const auto& r : runs) {
        gc->PostScoreOnLeaderBoard(r.score);
        const LeaderboardView v = service.Load(gc->LeaderboardId);
        EXPECT_EQ(v.playerScore, r.best) << r.score;
        EXPECT_EQ(v.playerRank, r.rank) << r.score;
        // Still three rows after five posts: a new best replaces the player's row instead of
        // adding one.
        ASSERT_EQ(v.top.size(), 3u);
        EXPECT_EQ(v.top[static_cast<std::size_t>(r.rank - 1)].player, "Ada");
    }
    // Another board on the same store is a board of its own.
    EXPECT_TRUE(service.Load("another-board-0001").top.empty());
}

TEST_F(LeaderboardTest, TheScreenShowsTheTopTwentyAndTheRank) {
    // Scores run from 100 to 124, five more players than the screen has rows.
    for (int i = 0; i < 25; ++i)
        OtherPlayerScores("P" + std::to_string(i), 100 + i);
    DesktopGamesService service(Opts("Ada"));
    LeaderboardView shown;
    int presented = 0;
    service.SetPresenter([&](const LeaderboardView& v) {
        shown = v;
        ++presented;
        return true;
    });
    GameCenterManager::SetService(&service);
    GameCenterManager* gc = StartManager(service);
    UntilAnswered(service);
    gc->PostScoreOnLeaderBoard(110);
    gc->ShowLeaderboard();
    ASSERT_EQ(presented, 1);
    ASSERT_EQ(shown.top.size(), 20u);
    EXPECT_EQ(shown.top.front().score, 124);
    EXPECT_EQ(shown.top.front().rank, 1);
    EXPECT_EQ(shown.top.back().rank, 20);
    // P10 also holds 110 and is placed ahead of Ada, whose equal score came later: fourteen higher
    // scores plus that tie make her sixteenth.
    EXPECT_EQ(shown.playerRank, 16); // 111..124 above
    EXPECT_EQ(shown.playerScore, 110);
}

TEST_F(LeaderboardTest, OfflineSignInFailsOnceIsNotRetriedAndScoresGoNowhere) {
    OtherPlayerScores("Bea", 50);
    DesktopGamesService service(Opts("Ada", /*online=*/false));
    int presented = 0;
    LeaderboardView shown;
    service.SetPresenter([&](const LeaderboardView& v) {
        shown = v;
        return ++presented, true;
    });
    GameCenterManager::SetService(&service);
    std::vector<std::string> lines;
    // Subscribed before the manager starts, so lines logged during start-up are caught too. The
    // handler writes into a local vector and is removed once the answer is in.
    const auto id =
        td::Log::LogMessageReceived().Add([&](td::LogLevel, std::string_view m) { lines.emplace_back(m); });
    GameCenterManager* gc = StartManager(service);
    UntilAnswered(service);
    td::Log::LogMessageReceived().Remove(id);
    EXPECT_FALSE(gc->IsLoginSuccessful());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GoogleGame Login result: False"), lines.end());
    int offlineLines = 0;
    // Each match adds 1, so the total counts log lines that mention the word, and a repeated
    // attempt would raise it above one.
    for (const auto& l : lines)
        offlineLines += l.find("offline") != std::string::npos;
    EXPECT_EQ(offlineLines, 1);
    gc->PostScoreOnLeaderBoard(99);
    // Half a second of game time, in which a retry would have the chance to start.
    for (int i = 0; i < 30; ++i)
        engine->Tick(1.0f / 60);
    EXPECT_FALSE(service.SigningIn()); // no second attempt
    EXPECT_FALSE(gc->IsLoginSuccessful());
    // The button still opens the screen; the service shows a player who is not signed in.
    gc->ShowLeaderboard();
    ASSERT_EQ(presented, 1);
    EXPECT_FALSE(shown.signedIn);
    EXPECT_EQ(shown.playerRank, 0);
}

TEST_F(LeaderboardTest, TheEndOfAnEndlessRunPostsItsScoreOnlyWhenSignedIn) {
    GameSettings settings;
    auto prefs = td::Prefs::InMemory();
    // The in-memory store must be current before GameManager is created, so the run does not read
    // or write another prefs store.
    td::Prefs::SetCurrent(prefs.get());
    DesktopGamesService service(Opts("Ada"));
    GameCenterManager::SetService(&service);
    GameCenterManager* gc = StartManager(service);
    auto* gm = engine->CreateObject("gm")->AddComponent<GameManager>();
    gm->Settings = &settings;
    engine->Tick(1.0f / 60);
    gm->SetScore(21);
    gm->CompleteEndGame(false); // before the sign-in has answered: not reported
    UntilAnswered(service);
    ASSERT_TRUE(gc->IsLoginSuccessful());
    EXPECT_EQ(service.Load(gc->LeaderboardId).playerRank, 0);
    // Lower than the 21 from the unreported run. If that score had been kept or sent late, the
    // best would read 21 instead of 17.
    gm->SetScore(17);
    gm->CompleteEndGame(false);
    const LeaderboardView v = service.Load(gc->LeaderboardId);
    EXPECT_EQ(v.playerRank, 1);
    EXPECT_EQ(v.playerScore, 17);
    // The store is a local that dies with the test body, while the engine lives on until TearDown,
    // so the global pointer is cleared first.
    td::Prefs::SetCurrent(nullptr);
}
