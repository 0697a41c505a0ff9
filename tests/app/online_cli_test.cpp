// --server on the command line: a usage error for anything but a web address, a setting that later
// starts keep, and a server that cannot be reached makes a clear message and a full offline run.
#include "ChildProcess.h"
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using app_test::Exec;

TEST(OnlineCommandLine, ServerNeedsAWebAddress) {
    for (const char* args : {"--server", "--server ftp://127.0.0.1:8787", "--server 127.0.0.1:8787",
                             "--server http://", "--server \"http://a b:1\""}) {
        const auto r = Exec(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.out.find("usage: tetherdrift"), std::string::npos) << args;
    }
}

TEST(OnlineCommandLine, AServerThatIsAwayLeavesAFullOfflineRunAndAClearMessage) {
    const auto dir = std::filesystem::temp_directory_path() / ("td_online_cli_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string data = "--data-dir " + dir.string();
    // Port 1 on loopback: nothing listens there, so the connection is refused at once.
    const auto t0 = std::chrono::steady_clock::now();
    auto r = Exec("--headless --autopilot --seconds 30 --server http://127.0.0.1:1 " + data);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_NE(r.out.find("online: the game server http://127.0.0.1:1 cannot be used"), std::string::npos)
        << r.out;
    // The address is kept: the next start goes to it without --server, until --server off.
    r = Exec("--headless --frames 60 " + data);
    EXPECT_NE(r.out.find("using the game server http://127.0.0.1:1"), std::string::npos) << r.out;
    r = Exec("--headless --frames 60 --server off " + data);
    EXPECT_EQ(r.out.find("using the game server"), std::string::npos) << r.out;
    r = Exec("--headless --frames 60 " + data);
    EXPECT_EQ(r.out.find("using the game server"), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}

} // namespace
