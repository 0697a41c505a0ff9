// The game's motion is fixed: 31 000 frames of the autopilot from a fresh save move every physics
// body exactly as recorded (the running digest of all poses, checked every 1000 frames). Speed work
// on the frame must not move anything by a single bit.
#include "ChildProcess.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// frame -> running digest, from a "frame running" or "frame digest running" file.
std::map<long long, std::string> ReadDigests(const fs::path& p, bool threeColumns) {
    std::map<long long, std::string> out;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        long long frame = 0;
        std::string a, b;
        ss >> frame >> a;
        if (threeColumns) ss >> b;
        out[frame] = threeColumns ? b : a;
    }
    return out;
}

} // namespace

TEST(PoseTrace, ThirtyOneThousandAutopilotFramesMoveEveryBodyAsRecorded) {
    const fs::path root = fs::temp_directory_path() / ("td_pose_trace_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const app_test::ProcResult r =
        app_test::Exec("--headless --autopilot --seed 1 --frames 31000 --data-dir " +
                       (root / "save").string() + " --pose-trace " + (root / "trace.txt").string());
    ASSERT_EQ(r.code, 0) << r.out;
    const auto expected =
        ReadDigests(fs::path(TD_SOURCE_ASSETS) / ".." / "tests" / "app" / "pose_trace_seed1.txt", false);
    const auto got = ReadDigests(root / "trace.txt", true);
    ASSERT_EQ(expected.size(), 31u) << "the recorded trace is readable";
    ASSERT_EQ(got.size(), 31000u) << "one line a frame";
    for (const auto& [frame, digest] : expected) {
        ASSERT_EQ(got.count(frame), 1u) << "frame " << frame;
        ASSERT_EQ(got.at(frame), digest) << "the motion first differs before frame " << frame;
    }
    fs::remove_all(root);
}

TEST(PoseTrace, AnUnwritableTraceFailsWithAMessage) {
    const app_test::ProcResult r = app_test::Exec(
        "--headless --frames 2 --data-dir /tmp/td_pose_trace_ro --pose-trace /nonexistent/dir/t.txt");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("could not write the pose trace"), std::string::npos) << r.out;
}
