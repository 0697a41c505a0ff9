#pragma once
// The game's side of the online services (--server URL). Offline first: everything meant for
// the server waits in an outbox table of the save store until the server acknowledges it, and
// the game never waits for the network.
//
//  - Sign-in registers once; the token stays in the save store (table online_account).
//  - Analytics events (each given a UUID), crash reports, feedback and best runs are rows of
//    the outbox table, uploaded in batches with backoff and deleted only when acknowledged. The
//    outbox is capped: past kMaxEvents the oldest analytics go first; runs and feedback are
//    never dropped.
//  - The remote values come from GET /v1/config (ETag) and are cached in remote_config.json,
//    which the remote configuration service reads, so offline keeps the last values.
//  - Best runs: the replay files (*.tdr) in the data folder's replays/ are submitted whenever one is
//    new or rewritten (the game rewrites a file exactly when a personal best is made).
//  - The world board (top 50 and the player's own place) is fetched in the background; the
//    leaderboard screen shows the last one fetched.
//
// Send() (the analytics backend) copies the event into a fixed ring under a short lock: no
// allocation, no disk, no network. One worker thread does all the rest; in a build without
// threads (the browser) the main loop calls Pump() each frame instead, which starts a request
// or looks whether its answer is in, and never waits.
#include "platform/Analytics.h"
#include "platform/AnalyticsEventRecord.h"
#include "platform/GamesService.h"
#include "platform/HttpClient.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace HalyardSDK {

struct OnlineOptions {
    std::string serverUrl; // http://HOST:PORT, no trailing slash needed
    std::string storePath; // the save store's file (the outbox and the account live there)
    std::string dataDir;   // remote_config.json, replays/ and crashes/ are read or written here
    std::string buildId;
    std::size_t ringCapacity = 1024;
};

// What the worker has done, for the run report and the tests.
struct OnlineStatus {
    bool signedIn = false;
    bool reachable = false; // the last attempt reached the server
    std::int64_t playerId = 0;
    std::int64_t eventsAcked = 0;
    std::int64_t runsSubmitted = 0;
    std::int64_t runsAccepted = 0;
    std::int64_t runsRefused = 0;
    std::int64_t outboxRows = 0;
    std::int64_t eventsDropped = 0; // over the cap or the ring full
    std::string problem;            // the last reason the server could not be used; empty when fine
};

class OnlineClient final : public IAnalyticsBackend {
public:
    static constexpr std::size_t kMaxEvents = 20000; // analytics rows kept in the outbox at most
    static constexpr std::size_t kBatch = 500;       // events in one upload

    OnlineClient(OnlineOptions options, std::unique_ptr<HttpClient> http);
    // Frame-stepped: no worker thread; Pump() does the work a step at a time.
    OnlineClient(OnlineOptions options, std::unique_ptr<AsyncHttpClient> http);
    // Stops the worker at once; what is not acknowledged stays in the outbox.
    ~OnlineClient() override;
    OnlineClient(const OnlineClient&) = delete;
    OnlineClient& operator=(const OnlineClient&) = delete;

    // Opens the outbox and starts the worker; false (logged) when the save store cannot be used.
    bool Start() override;
    void Send(const AnalyticsEventView& e) override;
    // Waits (up to a second) until every event sent so far is in the outbox.
    void Flush() override;

    // Once a frame from the main loop: nothing in the worker's mode; in the frame-stepped mode at
    // most one request is started or finished. No allocation while there is nothing to send.
    void Pump();

    // Feedback text and crash reports for the inbox (any thread).
    void SubmitFeedback(const std::string& text);
    void SubmitCrash(const std::string& report);
    // A new name for the world board (1 to 16 letters, digits, spaces, '-' or '_').
    bool SetName(const std::string& name);
    // Asks for a fresh world board of endless mode; the answer lands in WorldBoard().
    void RefreshBoard();
    // The last world board fetched; false when there is none yet.
    bool WorldBoard(LeaderboardView& out) const;

    // Quitting: moves what is left into the outbox, then gives the upload up to `wait` when the
    // server answered the last time; then stops the worker.
    void Finish(std::chrono::milliseconds wait);

    OnlineStatus Status() const;
    const std::string& ServerUrl() const { return options_.serverUrl; }

    // Event as the JSON object uploaded (exposed for tests).
    static std::string EventJson(const AnalyticsEventView& e, const std::string& uuid);

private:
    using Record = AnalyticsEventRecord;
    struct Row;
    void run();
    bool openStore();
    void moveRingToOutbox();
    void insertRow(const char* kind, const std::string& body);
    // One pass over the server's work is these steps in order. begin() makes the step's next
    // request in request_ (false: nothing to send); end() takes its answer.
    enum class Step { SignIn, Config, Name, Events, Others, Board, Done };
    enum class Outcome { Fail, Done, More };
    static Step NextStep(Step s);
    bool cycle();
    bool begin(Step step);
    Outcome end(Step step, const HttpResponse& r);
    void afterCycle(bool ok);
    bool beginSignIn();
    Outcome endSignIn(const HttpResponse& r);
    bool beginConfig();
    Outcome endConfig(const HttpResponse& r);
    bool beginBoard();
    Outcome endBoard(const HttpResponse& r);
    bool beginName();
    Outcome endName(const HttpResponse& r);
    bool beginEvents();
    Outcome endEvents(const HttpResponse& r);
    // An answer that leaves the upload for later: an unknown token (sign in anew), a busy or failing
    // server, no answer at all (backing off as the server asks).
    bool mustRetry(const HttpResponse& r);
    bool beginOthers();
    Outcome endOthers(const HttpResponse& r);
    void scanReplays();
    void countOutbox();
    void scanCrashes();
    std::string account(const std::string& key);
    void setAccount(const std::string& key, const std::string& value);
    void request(const char* method, const std::string& path, const char* contentType, bool auth,
                 int timeoutMs = 8000);
    void noteWritten();
    void noteProblem(const std::string& what);
    void noteReachable();
    std::string uuid();

    OnlineOptions options_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<AsyncHttpClient> async_;
    bool started_ = false;
    sqlite3* db_ = nullptr;

    // The ring the main thread fills.
    mutable std::mutex mutex_;
    std::condition_variable wake_, moved_;
    std::vector<Record> ring_;
    std::size_t head_ = 0, count_ = 0;
    std::uint64_t sentSeq_ = 0, movedSeq_ = 0;
    bool stop_ = false, finishing_ = false, boardWanted_ = true, kick_ = false;
    std::vector<std::pair<std::string, std::string>> inbox_; // kind, body: from any thread
    std::string pendingName_;
    std::chrono::steady_clock::time_point finishBy_{};

    // Worker state.
    std::string token_;
    std::int64_t playerId_ = 0;
    std::chrono::steady_clock::time_point nextConfig_{}, nextBoard_{}, nextAttempt_{};
    std::chrono::milliseconds backoff_{1000};
    std::uint64_t uuidState_[2] = {0, 0};
    bool problemLogged_ = false;
    // The request being made, and what its step needs to take the answer.
    HttpRequest request_;
    std::vector<std::int64_t> sentSeqs_;
    std::int64_t sentOther_ = 0;
    std::string sentKind_, sentName_;
    // The frame-stepped mode: where the pass is, and the answer it waits for.
    Step step_ = Step::Done;
    bool inFlight_ = false;
    HttpResponse answer_;
    std::chrono::steady_clock::time_point nextHousekeeping_{};

    mutable std::mutex statusMutex_;
    OnlineStatus status_;
    LeaderboardView board_;
    bool haveBoard_ = false;
    std::atomic<std::int64_t> ringDropped_{0};
    std::thread worker_;
};

// Where feedback and crash reports go when a game server is set; silent otherwise.
class OnlineInbox {
public:
    static void SetClient(OnlineClient* client);
    static OnlineClient* Client();
    static void Feedback(const std::string& text);
};

} // namespace HalyardSDK
