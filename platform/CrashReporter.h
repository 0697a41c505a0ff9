#pragma once
// The crash reporter. Once installed, a fatal signal (segmentation fault, bus error,
// illegal instruction, arithmetic fault, abort) writes a short report (signal, build
// id, application id, a backtrace) into the crash folder before the process dies as it
// would have. The handler uses only async-signal-safe calls: everything it needs is
// prepared at install time.
#include <string>
#include <vector>

namespace HalyardSDK {

class CrashReporter {
public:
    static constexpr const char* kFolderName = "crashes";

    struct Config {
        std::string folder;  // created when missing
        std::string buildId; // at most 95 characters are kept
        std::string appId;
    };
    // False, with one log line, when the folder cannot be created or written: no handler is
    // installed then and the game plays on. Installing again replaces the configuration.
    static bool Install(const Config& config);
    static void Uninstall();
    static bool Installed();

    // Reports in `folder` that no start has announced yet, oldest first. Announcing logs one
    // line per report and marks it seen (renamed to `*.seen.txt`, kept for whoever looks).
    static std::vector<std::string> WaitingReports(const std::string& folder);
    static int AnnounceWaitingReports(const std::string& folder);

    // The calling thread's stack as text, one frame a line (not for signal handlers).
    static std::string CurrentStackTrace(int skipFrames = 1);
};

} // namespace HalyardSDK
