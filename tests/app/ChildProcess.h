#pragma once
// Runs the game binary as a child process and collects what it prints.
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace app_test {

struct ProcResult {
    int code = -1; // the exit code; -1 when the child did not exit normally
    std::string out;
};

// `prefix` goes before the binary (a time limit, another user); stderr joins stdout.
inline ProcResult Exec(const std::string& args, const std::string& prefix = {}) {
    std::string cmd =
        prefix + (prefix.empty() ? "" : " ") + std::string(TD_TETHERDRIFT_BIN) + " " + args + " 2>&1";
    ProcResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p))
        r.out += buf.data();
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace app_test
