/*
 * Starts a second process of the running program with the given arguments on Unix builds outside
 * the browser; other builds refuse with a reason. LaunchGameCopy() first asks the replaceable
 * launcher held in Override() and turns to StartCopy() when that is empty. The real start forks
 * twice, so the caller waits just for a short-lived middle process.
 */
#include "platform/GameLauncher.h"
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace CorvidGames {

namespace {
GameCopyLauncher& Override() {
    static GameCopyLauncher launcher;
    return launcher;
}

bool StartCopy(const std::vector<std::string>& args, std::string& problem) {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        problem = "the game's own program cannot be found";
        return false;
    }
    // readlink() writes no terminator; the size passed above leaves one byte for it.
    self[n] = '\0';
    std::vector<std::string> all{self};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    // execv() needs a null pointer after the last argument. The pointers stay valid because the
    // strings in all no longer change.
    argv.push_back(nullptr);
    // Two forks: the copy belongs to no one here, so nothing is left to wait for.
    const pid_t child = fork();
    if (child < 0) {
        problem = std::string("the game cannot start a copy: ") + std::strerror(errno);
        return false;
    }
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            execv(self, argv.data());
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
#else
    (void)args;
    problem = "replays play in the desktop game";
    return false;
#endif
}
} // namespace

bool LaunchGameCopy(const std::vector<std::string>& args, std::string& problem) {
    if (Override()) return Override()(args, problem);
    return StartCopy(args, problem);
}

void SetGameCopyLauncher(GameCopyLauncher launcher) {
    Override() = std::move(launcher);
}

} // namespace CorvidGames
