/*
 * Turns a replay into a verdict by decoding it in-process, then handing it to a child process
 * through a temporary file and reading the answer from a pipe. The child's exit code and JSON are
 * combined into one RunCheck, and trouble with the file, the pipe, the start or the time limit
 * comes back as a Failed check with a reason. The pool feeds such verifications from a bounded
 * queue to its threads, which share one verifier. Concurrent runs are kept apart by a serial
 * number in each file name, inside a folder that belongs to this process.
 */
#include "server/RunVerifier.h"
#include "common/Replay.h"
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tdserver {

ProcessRunVerifier::ProcessRunVerifier(std::string program, int timeoutSeconds)
    : program_(std::move(program)), timeoutSeconds_(timeoutSeconds) {
    namespace fs = std::filesystem;
    const fs::path tmp = fs::temp_directory_path();
    // A server that was killed could not remove its folder: the folders of servers gone are swept.
    std::error_code ec;
    // The error_code forms end the sweep quietly when the folder cannot be listed, since leftover
    // files are no reason to stop the server from starting.
    for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string prefix = "tetherdrift-verify-";
        if (name.rfind(prefix, 0) != 0) continue;
        // strtol stops at the dot, so "tetherdrift-verify-4242.Ab12Cd" gives 4242. A name without
        // a number gives 0, which must not reach kill, where 0 and negative values address process
        // groups.
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH proves it is
        // gone: EPERM would mean it lives under another user, and its folder must stay.
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
    // The pid in the name is what a later server's sweep reads. mkdtemp fills in the X's in place;
    // if it fails, folder_ stays empty and simulate answers Failed for each run.
    std::string tmpl = (tmp / ("tetherdrift-verify-" + std::to_string(getpid()) + ".XXXXXX")).string();
    if (mkdtemp(tmpl.data())) folder_ = tmpl;
}

ProcessRunVerifier::~ProcessRunVerifier() {
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

RunCheck ProcessRunVerifier::Interpret(int exitCode, const std::string& output) {
    RunCheck c;
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
    // takes the Failed path below.
    nlohmann::json j = nlohmann::json::parse(output, nullptr, false);
    if (!j.is_object()) {
        c.status = RunCheck::Status::Failed;
        c.reason = "the verifier printed no answer (exit " + std::to_string(exitCode) + ")";
        return c;
    }
    c.reason = j.value("reason", std::string());
    c.score = j.value("score", std::int64_t{0});
    c.claimedScore = j.value("claimed_score", std::int64_t{0});
    c.frames = j.value("frames", std::int64_t{0});
    c.mode = j.value("mode", std::string("endless"));
    c.level = j.value("level", 0);
    // The player id is accepted as a string or as an integer, and kept as text either way.
    if (j.contains("player") && j["player"].is_string()) c.player = j["player"].get<std::string>();
    if (j.contains("player") && j["player"].is_number_integer())
        c.player = std::to_string(j["player"].get<long long>());
    const bool valid = j.value("valid", false);
    // The exit code and the JSON must agree before a run counts as Valid. Exit 3 with score 120,
    // claimed 150 and no reason yields "the run makes 120, not the claimed 150".
    if (exitCode == 0 && valid && c.score == c.claimedScore) {
        c.status = RunCheck::Status::Valid;
    } else if (exitCode == 3 || (exitCode == 0 && !valid)) {
        c.status = RunCheck::Status::Mismatch;
        if (c.reason.empty())
            c.reason = "the run makes " + std::to_string(c.score) + ", not the claimed " +
                       std::to_string(c.claimedScore);
    } else if (exitCode == 2) {
        c.status = RunCheck::Status::Unreadable;
        if (c.reason.empty()) c.reason = "not a replay this game can read";
    } else {
        c.status = RunCheck::Status::Failed;
        if (c.reason.empty()) c.reason = "the verifier failed (exit " + std::to_string(exitCode) + ")";
    }
    return c;
}

RunCheck ProcessRunVerifier::Verify(const std::string& replay) {
    // The file is read here first (reading is pure and thread-safe): what is no replay of this
    // build never costs a process, and the board a run belongs to comes from its header.
    replay::ReplayFile file;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(replay.data());
    const replay::ReadResult read = replay::Decode({bytes, replay.size()}, file, replay::BuildKey());
    if (!read.ok()) {
        RunCheck c;
        c.status = RunCheck::Status::Unreadable;
        c.reason = read.reason;
        return c;
    }
    RunCheck checked = simulate(replay);
    // The header's mode, level and player replace what the child printed, but only once there is a
    // verdict on the run. Level is forced to 0 outside level mode, and a header without a player
    // leaves the printed one in place.
    if (checked.status == RunCheck::Status::Valid || checked.status == RunCheck::Status::Mismatch) {
        checked.mode = file.header.mode == replay::Mode::Level ? "level" : "endless";
        checked.level = file.header.mode == replay::Mode::Level ? file.header.level : 0;
        if (!file.header.player.empty()) checked.player = file.header.player;
    }
    return checked;
}

RunCheck ProcessRunVerifier::simulate(const std::string& replay) {
    RunCheck failed;
    failed.status = RunCheck::Status::Failed;
    if (folder_.empty()) {
        failed.reason = "no folder for the verifier's files";
        return failed;
    }
    // Shared by all threads and instances, so two verifications in this process never pick the
    // same file name.
    static std::atomic<unsigned long long> serial{0};
    const std::string file = folder_ + "/run-" + std::to_string(serial++) + ".tdr";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f || std::fwrite(replay.data(), 1, replay.size(), f) != replay.size()) {
            if (f) std::fclose(f);
            failed.reason = "cannot write " + file;
            return failed;
        }
        // Closing flushes stdio's buffer; the child must not start before the whole replay is in
        // the file.
        std::fclose(f);
    }
    // Removes the replay on every return from here on. It is declared after the path it refers to,
    // so it is destroyed first.
    struct Cleanup {
        const std::string& f;
        ~Cleanup() { std::remove(f.c_str()); }
    } cleanup{file};

    int out[2];
    // Close-on-exec matters because other workers spawn children at the same time: one that
    // inherited this write end would hold the pipe open and delay the end of file awaited below.
    // The dup2 copy on the child's stdout does not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0) {
        failed.reason = "pipe failed";
        return failed;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string dataDir = file + ".data";
    std::vector<std::string> args = {program_, "--verify", file, "--data-dir", dataDir};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay alive and unchanged until the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program_.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent's copy of the write end has to go, or read would never report end of file.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        failed.reason = "cannot start the verifier " + program_;
        return failed;
    }
    std::string output;
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds_);
    bool timedOut = false;
    for (;;) {
        // The time left is worked out anew on each pass, so interrupted calls or output that
        // trickles in cannot stretch the limit. A poll that times out also comes back here, where
        // the deadline is noticed.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int pr = poll(&p, 1, static_cast<int>(left.count()));
        if (pr < 0 && errno == EINTR) continue;
        if (pr <= 0) continue;
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past the cap the pipe is still drained but the bytes are dropped, so a talkative child
        // does not block on a full pipe. The last append may overshoot, to 69631 bytes at most.
        if (output.size() < 65536) output.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    // The child is waited for even after a kill, otherwise it would stay behind as a zombie. Its
    // data folder is removed only afterwards, when it can no longer write there.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    if (timedOut) {
        failed.reason = "the verification took longer than " + std::to_string(timeoutSeconds_) + " s";
        return failed;
    }
    // Death by signal is mapped as shells do: SIGSEGV (11) becomes 139, which cannot be mistaken
    // for the exit codes 0, 2 and 3 that Interpret knows.
    return Interpret(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output);
}

// The verifier is borrowed and must outlive the pool. Zero or negative workers still gives one
// thread, so queued jobs are always taken.
VerifierPool::VerifierPool(RunVerifier& verifier, int workers, std::size_t maxQueued)
    : verifier_(verifier), maxQueued_(maxQueued) {
    for (int i = 0; i < std::max(1, workers); ++i)
        threads_.emplace_back([this] { work(); });
}

// Queued jobs are not dropped: a worker leaves only when the queue is empty, so this blocks until
// each accepted job has run and its callback has returned.
VerifierPool::~VerifierPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

bool VerifierPool::Submit(std::string replay, std::function<void(RunCheck)> done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only waiting jobs count towards the limit, not those being verified. On refusal `done`
        // is never called.
        if (queue_.size() >= maxQueued_) return false;
        queue_.emplace_back(std::move(replay), std::move(done));
    }
    wake_.notify_one();
    return true;
}

void VerifierPool::work() {
    for (;;) {
        std::pair<std::string, std::function<void(RunCheck)>> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs outside the lock, so workers verify in parallel and Submit is not held up. The
        // callback runs on this worker thread and must not throw, as an exception leaving a
        // thread's function ends the process.
        job.second(verifier_.Verify(job.first));
    }
}

} // namespace tdserver
