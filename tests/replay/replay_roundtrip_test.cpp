// Record, verify, play back: runs of endless mode, of a Timing level and of a Racing level with its
// opponents are recorded by the game, each file re-simulates to the claimed result, played back it
// reproduces the run's report, and the answer does not depend on drawing or on the window's size.
#include "../app/ChildProcess.h"
#include "common/Replay.h"
#include "scenes/Replays.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str(), nullptr, false);
}

nlohmann::json JsonOf(const std::string& out) {
    // The verdict is the one line that is a JSON object.
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() == '{') return nlohmann::json::parse(line, nullptr, false);
    return {};
}

struct Session {
    const char* name;
    const char* args; // what the recorded session plays
    const char* kept; // the data folder's best of it
};

const Session kSessions[] = {
    {"endless", "--seed 5 --seconds 200", "endless.tdr"},
    {"timing-level", "--seed 3 --seconds 40 --level 0", "level-01.tdr"},
    {"racing-level", "--seed 3 --seconds 40 --level 2", "level-03.tdr"},
};

void PrintTo(const Session& s, std::ostream* os) {
    *os << s.name;
}

class ReplayRoundTrip : public ::testing::TestWithParam<Session> {
protected:
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("td_replay_" + std::string(GetParam().name) + "_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
};

} // namespace

TEST_P(ReplayRoundTrip, EveryRunVerifiesAndPlaysBackToItsReport) {
    const Session& s = GetParam();
    const app_test::ProcResult rec =
        app_test::Exec(std::string("--headless --autopilot --autopilot-noise 120 ") + s.args +
                       " --data-dir " + (root / "save").string() + " --record-dir " +
                       (root / "rec").string() + " --report " + (root / "session.json").string());
    ASSERT_EQ(rec.code, 0) << rec.out;
    const nlohmann::json session = ReadJson(root / "session.json");
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(root / "rec"))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 2u) << "the autopilot played more than one run";
    EXPECT_EQ(static_cast<std::size_t>(session.value("runs", 0)), files.size()) << "one file per run";

    for (const fs::path& f : files) {
        const app_test::ProcResult v = app_test::Exec("--verify " + f.string());
        const nlohmann::json verdict = JsonOf(v.out);
        EXPECT_EQ(v.code, 0) << f << ": " << v.out;
        EXPECT_EQ(verdict.value("valid", false), true) << f;
        EXPECT_EQ(verdict.value("score", -1), verdict.value("claimed_score", -2)) << f;
    }

    // The session's best, played back headless, reports the run again.
    const std::string best = session.value("best_replay", "");
    ASSERT_FALSE(best.empty());
    const nlohmann::json verdict = JsonOf(app_test::Exec("--verify " + best).out);
    ASSERT_TRUE(verdict.is_object());
    // The best score is endless mode's; a level's best run is its best result.
    if (std::string(s.name) == "endless")
        EXPECT_EQ(verdict.value("score", -1), session.value("best_score", -2))
            << "the best run is the best score";
    else
        EXPECT_TRUE(verdict.value("level_passed", false)) << "the autopilot finishes these levels";
    const app_test::ProcResult play =
        app_test::Exec("--headless --replay " + best + " --data-dir " + (root / "play").string() +
                       " --report " + (root / "play.json").string());
    ASSERT_EQ(play.code, 0) << play.out;
    const nlohmann::json report = ReadJson(root / "play.json");
    EXPECT_EQ(report.value("runs", 0), 1);
    for (const char* key : {"score", "drifts", "perfect_drifts"})
        EXPECT_EQ(report.value(key, -1), verdict.value(key, -2)) << key;
    EXPECT_FALSE(fs::exists(root / "play" / "replays")) << "a playback records nothing";

    // The data folder keeps the best of the mode or level, and it verifies too.
    const fs::path kept = root / "save" / "replays" / s.kept;
    ASSERT_TRUE(fs::exists(kept)) << kept;
    EXPECT_TRUE(fs::exists(fs::path(kept).replace_extension(".ghost")));
    EXPECT_EQ(app_test::Exec("--verify " + kept.string()).code, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, ReplayRoundTrip, ::testing::ValuesIn(kSessions), [](const auto& info) {
    std::string n = info.param.name;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
});

TEST(ReplayVerify, AClaimThatWasNotPlayedIsRefusedAndAnUnreadableFileSaysWhy) {
    const fs::path root = fs::temp_directory_path() / ("td_replay_claims_" + std::to_string(::getpid()));
    fs::remove_all(root);
    ASSERT_EQ(app_test::Exec("--headless --autopilot --seed 9 --seconds 30 --data-dir " +
                             (root / "save").string() + " --record-dir " + (root / "rec").string())
                  .code,
              0);
    const fs::path file = root / "rec" / "run-0001.tdr";
    std::vector<std::uint8_t> bytes;
    std::string reason;
    ASSERT_TRUE(replay::ReadFileBytes(file.string(), bytes, reason)) << reason;
    replay::ReplayFile run;
    ASSERT_TRUE(replay::Decode(bytes, run, replay::BuildKey()).ok());

    // A higher score with a checksum that adds up: the re-simulation does not reach it.
    replay::ReplayFile boasted = run;
    boasted.header.claimedScore += 10;
    ASSERT_TRUE(replay::WriteFileAtomically((root / "boast.tdr").string(), replay::Encode(boasted), reason));
    app_test::ProcResult r = app_test::Exec("--verify " + (root / "boast.tdr").string());
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_EQ(JsonOf(r.out).value("reason_code", ""), "score");
    EXPECT_EQ(JsonOf(r.out).value("valid", true), false);

    // The presses of the run's second half taken out: the car no longer gets as far.
    replay::ReplayFile moved = run;
    std::erase_if(moved.events, [&](const replay::Event& e) { return e.tick > moved.header.frames / 2; });
    ASSERT_TRUE(replay::WriteFileAtomically((root / "moved.tdr").string(), replay::Encode(moved), reason));
    EXPECT_EQ(app_test::Exec("--verify " + (root / "moved.tdr").string()).code, 3);

    // Unreadable files exit 2 and name the fault.
    struct Bad {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* code;
    };
    std::vector<std::uint8_t> flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x5A;
    replay::ReplayFile otherBuild = run;
    otherBuild.header.build ^= 0xFF;
    const Bad bad[] = {
        {"cut", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)),
         "cut"},
        {"flipped", flipped, "checksum"},
        {"other-build", replay::Encode(otherBuild), "build"},
        {"not-a-replay", {'P', 'K', 3, 4, 0, 0}, "not-a-replay"},
    };
    for (const Bad& b : bad) {
        const fs::path p = root / (std::string(b.name) + ".tdr");
        ASSERT_TRUE(replay::WriteFileAtomically(p.string(), b.bytes, reason));
        r = app_test::Exec("--verify " + p.string());
        EXPECT_EQ(r.code, 2) << b.name << ": " << r.out;
        EXPECT_EQ(JsonOf(r.out).value("reason_code", ""), b.code) << b.name;
        EXPECT_FALSE(JsonOf(r.out).value("reason", "").empty()) << b.name;
    }
    EXPECT_EQ(app_test::Exec("--verify " + (root / "missing.tdr").string()).code, 2);
    fs::remove_all(root);
}

TEST(ReplayVerify, TheAnswerIsTheSameDrawnOrNotAtAnyWindowSizeAndInProcess) {
    const fs::path root = fs::temp_directory_path() / ("td_replay_same_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Recorded drawing every frame in a wide window.
    ASSERT_EQ(app_test::Exec("--headless --draw --window 360x640 --autopilot --autopilot-noise 60 --seed 11 "
                             "--seconds 20 --data-dir " +
                             (root / "save").string() + " --record-dir " + (root / "rec").string())
                  .code,
              0);
    const std::string file = (root / "rec" / "run-0001.tdr").string();
    const app_test::ProcResult plain = app_test::Exec("--verify " + file);
    ASSERT_EQ(plain.code, 0) << plain.out;
    const nlohmann::json want = JsonOf(plain.out);
    for (const char* view : {"", "--window 1080x1920", "--draw --window 240x320"}) {
        const fs::path report = root / "play.json";
        const app_test::ProcResult r = app_test::Exec(std::string("--headless --replay ") + file + " " +
                                                      view + " --report " + report.string());
        ASSERT_EQ(r.code, 0) << view << ": " << r.out;
        const nlohmann::json got = ReadJson(report);
        for (const char* key : {"score", "drifts", "perfect_drifts"})
            EXPECT_EQ(got.value(key, -1), want.value(key, -2)) << key << " with \"" << view << "\"";
    }
    // The library entry point a server calls gives the verdict of the program, call after call.
    std::vector<std::uint8_t> bytes;
    std::string reason;
    ASSERT_TRUE(replay::ReadFileBytes(file, bytes, reason));
    for (int i = 0; i < 2; ++i) {
        const ReplayVerdict v = VerifyReplay(bytes);
        EXPECT_TRUE(v.valid) << "call " << i << ": " << v.reason;
        EXPECT_EQ(nlohmann::json::parse(VerdictJson(v)), want) << "call " << i;
        EXPECT_EQ(VerdictExitCode(v), 0);
    }
    fs::remove_all(root);
}

TEST(ReplayGhost, TheBestRunsGhostIsDrawnWhenOnAndNotWhenOff) {
    const fs::path root = fs::temp_directory_path() / ("td_replay_ghost_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path save = root / "save";
    // Each picture from its own copy of the save, so every launch finds the same state; the day's
    // reward is claimed first, so that its popup does not cover the start.
    auto shot = [&](const char* ghost, const char* name) {
        const fs::path copy = root / (std::string(name) + "-save"), p = root / (std::string(name) + ".png");
        fs::copy(save, copy, fs::copy_options::recursive);
        const app_test::ProcResult r =
            app_test::Exec(std::string("--headless --frames 400 --seed 2 --do claim-daily --ghost ") + ghost +
                           " --data-dir " + copy.string() + " --screenshot " + p.string());
        EXPECT_EQ(r.code, 0) << r.out;
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    ASSERT_EQ(app_test::Exec("--headless --autopilot --seed 2 --seconds 30 --data-dir " + save.string()).code,
              0);
    ASSERT_TRUE(fs::exists(save / "replays" / "endless.ghost"));
    const std::string on = shot("on", "on"), off = shot("off", "off");
    ASSERT_FALSE(on.empty());
    EXPECT_FALSE(on == off) << "the ghost waits at the start";
    EXPECT_TRUE(off == shot("off", "off-again")) << "off draws what it drew before";
    // Without a best run there is no ghost to draw.
    fs::remove_all(save / "replays");
    EXPECT_TRUE(shot("on", "none-on") == shot("off", "none-off"));
    fs::remove_all(root);
}
