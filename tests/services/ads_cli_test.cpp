// The --ads option of the program, run as a child process.
#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Runs the program for five frames and returns its exit code, or -1 if it could not start or did
// not exit normally. The data folder carries the process id, so parallel test runs do not share
// one. Standard error is merged into the output, which lets tests read usage messages.
int RunGame(const std::string& args, std::string* out = nullptr) {
    const auto dir = std::filesystem::temp_directory_path() / ("td_ads_cli_" + std::to_string(::getpid()));
    std::string cmd = std::string(TD_TETHERDRIFT_BIN) + " --headless --frames 5 --data-dir " + dir.string() +
                      " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf{};
    std::string text;
    // Reads to the end before pclose, so the child cannot block on a full pipe.
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p))
        text += buf.data();
    const int status = pclose(p);
    std::filesystem::remove_all(dir);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(AdsOption, BadValuesAreAUsageErrorAndGoodOnesRun) {
    std::string out;
    EXPECT_EQ(RunGame("--ads fill=banana", &out), 2);
    EXPECT_NE(out.find("--ads: fill must be a number from 0 to 1, got \"banana\""), std::string::npos) << out;
    EXPECT_NE(out.find("usage:"), std::string::npos);
    EXPECT_EQ(RunGame("--ads latency=-3"), 2);
    // Covers both forms of option: values with "=" and the bare word offline.
    EXPECT_EQ(RunGame("--ads fill=0.5,latency=300,expire=60,offline"), 0);
}
