#pragma once
// How the server checks a submitted run: a verifier re-simulates the replay with the game's own
// code and says what score it really makes. The pool runs as many verifications at once as it
// has workers, one per core by default, so verification scales with the machine.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tdserver {

struct RunCheck {
    enum class Status {
        Valid,      // the simulated score is the claimed one
        Mismatch,   // it is not: tampered with, or made by another build of the game
        Unreadable, // not a replay this game can read (cut, bad checksum, other format)
        Failed,     // the verifier itself could not run
    };
    Status status = Status::Failed;
    std::string reason;
    std::int64_t score = 0;
    std::int64_t claimedScore = 0;
    std::int64_t frames = 0;
    std::string mode = "endless"; // "endless" or "level"
    int level = 0;
    std::string player; // the player id the replay was recorded for; empty when none
};

class RunVerifier {
public:
    virtual ~RunVerifier() = default;
    // May be called from several threads at once.
    virtual RunCheck Verify(const std::string& replay) = 0;
};

// Reads the replay's header in-process, then runs `PROGRAM --verify FILE` (the game itself) on it
// from a private temporary folder and reads the one JSON object it prints. The game's simulation
// is one per process, so a process per verification is what lets runs verify in parallel, one
// per core; and a crash in a simulation cannot take the server with it.
class ProcessRunVerifier final : public RunVerifier {
public:
    explicit ProcessRunVerifier(std::string program, int timeoutSeconds = 30);
    ~ProcessRunVerifier() override;
    RunCheck Verify(const std::string& replay) override;
    // Reads the verifier's answer (exposed for tests).
    static RunCheck Interpret(int exitCode, const std::string& output);

private:
    RunCheck simulate(const std::string& replay);
    std::string program_;
    std::string folder_;
    int timeoutSeconds_;
};

// A fixed set of worker threads taking verifications from one queue.
class VerifierPool {
public:
    VerifierPool(RunVerifier& verifier, int workers, std::size_t maxQueued);
    ~VerifierPool();
    // False when the queue is full: the caller should come back later.
    bool Submit(std::string replay, std::function<void(RunCheck)> done);
    int Workers() const { return static_cast<int>(threads_.size()); }

private:
    void work();
    RunVerifier& verifier_;
    std::size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::string, std::function<void(RunCheck)>>> queue_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

} // namespace tdserver
