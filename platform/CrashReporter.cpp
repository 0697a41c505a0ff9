/*
 * Leaves a text report behind when the process dies of a fatal signal, and finds such reports at a
 * later start. Install copies the configuration into fixed global buffers and registers
 * OnFatalSignal, which builds its text with Text, writes it with WriteAll and then lets the signal
 * end the process. Where these signals are not supported, Install returns false. WaitingReports
 * and AnnounceWaitingReports work on the folder alone and need no installed handler.
 */
#include "platform/CrashReporter.h"
#include "BuildId.h"
#include "engine/core/Log.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#define TD_CRASH_SIGNALS 1
#include <csignal>
#include <execinfo.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

namespace HalyardSDK {

#if TD_CRASH_SIGNALS
namespace {
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
char g_folder[1024];
char g_buildId[96];
char g_appId[96];
bool g_installed = false;
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
alignas(16) char g_altStack[64 * 1024];

// Signal-safe text building into a fixed buffer.
struct Text {
    char* p;
    std::size_t cap, len = 0;
    void Add(const char* s) {
        // Keeps one byte free for the terminator; text that does not fit is cut off.
        while (*s && len + 1 < cap)
            p[len++] = *s++;
        p[len] = 0;
    }
    void Add(unsigned long long v, int base = 10) {
        char digits[24];
        int n = 0;
        // Digits come out lowest first and are then copied backwards: 26 in base 16 yields a, then
        // 1, and is added as 1a. The do loop lets 0 print a digit, and a 64-bit number has at most
        // 20 decimal digits.
        do {
            digits[n++] = "0123456789abcdef"[v % base];
            v /= base;
        } while (v && n < 24);
        while (n > 0 && len + 1 < cap)
            p[len++] = digits[--n];
        p[len] = 0;
    }
};

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void WriteAll(int fd, const char* s, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, s, n);
        // A write may take just part of the data, so the loop continues from where it stopped. An
        // interrupted call is retried; another error ends the attempt, as the handler has no one
        // to tell.
        if (w <= 0) {
            if (w < 0 && errno == EINTR) continue;
            return;
        }
        s += w;
        n -= static_cast<std::size_t>(w);
    }
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    const int savedErrno = errno;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char path[1200];
    Text name{path, sizeof path};
    name.Add(g_folder);
    name.Add("/crash-");
    name.Add(static_cast<unsigned long long>(now.tv_sec));
    name.Add("-");
    name.Add(static_cast<unsigned long long>(getpid()));
    name.Add(".txt");
    // O_EXCL refuses an existing name, so a report with the same second and process id is not
    // overwritten.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        char head[512];
        Text t{head, sizeof head};
        t.Add("Tether Drift crash report\nsignal: ");
        t.Add(static_cast<unsigned long long>(sig));
        t.Add(" ");
        t.Add(SignalName(sig));
        t.Add("\nbuild: ");
        t.Add(g_buildId);
        t.Add("\napp: ");
        t.Add(g_appId);
        t.Add("\npid: ");
        t.Add(static_cast<unsigned long long>(getpid()));
        t.Add("\ntime: ");
        t.Add(static_cast<unsigned long long>(now.tv_sec));
        // A positive si_code means the kernel raised the signal. Otherwise a process sent it, as
        // abort does, and siginfo_t carries the sender's id instead of an address.
        if (info && info->si_code > 0) {
            t.Add("\nfault address: 0x");
            t.Add(reinterpret_cast<unsigned long long>(info->si_addr), 16);
        } else if (info) {
            t.Add("\nsent by process: ");
            t.Add(static_cast<unsigned long long>(info->si_pid));
        }
        t.Add("\nbacktrace:\n");
        // Written before the backtrace, so this part is already in the file if walking a damaged
        // stack faults again.
        WriteAll(fd, head, t.len);
        void* frames[64];
        const int n = backtrace(frames, 64);
        backtrace_symbols_fd(frames, n, fd);
        close(fd);
    }
    // Die of the same signal, as without us (the handler was reset on entry).
    signal(sig, SIG_DFL);
    errno = savedErrno;
    raise(sig);
}

void CopyTo(char* dst, std::size_t cap, const std::string& s) {
    const std::size_t n = std::min(cap - 1, s.size());
    std::memcpy(dst, s.data(), n);
    dst[n] = 0;
}
} // namespace

bool CrashReporter::Install(const Config& config) {
    std::error_code ec;
    std::filesystem::create_directories(config.folder, ec);
    // Proving the folder writable now beats finding out inside the handler.
    const std::string probe = config.folder + "/.probe";
    const int fd = ec ? -1 : open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const std::string why = ec ? ec.message() : std::strerror(errno);
        td::Log::Error("crash reports: cannot write to " + config.folder + " (" + why +
                       "); crashes will not be recorded this run");
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    // The limit is 1024 - 64 = 960 characters. A longer path could be cut by CopyTo and name a
    // different folder; below the limit, folder and file name also fit the handler's 1200-byte
    // path.
    if (config.folder.size() >= sizeof g_folder - 64) {
        td::Log::Error("crash reports: the folder path " + config.folder +
                       " is too long; crashes will not be recorded");
        return false;
    }
    CopyTo(g_folder, sizeof g_folder, config.folder);
    CopyTo(g_buildId, sizeof g_buildId, config.buildId.empty() ? std::string(TD_BUILD_ID) : config.buildId);
    CopyTo(g_appId, sizeof g_appId, config.appId);
    // The first backtrace loads the unwinder (which allocates): do it here, not in the handler.
    void* warm[4];
    backtrace(warm, 4);
    // Registered once: a second round would store OnFatalSignal itself in g_previous, and
    // Uninstall could no longer bring back the earlier handlers.
    if (!g_installed) {
        stack_t ss{};
        ss.ss_sp = g_altStack;
        ss.ss_size = sizeof g_altStack;
        sigaltstack(&ss, nullptr); // a stack overflow still gets its report
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            struct sigaction sa {};
            sa.sa_sigaction = OnFatalSignal;
            // SA_SIGINFO selects the three-argument handler, SA_ONSTACK runs it on the stack set
            // above, and SA_RESETHAND restores the default action on entry, so the same signal
            // inside the handler ends the process instead of looping.
            sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
            sigemptyset(&sa.sa_mask);
            sigaction(kSignals[i], &sa, &g_previous[i]);
        }
        g_installed = true;
    }
    return true;
}

void CrashReporter::Uninstall() {
    if (!g_installed) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

bool CrashReporter::Installed() {
    return g_installed;
}

std::string CrashReporter::CurrentStackTrace(int skipFrames) {
    void* frames[48];
    const int n = backtrace(frames, 48);
    std::string out;
    char** names = backtrace_symbols(frames, n);
    // Frame 0 is this function itself, which the default skip of 1 leaves out. A null names gives
    // an empty text; otherwise it is one block, released by a single free.
    for (int i = std::max(0, skipFrames); names && i < n; ++i) {
        out += names[i];
        out += '\n';
    }
    std::free(names);
    return out;
}
#else
bool CrashReporter::Install(const Config&) {
    td::Log::Info("crash reports: not available on this platform");
    return false;
}
void CrashReporter::Uninstall() {}
bool CrashReporter::Installed() {
    return false;
}
std::string CrashReporter::CurrentStackTrace(int) {
    return {};
}
#endif

std::vector<std::string> CrashReporter::WaitingReports(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    // Errors go to ec rather than being thrown, so a missing folder simply gives an empty list.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool report = name.rfind("crash-", 0) == 0 && name.size() > 4 &&
                            name.compare(name.size() - 4, 4, ".txt") == 0 &&
                            name.find(".seen.") == std::string::npos;
        if (report) found.push_back(it->path().string());
    }
    // Names begin with the seconds since 1970, so text order is time order while those numbers
    // have the same length.
    std::sort(found.begin(), found.end());
    return found;
}

int CrashReporter::AnnounceWaitingReports(const std::string& folder) {
    const std::vector<std::string> reports = WaitingReports(folder);
    for (const std::string& path : reports) {
        std::string signal;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("signal: ", 0) == 0) signal = line.substr(8);
        in.close();
        td::Log::Warning("CrashLogManager: a crash report from an earlier run is waiting: " + path +
                         (signal.empty() ? std::string() : " (signal " + signal + ")"));
        std::string seen = path;
        // crash-100-7.txt becomes crash-100-7.seen.txt, which WaitingReports skips. A failed
        // rename is ignored, and the report is then announced again next time.
        seen.insert(seen.size() - 4, ".seen");
        std::error_code ec;
        std::filesystem::rename(path, seen, ec);
    }
    return static_cast<int>(reports.size());
}

} // namespace HalyardSDK
