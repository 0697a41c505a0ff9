// The services as the program runs them: the analytics file across starts, --analytics-off,
// a games service that cannot be reached, and the crash report of a killed run.
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the program could not be started or did not exit normally, so a test that
// expects 0 fails in both cases.
struct ProcRun {
    int code = -1;
    std::string out;
};

ProcRun Exec(const std::string& args) {
    // Joining stderr to stdout lets the tests search log lines whichever stream they were written
    // to.
    const std::string cmd = std::string(TD_TETHERDRIFT_BIN) + " --headless " + args + " 2>&1";
    ProcRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    // Reads to the end of the output before closing, so the program cannot stall on a full pipe. A
    // line longer than the buffer arrives in pieces and is joined again.
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p))
        r.out += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string TempDir(const char* name) {
    const fs::path dir =
        fs::temp_directory_path() / (std::string("td_svc_") + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::vector<std::string> Ids(const std::string& file) {
    std::vector<std::string> ids;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Matches the exact spacing of the written JSON. Lines without an id are skipped, and a
        // missing file gives an empty list.
        const auto at = line.find("\"id\": \"");
        if (at == std::string::npos) continue;
        // Seven is the length of the searched text, so the id starts right behind its opening
        // quote. With a match at 0, app_open spans positions 7 to 14 and the closing quote at 15
        // gives a length of 8.
        const auto from = at + 7;
        ids.push_back(line.substr(from, line.find('"', from) - from));
    }
    return ids;
}

} // namespace

TEST(ServicesProgramTest, AStartWritesAppOpenAndOnlyTheFirstNewInstall) {
    const std::string d = TempDir("starts");
    ASSERT_EQ(Exec("--frames 30 --data-dir " + d).code, 0);
    // Same data directory as the first start, which is how the program can tell that it is not a
    // new install.
    ASSERT_EQ(Exec("--frames 30 --data-dir " + d).code, 0);
    const auto ids = Ids(d + "/analytics.jsonl");
    const auto count = [&](const char* id) { return std::count(ids.begin(), ids.end(), id); };
    EXPECT_EQ(count("app_open"), 2);
    EXPECT_EQ(count("new_install"), 1);
    EXPECT_EQ(count("use_time"), 2);
    EXPECT_EQ(count("game_scene_show"), 2);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], "app_open");
    fs::remove_all(d);
}

TEST(ServicesProgramTest, AnalyticsOffWritesNoFile) {
    const std::string d = TempDir("off");
    const ProcRun r = Exec("--frames 30 --analytics-off --data-dir " + d);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(fs::exists(d + "/analytics.jsonl"));
    fs::remove_all(d);
}

TEST(ServicesProgramTest, AnOfflineGamesServiceIsLoggedAndTheGamePlaysOn) {
    const std::string d = TempDir("offline");
    const ProcRun r = Exec("--autopilot --seconds 3 --games-offline --data-dir " + d);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("games service: sign-in failed: no network (offline)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("GoogleGame Login result: False"), std::string::npos) << r.out;
    fs::remove_all(d);
}

TEST(ServicesProgramTest, AKilledRunKeepsItsEarlyEventsAndACrashedOneLeavesAReport) {
    const std::string d = TempDir("killed");
    // Both runs share one directory, so the two app_open events counted below are one from each.
    // SIGKILL lets no shutdown code run, so the event must have reached the file before the
    // signal.
    for (int sig : {SIGKILL, SIGSEGV}) {
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string dir = d;
            // A day of play: far longer than the 2.5 s before the signal, however fast the frames.
            execl(TD_TETHERDRIFT_BIN, TD_TETHERDRIFT_BIN, "--headless", "--autopilot", "--seconds", "86400",
                  "--data-dir", dir.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers and buffers copied from
            // the test process, and the ordinary exit status then fails the WIFSIGNALED check
            // below.
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        kill(pid, sig);
        int status = 0;
        // Waits until the process is really gone, so the next run does not share its files with a
        // dying one.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    const auto ids = Ids(d + "/analytics.jsonl");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "app_open"), 2);
    std::size_t reports = 0;
    // rfind with position 0 is a starts-with test, and each match adds 1.
    for (const auto& e : fs::directory_iterator(d + "/crashes"))
        reports += e.path().filename().string().rfind("crash-", 0) == 0;
    EXPECT_EQ(reports, 1u); // a kill -9 cannot be caught; the fault can
    const ProcRun next = Exec("--frames 5 --data-dir " + d);
    EXPECT_NE(next.out.find("a crash report from an earlier run is waiting"), std::string::npos) << next.out;
    fs::remove_all(d);
}
