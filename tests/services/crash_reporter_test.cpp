// The crash reporter: a child process that dies of a fatal signal leaves its report.
#include "engine/core/Log.h"
#include "platform/CrashReporter.h"
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using HalyardSDK::CrashReporter;
namespace fs = std::filesystem;

namespace {
std::string TempDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("td_crash_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}
// A file that cannot be read gives an empty text, so the searches in it fail the test.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// Runs `crash` in a child with the reporter installed over `folder`; answers the child's status.
template <class F> int CrashChild(const std::string& folder, F crash) {
    // Only the child installs the reporter and dies, so the test process keeps its own signal
    // handling and can go on to the next case.
    const pid_t pid = fork();
    if (pid == 0) {
        td::Log::SetEnabled(false);
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which exit
        // would run and print a second time. Status 3 means the install failed and 0 that `crash`
        // returned; both are normal ends, so WIFSIGNALED is false for them.
        if (!CrashReporter::Install({folder, "test-build-7", "android 0123456789"})) _exit(3);
        crash();
        _exit(0);
    }
    int status = 0;
    // The child is dead once this returns, so the folder can be read without racing its handler.
    waitpid(pid, &status, 0);
    return status;
}
} // namespace

TEST(CrashReporterTest, AFatalSignalWritesItsReportAndTheProcessStillDiesOfIt) {
    struct {
        int sig;
        const char* name;
    } cases[] = {{SIGSEGV, "11 SIGSEGV"}, {SIGABRT, "6 SIGABRT"}, {SIGFPE, "8 SIGFPE"}};
    for (const auto& c : cases) {
        const std::string dir = TempDir(std::string("signal") + std::to_string(c.sig));
        // Only `dir` exists so far, so the install has to create this folder itself.
        const std::string folder = dir + "/crashes";
        const int status = CrashChild(folder, [&] { raise(c.sig); });
        // WTERMSIG means something only after this check. A handler that wrote the report and then
        // exited normally would fail here.
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
        EXPECT_EQ(WTERMSIG(status), c.sig);
        const auto reports = CrashReporter::WaitingReports(folder);
        ASSERT_EQ(reports.size(), 1u) << c.name;
        const std::string text = Read(reports[0]);
        EXPECT_NE(text.find(std::string("signal: ") + c.name), std::string::npos) << text;
        EXPECT_NE(text.find("build: test-build-7"), std::string::npos) << text;
        EXPECT_NE(text.find("app: android 0123456789"), std::string::npos) << text;
        const auto trace = text.find("backtrace:\n");
        ASSERT_NE(trace, std::string::npos) << text;
        // The heading with its line break is 11 characters, so a text more than 20 past its start
        // has at least 10 characters of frames.
        EXPECT_GT(text.size(), trace + 20) << "no frames: " << text;
        fs::remove_all(dir);
    }
}

TEST(CrashReporterTest, ARealFaultIsReportedWithItsAddress) {
    const std::string dir = TempDir("fault");
    const int status = CrashChild(dir, [] {
        // volatile keeps the compiler from dropping the write. Unlike raise, a real fault comes
        // with an address, here that of the null pointer, which the report prints as 0x0.
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const auto reports = CrashReporter::WaitingReports(dir);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(Read(reports[0]).find("fault address: 0x0"), std::string::npos) << Read(reports[0]);
    fs::remove_all(dir);
}

TEST(CrashReporterTest, AFolderThatCannotBeWrittenIsOneLogLineAndNoHandler) {
    const std::string dir = TempDir("blocked");
    std::ofstream(dir + "/crashes") << "a file where the folder should be";
    std::vector<std::string> lines;
    const auto id =
        td::Log::LogMessageReceived().Add([&](td::LogLevel, std::string_view m) { lines.emplace_back(m); });
    // Called in the test process itself, unlike in the other tests: the install must fail, so no
    // handler may be left behind. Installed() can be checked for the same reason, as the other
    // installs happen in children.
    EXPECT_FALSE(CrashReporter::Install({dir + "/crashes", "b", "a"}));
    td::Log::LogMessageReceived().Remove(id);
    EXPECT_FALSE(CrashReporter::Installed());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("crash reports: cannot write to"), std::string::npos) << lines[0];
    fs::remove_all(dir);
}

TEST(CrashReporterTest, TheNextStartAnnouncesAWaitingReportOnce) {
    const std::string dir = TempDir("announce");
    // The child's status is ignored; it runs only to leave one report in the folder.
    CrashChild(dir, [] { raise(SIGSEGV); });
    std::vector<std::string> lines;
    const auto id =
        td::Log::LogMessageReceived().Add([&](td::LogLevel, std::string_view m) { lines.emplace_back(m); });
    // The answer counts the reports announced by this call, so the second call finds the same
    // report but gives 0 and logs nothing. Both calls run inside one capture, which is why one
    // line is expected in all.
    EXPECT_EQ(CrashReporter::AnnounceWaitingReports(dir), 1);
    EXPECT_EQ(CrashReporter::AnnounceWaitingReports(dir), 0);
    td::Log::LogMessageReceived().Remove(id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("crash report"), std::string::npos);
    EXPECT_NE(lines[0].find("SIGSEGV"), std::string::npos);
    // The report itself stays for whoever looks.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}
