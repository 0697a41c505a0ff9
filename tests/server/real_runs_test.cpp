// Runs the game really played, verified by the game itself in processes of their own.
#include "ServerFixture.h"
#include "common/Replay.h"
#include <fstream>

using namespace servertest;

namespace {

// Reads in binary mode so that no byte of a replay is translated. A file that can't be opened
// yields an empty string, which the decoding check after it then reports.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Lets the game play and record a run, then submits three altered copies of it before the
// untouched file, with the game binary as the judge.
TEST(RealRuns, ARecordedRunIsAcceptedAtItsScoreAndADamagedOrBorrowedOneIsNot) {
    const fs::path dir = TempDir("real");
    // The paths stand in single quotes so that the shell keeps one with spaces in one piece. The
    // fixed seed and noise belong to the autopilot's run.
    const std::string cmd =
        std::string("'") + TD_TETHERDRIFT_BIN +
        "' --headless --autopilot --autopilot-noise 120 --seed 11 --seconds 40 --data-dir '" +
        (dir / "data").string() + "' --record-dir '" + (dir / "runs").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string bytes = Slurp(dir / "runs" / "run-0001.tdr");
    replay::ReplayFile file;
    ASSERT_TRUE(
        replay::Decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, file).ok());
    // A run recorded without an account names no player. That is why the first player may submit
    // it below without a 403.
    ASSERT_TRUE(file.header.player.empty());

    tdserver::ServerOptions o;
    o.db = "sqlite:" + (dir / "server.sqlite3").string();
    o.verifyWorkers = 2;
    std::string error;
    RunningServer server(o, std::make_unique<tdserver::ProcessRunVerifier>(TD_TETHERDRIFT_BIN));
    httplib::Client c(server.Url());
    // The answer to a run waits for a verdict from a separate process, so the client is given a
    // full minute.
    c.set_read_timeout(60);
    const Account me = Register(c), other = Register(c);

    // The same run named by another player is refused; its score, a changed claim, is caught.
    replay::ReplayFile borrowed = file;
    // The copy is encoded anew after the change, so it is still a well-formed file and can be
    // refused only for whose it is. The inflated claim below is made in the same way.
    borrowed.header.player = std::to_string(other.id);
    const auto borrowedBytes = replay::Encode(borrowed);
    replay::ReplayFile inflated = file;
    inflated.header.claimedScore += 25;
    const auto inflatedBytes = replay::Encode(inflated);
    std::string damaged = bytes;
    // Changes one byte in the middle without encoding anew. XOR with a value other than zero
    // always alters the byte.
    damaged[damaged.size() / 2] ^= 0x5A;
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    // The refused copies go first: they must not stop the genuine file from being accepted after
    // them. The repeat has to come last, because it needs the accepted run to collide with.
    const Case cases[] = {
        {"a claim the run does not make", std::string(inflatedBytes.begin(), inflatedBytes.end()), 422},
        {"a damaged file", damaged, 400},
        {"a run another player recorded", std::string(borrowedBytes.begin(), borrowedBytes.end()), 403},
        {"the run itself", bytes, 200},
        {"the run again", bytes, 409},
    };
    for (const Case& k : cases) {
        auto r = c.Post("/v1/runs", Bearer(me.token), k.body, "application/octet-stream");
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what << ": " << r->body;
        if (k.status == 200) {
            const json j = json::parse(r->body);
            EXPECT_EQ(j["score"], file.header.claimedScore);
            EXPECT_EQ(j["mode"], "endless");
        }
    }
    const json board = json::parse(c.Get("/v1/leaderboard?mode=endless")->body);
    ASSERT_EQ(board["entries"].size(), 1u);
    EXPECT_EQ(board["entries"][0]["player_id"], me.id);
    EXPECT_EQ(board["entries"][0]["score"], file.header.claimedScore);
    // Only the inflated claim counts as a rejected run; the damaged, borrowed and repeated files
    // do not.
    EXPECT_EQ(Metric(c, "tetherdrift_runs_rejected_total"), 1);
    fs::remove_all(dir);
}

TEST(RealRuns, TheRecordingPlayerTravelsInTheFile) {
    replay::ReplayFile f;
    f.header.mode = replay::Mode::Endless;
    f.header.random = {1, 2, 3, 4};
    f.header.clock.fixedDeltaTime = 1.0f / 60;
    f.header.clock.maxStepsPerFrame = 8;
    f.header.player = "4711";
    const auto bytes = replay::Encode(f);
    replay::ReplayFile back;
    ASSERT_TRUE(replay::Decode(bytes, back).ok());
    EXPECT_EQ(back.header.player, "4711");
    // Comparing the whole file also covers the mode, the random state and the clock settings, not
    // just the player's name.
    EXPECT_EQ(back, f);
}

} // namespace
