// Every shipped level is winnable: the autopilot drives each one, headless and without
// drawing, to a finish worth at least one star.
#include "levels/LevelManager.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Supplies the size of the parameter range at the bottom, so a level added to the data file gets
// its own test with no change here.
int ShippedLevelCount() {
    std::vector<CorvidGames::BaseLevel> levels;
    std::vector<std::string> errors;
    CorvidGames::LevelManager::LoadFile(std::string(TD_SOURCE_ASSETS) + "/data/levels.json", levels, errors);
    return static_cast<int>(levels.size());
}

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, TheAutopilotWinsIt) {
    const int level = GetParam();
    // Level number and process id in the name keep runs in parallel from sharing saved data or
    // reports.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("td_level_" + std::to_string(level) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string report = (dir / "report.json").string();
    // The game runs as a separate process with a fixed seed.
    const std::string cmd = std::string(TD_TETHERDRIFT_BIN) +
                            " --headless --autopilot --seed 1 --analytics-off" + " --seconds 75 --level " +
                            std::to_string(level) + " --data-dir " + dir.string() + " --report " + report +
                            " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // WIFEXITED must come first: the exit code means something only if the process was not ended
    // by a signal.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::ifstream in(report);
    // With exceptions off, a missing or broken report gives a discarded value, caught by the next
    // check.
    const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(r.is_discarded()) << report;
    // The fallbacks -1 and 0 make an absent field fail.
    EXPECT_EQ(r.value("level", -1), level);
    EXPECT_GE(r.value("stars", 0), 1) << "level " << level << " was not won";
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevel, ::testing::Range(0, ShippedLevelCount()));

} // namespace
