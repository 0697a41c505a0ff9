// The level preview tool run as a child process: --check over level files in a
// temporary folder, its lines and exit codes, and the picture of a level.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the preview tool through a shell and checks what it prints and how it exits. Each test
// makes an empty folder with TempDir, lets Level and WriteLevels put a JSON file of levels there,
// and hands the path to Exec, which returns the output lines and exit code as a ProcResult. The
// tests expect code 0 when the levels are good, 1 when --check finds problems and 2 when the tool
// cannot do what it was asked.
struct ProcResult {
    int code = -1;
    std::vector<std::string> lines;
};

// The arguments go to the shell as they stand, so a path with a space in it would arrive as two
// arguments. The code stays -1 when the process cannot be started or ends by a signal, which no
// expected exit code matches.
ProcResult Exec(const std::string& args) {
    // Standard error is merged into the pipe so that messages on either stream end up in lines.
    const std::string cmd = std::string(TD_LEVEL_PREVIEW_BIN) + " " + args + " 2>&1";
    ProcResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    // fgets stops at a newline or after 4095 characters, so a longer line would come back as two
    // entries.
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) {
        std::string line = buf.data();
        if (!line.empty() && line.back() == '\n') line.pop_back();
        r.lines.push_back(line);
    }
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The process id in the name keeps parallel test runs apart, and remove_all clears what an earlier
// process with the same id may have left, so the folder starts empty.
std::string TempDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("td_level_preview_") + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// One timing level with its track; the other strings hold one 0 per piece unless given.
std::string Level(const std::string& name, const std::string& roads, std::string coins = {}) {
    std::string zeros;
    // Pieces are counted as spaces plus one. A doubled space therefore counts as an extra piece:
    // level b below has eight numbers but gets nine zeros.
    for (std::size_t i = 0, n = std::count(roads.begin(), roads.end(), ' ') + 1; i < n; ++i)
        zeros += i ? " 0" : "0";
    if (coins.empty()) coins = zeros;
    const std::string key = "level_" + name + "_";
    return R"({"Name": ")" + name + R"(", "Type": "Timing", "LevelRetryTimesKey": ")" + key +
           R"(retry", "LevelPlayTimeKey": ")" + key + R"(time", "LevelStarKey": ")" + key +
           R"(stars", "LevelFinishKey": ")" + key + R"(finished", "LevelLockedKey": ")" + key +
           R"(open", "entry": {"LevelRoadString": ")" + roads + R"(", "ShowCoinString": ")" + coins +
           R"(", "CoinPositionString": ")" + zeros + R"(", "ObstacleString": ")" + zeros +
           R"(", "FinishTime": 30, "FinishTimeFirst": 10, "FinishTimeSecond": 20, "FinishTimeThird": 25}})";
}

// The file opens with a comment line, so the tool's reader has to accept comments in JSON. The
// name is fixed, and a second call for the same folder overwrites the first file.
std::string WriteLevels(const std::string& dir, const std::vector<std::string>& levels) {
    std::string text = "// levels for the test\n{\"levels\": [";
    for (std::size_t i = 0; i < levels.size(); ++i)
        text += (i ? ",\n" : "\n") + levels[i];
    text += "]}\n";
    const std::string path = dir + "/levels.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool is started.
    std::ofstream(path) << text;
    return path;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Levels are numbered from 0 in the reports, so b is level 1. The fine levels a and g print
// nothing; the other six give 1 + 1 + 1 + 1 + 4 + 1 = 9 problems, and the summary makes ten lines.
// In d the fourth piece from the end is 9 - 4 = 5, a turn; in e it is 6 - 4 = 2, the start piece
// itself.
TEST(LevelPreview, CheckNamesEveryFaultyLevelAndPiece) {
    const std::string dir = TempDir("check");
    const std::string file =
        WriteLevels(dir, {
                             Level("a", "2 2 2 2 0 2 2 1 2 2 2 2"),      // fine
                             Level("b", "2 2 2  2 2 2 2 2"),             // doubled space
                             Level("c", "2 2 2 2 2 2 2 2", "0 0 0 0 0"), // coin string too short
                             Level("d", "2 2 2 2 2 0 2 2 2"),            // finish on a turn
                             Level("e", "2 2 2 2 2 2"),                  // finish on the start piece
                             Level("f", "2 2 3 3 2 2 2 2"),              // curls back over itself
                             Level("g", "2 2 2 6 2 2 2 2 2"),            // a back turn crossing itself: fine
                             Level("h", "0 2 2 2 2 2 2 2"),              // starts with a turn
                         });
    const ProcResult r = Exec("--check --file " + file);
    EXPECT_EQ(r.code, 1);
    const std::vector<std::string> expected = {
        "level 1 (Level b): LevelRoadString, character 6: doubled or leading space",
        "level 2 (Level c): ShowCoinString holds 5 values for 8 pieces",
        "level 3 (Level d): piece 5 (RightHalfTurn): carries the finish line, which must be on a straight",
        "level 4 (Level e): piece 2: the finish line (the fourth piece from the end) must lie ahead of the "
        "start piece 2; the track has 6 pieces, it needs at least 7",
        // The second U-turn closes the circle across both straights before the first; the two
        // after it run across the first.
        "level 5 (Level f): piece 3 (RightFullTurn): lies on piece 0 (Straight) near (",
        "level 5 (Level f): piece 3 (RightFullTurn): lies on piece 1 (Straight) near (",
        "level 5 (Level f): piece 4 (Straight): lies on piece 2 (RightFullTurn) near (",
        "level 5 (Level f): piece 5 (Straight): lies on piece 2 (RightFullTurn) near (",
        "level 7 (Level h): piece 0 (RightHalfTurn): the first piece must be a straight",
        "8 levels checked in " + file + ": 9 problem(s)",
    };
    // The sizes must match before the loop below indexes both lists. The lambda joins the whole
    // output and runs only when the assertion fails.
    ASSERT_EQ(r.lines.size(), expected.size()) << [&] {
        std::ostringstream all;
        for (const std::string& l : r.lines)
            all << l << "\n";
        return all.str();
    }();
    // Only the beginnings are compared, because the overlap messages go on with coordinates that
    // are not spelled out here.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(StartsWith(r.lines[i], expected[i])) << r.lines[i] << "\n  expected " << expected[i];
}

TEST(LevelPreview, CheckPassesGoodLevelsAndDrawsThem) {
    const std::string dir = TempDir("good");
    const std::string file =
        WriteLevels(dir, {Level("1", "2 2 2 2 0 2 2 1 2 2 2 2", "0 0 0 1 0 1 0 0 1 0 0 0"),
                          Level("2", "2 2 2 6 2 2 2 5 2 2 2 2 2")});
    const ProcResult check = Exec("--check --file " + file);
    EXPECT_EQ(check.code, 0);
    ASSERT_EQ(check.lines.size(), 1u);
    EXPECT_EQ(check.lines[0], "2 levels checked in " + file + ": no problems");

    const std::string png = dir + "/level.png";
    const ProcResult draw = Exec("--file " + file + " --level 1 --out " + png);
    EXPECT_EQ(draw.code, 0);
    std::ifstream in(png, std::ios::binary);
    // Zeroed so that a missing or short file fails the comparison instead of comparing
    // uninitialised bytes.
    char magic[8] = {};
    in.read(magic, 8);
    // The eight bytes are the PNG signature; the explicit length makes the comparison cover
    // exactly those bytes.
    EXPECT_EQ(std::string(magic, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(LevelPreview, UsageErrorsAndUnreadableFilesExitTwo) {
    const std::string dir = TempDir("usage");
    // This file holds one level, number 0 in the tool's counting, so asking for --level 1 further
    // down names a level that is not there.
    const std::string good = WriteLevels(dir, {Level("1", "2 2 2 2 0 2 2 1 2 2 2 2")});
    // The array and the object are left open, so the file exists but does not parse, unlike
    // missing.json, which is never written.
    std::ofstream(dir + "/broken.json") << "{\"levels\": [";
    for (const std::string& args :
         {std::string(), std::string("--check --file ") + dir + "/missing.json",
          std::string("--check --file ") + dir + "/broken.json", std::string("--level 0"),
          std::string("--level 1 --out ") + dir + "/x.png --file " + good,
          std::string("--level -1 --out x.png"), std::string("--frobnicate")}) {
        EXPECT_EQ(Exec(args).code, 2) << args;
    }
}

} // namespace
