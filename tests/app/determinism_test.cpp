// A seed fixes a run: two runs with the same seed and options write the same report, field for
// field (the timings and the memory high-water mark aside), and the same picture, byte for byte.
#include "ChildProcess.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(Determinism, TheSameSeedAndOptionsGiveTheSameReportAndPicture) {
    const fs::path root = fs::temp_directory_path() / ("td_determinism_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    nlohmann::json reports[2];
    std::string pictures[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path run = root / ("run" + std::to_string(i));
        const app_test::ProcResult r =
            app_test::Exec("--headless --autopilot --autopilot-noise 80 --seed 7 --seconds 40 --data-dir " +
                           (run / "save").string() + " --report " + (run / "report.json").string() +
                           " --screenshot " + (run / "shot.png").string());
        ASSERT_EQ(r.code, 0) << r.out;
        reports[i] = nlohmann::json::parse(ReadBytes(run / "report.json"), nullptr, false);
        ASSERT_TRUE(reports[i].is_object()) << "run " << i << " wrote no readable report";
        pictures[i] = ReadBytes(run / "shot.png");
        ASSERT_FALSE(pictures[i].empty()) << "run " << i << " saved no picture";
    }
    // Those measure the machine, not the game.
    const std::set<std::string> timings = {"mean_frame_us", "p99_frame_us",          "max_frame_us",
                                           "peak_rss_kb",   "heap_allocs_per_frame", "first_frame_ms"};
    EXPECT_GT(reports[0].value("runs", 0), 0) << "the autopilot played";
    EXPECT_GT(reports[0].value("drifts", 0), 0);
    for (const auto& [key, value] : reports[0].items()) {
        if (timings.count(key)) continue;
        EXPECT_EQ(value, reports[1].value(key, nlohmann::json())) << key;
    }
    EXPECT_EQ(reports[0].size(), reports[1].size()) << "the same fields";
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the pictures differ";
    fs::remove_all(root);
}
