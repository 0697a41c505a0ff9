// The game's online client against a real server on loopback: what waits in the outbox arrives,
// survives the server being away, stays within its cap, and nothing is sent twice.
#include "ServerFixture.h"
#include "platform/OnlineClient.h"
#include <csignal>
#include <fstream>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace servertest;
using HalyardSDK::AnalyticsEventView;
using HalyardSDK::OnlineClient;

namespace {

// Gives each test one temporary directory holding the server's database and config as well as the
// client's data directory. Clients made one after another in a test share that data directory, so
// a second one behaves like a restart of the game, with the same outbox and sign-in.
class ClientTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir("client");
        data_ = dir_ / "data";
        fs::create_directories(data_);
        // The unnamed stream closes at the end of the statement, so the config is fully on disk
        // before a test starts its server.
        std::ofstream(dir_ / "config.json") << R"({"unlock_level": "12", "fb_conf": "0"})";
        options_.db = "sqlite:" + (dir_ / "server.sqlite3").string();
        options_.configPath = (dir_ / "config.json").string();
    }
    // Runs after the test body has returned, when its local server and clients have been
    // destroyed, so nothing there still has these files open.
    void TearDown() override { fs::remove_all(dir_); }

    // Starts a client on the fixture's store and hands it over. A failed Start is recorded as a
    // test failure, but the client is still returned, so callers never get null.
    std::unique_ptr<OnlineClient> Client(const std::string& url) {
        HalyardSDK::OnlineOptions o;
        o.serverUrl = url;
        o.storePath = (data_ / "prefs.sqlite3").string();
        o.dataDir = data_.string();
        o.buildId = "test";
        auto c = std::make_unique<OnlineClient>(o, HalyardSDK::MakeCurlClient());
        EXPECT_TRUE(c->Start());
        return c;
    }
    // The events are identical in content, so a stored count equal to n also shows that equal
    // events are not merged into one.
    static void SendEvents(OnlineClient& c, int n) {
        AnalyticsEventView e;
        e.kind = AnalyticsEventView::Kind::DesignValue;
        e.id = "retry_show";
        e.value = 3;
        for (int i = 0; i < n; ++i)
            c.Send(e);
    }
    // Counts rows by reading the client's database file directly, which works even after the
    // client is gone. It gives -1 if the database cannot be opened or queried, so an error is not
    // mistaken for an empty outbox.
    long long OutboxRows(const char* kind) {
        sqlite3* db = nullptr;
        long long n = -1;
        if (sqlite3_open((data_ / "prefs.sqlite3").c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM outbox WHERE kind = ?1", -1, &s, nullptr);
            sqlite3_bind_text(s, 1, kind, -1, SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
            sqlite3_finalize(s);
        }
        // SQLite wants the handle closed even when opening it failed.
        sqlite3_close(db);
        return n;
    }

    fs::path dir_, data_;
    tdserver::ServerOptions options_;
};

TEST_F(ClientTest, EventsRunsFeedbackAndConfigReachTheServer) {
    RunningServer server(options_);
    httplib::Client http(server.Url());
    fs::create_directories(data_ / "replays");
    // Claimed and real score are both 33, so FakeVerifier calls the run valid. The file is written
    // before the client starts, and no call in the test submits it by hand.
    std::ofstream(data_ / "replays" / "endless.tdr") << FakeReplay(33, 33);
    {
        auto c = Client(server.Url());
        SendEvents(*c, 700);
        c->SubmitFeedback("more cars please");
        EXPECT_TRUE(c->SetName("Ace 7"));
        // The three bytes are U+202E, which reverses the direction of the text after it, and such
        // a name must be refused. The literal is split because the hex escape would otherwise
        // swallow the "e" of "evil".
        EXPECT_FALSE(c->SetName("\xE2\x80\xAE"
                                "evil"));
        c->Finish(std::chrono::seconds(10));
        const auto st = c->Status();
        EXPECT_TRUE(st.signedIn);
        EXPECT_EQ(st.eventsAcked, 700);
        EXPECT_EQ(st.runsAccepted, 1);
        EXPECT_EQ(st.outboxRows, 0);
    }
    EXPECT_EQ(Metric(http, "tetherdrift_events_stored_total"), 700);
    EXPECT_EQ(Metric(http, "tetherdrift_feedback_total"), 1);
    const json board = json::parse(http.Get("/v1/leaderboard?mode=endless")->body);
    ASSERT_EQ(board["entries"].size(), 1u);
    EXPECT_EQ(board["entries"][0]["score"], 33);
    EXPECT_EQ(board["entries"][0]["name"], "Ace 7");
    std::ifstream cached(data_ / "remote_config.json");
    std::stringstream ss;
    ss << cached.rdbuf();
    EXPECT_EQ(json::parse(ss.str()), json({{"unlock_level", "12"}, {"fb_conf", "0"}}));

    // The next start signs in with the kept token and sends neither the run nor the events again.
    {
        // Same data directory as the first client, so the token and the record of what was sent
        // carry over.
        auto c = Client(server.Url());
        SendEvents(*c, 5);
        c->Finish(std::chrono::seconds(10));
        EXPECT_EQ(c->Status().runsSubmitted, 0);
        HalyardSDK::LeaderboardView world;
        ASSERT_TRUE(c->WorldBoard(world));
        EXPECT_TRUE(world.world);
        EXPECT_EQ(world.playerRank, 1);
        ASSERT_FALSE(world.top.empty());
        EXPECT_TRUE(world.top[0].isPlayer);
    }
    // One verification over both starts shows that the replay did not reach the server's verifier
    // a second time.
    EXPECT_EQ(server.Fake()->calls, 1);
    // Still one player: the second start used the kept token and did not register again.
    EXPECT_EQ(Metric(http, "tetherdrift_players_total"), 1);
    EXPECT_EQ(Metric(http, "tetherdrift_events_stored_total"), 705);
}

TEST_F(ClientTest, WhatIsMadeWhileTheServerIsAwayArrivesLater) {
    RunningServer server(options_);
    const std::string away = "http://127.0.0.1:1"; // nothing listens there: refused at once
    {
        auto c = Client(away);
        SendEvents(*c, 250);
        c->SubmitCrash("signal 11 at the third turn");
        const auto t0 = std::chrono::steady_clock::now();
        c->Finish(std::chrono::seconds(4));
        // A refused connection must make Finish give up early rather than use its whole allowance
        // of four seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
        const auto st = c->Status();
        EXPECT_FALSE(st.reachable);
        EXPECT_FALSE(st.problem.empty());
        // 250 events and one crash report; the count by kind below confirms the split.
        EXPECT_EQ(st.outboxRows, 251);
    }
    EXPECT_EQ(OutboxRows("event"), 250);
    {
        // Only the address differs from the first client, so everything delivered here comes from
        // the outbox on disk.
        auto c = Client(server.Url());
        c->Finish(std::chrono::seconds(10));
        EXPECT_EQ(c->Status().outboxRows, 0);
    }
    httplib::Client http(server.Url());
    EXPECT_EQ(Metric(http, "tetherdrift_events_stored_total"), 250);
    EXPECT_EQ(Metric(http, "tetherdrift_crash_reports_total"), 1);
}

TEST_F(ClientTest, TheOutboxDropsOnlyTheOldestAnalyticsPastItsCap) {
    fs::create_directories(data_ / "replays");
    std::ofstream(data_ / "replays" / "endless.tdr") << FakeReplay(8, 8);
    auto c = Client("http://127.0.0.1:1");
    // Queued before any event, so this would be the first row to go if the cap dropped rows by age
    // alone.
    c->SubmitFeedback("first");
    for (int i = 0; i < 21; ++i) {
        SendEvents(*c, 1000);
        c->Flush();
    }
    // Nothing can be delivered to this address, so a short limit is enough.
    c->Finish(std::chrono::milliseconds(500));
    // 21 rounds of 1000 make 21000 events, and 1000 are reported dropped below, so the two checks
    // agree only for a cap of 20000.
    EXPECT_EQ(OutboxRows("event"), static_cast<long long>(OnlineClient::kMaxEvents));
    EXPECT_EQ(OutboxRows("feedback"), 1);
    EXPECT_EQ(OutboxRows("run"), 1);
    EXPECT_EQ(c->Status().eventsDropped, 1000);
}

// The server killed with SIGKILL while it takes event batches: every batch it acknowledged is
// there when it comes back.
TEST(ServerKilled, EveryAcknowledgedEventSurvivesAKill) {
    const fs::path dir = TempDir("kill");
    const std::string db = "sqlite:" + (dir / "server.sqlite3").string();
    // Starts the real server program as a child process, because a server on a thread could not be
    // killed without ending the test too. The parent gets the process id back.
    auto start = [&](int port) {
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string listen = "127.0.0.1:" + std::to_string(port);
            execl(TD_SERVER_BIN, TD_SERVER_BIN, "--listen", listen.c_str(), "--db", db.c_str(), "--verifier",
                  "/bin/true", "--rate-limit", "100000", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and static destructors
            // that the child inherited from the test program.
            _exit(127);
        }
        return pid;
    };
    // The port lies between 20000 and 39999, for example 25678 for process 45678. It has to be
    // known in advance and stay the same, since the restarted server must answer at the address
    // the clients already use.
    const int port = 20000 + static_cast<int>(getpid() % 20000);
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    pid_t pid = start(port);
    httplib::Client c(url);
    for (int i = 0; i < 100 && !c.Get("/healthz"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Account me = Register(c);
    std::atomic<long long> acked{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&] {
            httplib::Client s(url);
            // Keeps a sender from waiting long for an answer from the killed server, so it gets
            // back to checking `stop` and can be joined.
            s.set_read_timeout(2);
            while (!stop) {
                json batch = {{"events", json::array()}};
                for (int i = 0; i < 100; ++i)
                    batch["events"].push_back({{"id", tdserver::RandomUuid()}});
                auto r = s.Post("/v1/events", Bearer(me.token), batch.dump(), "application/json");
                // Counted only after a 200 answer. A batch stored just before the kill may lose
                // its answer, so the server can hold more than `acked` but must never hold less.
                if (r && r->status == 200) acked += 100;
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // SIGKILL cannot be caught, so the server gets no chance to flush or close anything. The
    // senders are still running, which makes it likely that batches are under way.
    kill(pid, SIGKILL);
    // Waits until the process is really gone, so its port and database are released before the
    // second start.
    waitpid(pid, nullptr, 0);
    stop = true;
    for (std::thread& t : senders)
        t.join();
    // With nothing acknowledged, the comparison after the restart would pass without proving
    // anything.
    ASSERT_GT(acked.load(), 0);
    pid = start(port);
    for (int i = 0; i < 100 && !c.Get("/healthz"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // This is a new process, so the total it reports has to come from the database.
    EXPECT_GE(Metric(c, "tetherdrift_events_stored_total"), acked.load());
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    fs::remove_all(dir);
}

} // namespace

namespace {
// The browser's way for a native test: each request is answered on a thread of its own and the
// client only learns of it when it looks, as with the page's fetch.
class ThreadedAnswers final : public HalyardSDK::AsyncHttpClient {
public:
    // Destroying a std::thread that is still joinable ends the program. Joining in the destructor
    // body also keeps http_ and answer_ alive until the worker has finished with them.
    ~ThreadedAnswers() override {
        if (thread_.joinable()) thread_.join();
    }
    // Takes one request at a time. A joinable thread_ means a request is running or its answer has
    // not been collected; a call in that state is refused and counted in `overlapped`.
    bool Begin(const HalyardSDK::HttpRequest& r) override {
        if (thread_.joinable()) {
            ++overlapped;
            return false;
        }
        ++requests;
        ready_ = false;
        // The request is copied into the thread, since the caller's object may be gone before the
        // request is sent.
        thread_ = std::thread([this, r] {
            answer_ = http_->Send(r.method, r.url, r.headers, r.body, r.timeoutMs);
            // Set last: once Poll sees this flag, answer_ is complete and may be read.
            ready_ = true;
        });
        return true;
    }
    // Hands out each answer once. It gives false both when nothing was started and when the answer
    // is still on its way, and only the second case is counted.
    bool Poll(HalyardSDK::HttpResponse& out) override {
        if (!thread_.joinable()) return false;
        if (!ready_) {
            ++pollsBeforeTheAnswer;
            return false;
        }
        // Besides ending the worker, this makes thread_ non-joinable, which is what allows the
        // next Begin.
        thread_.join();
        out = answer_;
        return true;
    }
    // Plain integers are enough because only Begin and Poll change them, never the worker thread.
    int requests = 0, overlapped = 0, pollsBeforeTheAnswer = 0;

private:
    std::unique_ptr<HalyardSDK::HttpClient> http_ = HalyardSDK::MakeCurlClient();
    std::thread thread_;
    std::atomic<bool> ready_{false};
    HalyardSDK::HttpResponse answer_;
};
} // namespace

TEST_F(ClientTest, FrameSteppedTheMainLoopsPumpDeliversEverythingWithoutWaiting) {
    RunningServer server(options_);
    httplib::Client http(server.Url());
    fs::create_directories(data_ / "replays");
    std::ofstream(data_ / "replays" / "endless.tdr") << FakeReplay(41, 41);
    HalyardSDK::OnlineOptions o;
    o.serverUrl = server.Url();
    o.storePath = (data_ / "prefs.sqlite3").string();
    o.dataDir = data_.string();
    o.buildId = "test";
    auto answers = std::make_unique<ThreadedAnswers>();
    // Kept because ownership moves into the client on the next line; valid for as long as `c`
    // lives, which is to the end of the test.
    ThreadedAnswers* seen = answers.get();
    OnlineClient c(o, std::unique_ptr<HalyardSDK::AsyncHttpClient>(std::move(answers)));
    ASSERT_TRUE(c.Start());
    SendEvents(c, 700);
    c.SubmitFeedback("a frame at a time");
    EXPECT_TRUE(c.SetName("Pump 1"));
    // Frames of a millisecond until everything is acknowledged or 20 s have gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    HalyardSDK::OnlineStatus st;
    HalyardSDK::LeaderboardView world;
    while (std::chrono::steady_clock::now() < deadline) {
        c.Pump();
        st = c.Status();
        // The board must also show the new name, because a board fetched before the rename or the
        // run arrived would not yet satisfy the checks below. On a timeout the loop simply ends
        // and those checks report what was missing.
        if (st.eventsAcked == 700 && st.runsAccepted == 1 && st.outboxRows == 0 && c.WorldBoard(world) &&
            !world.top.empty() && world.top[0].player == "Pump 1")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(st.signedIn);
    EXPECT_TRUE(st.reachable);
    EXPECT_EQ(st.eventsAcked, 700);
    EXPECT_EQ(st.runsAccepted, 1);
    EXPECT_EQ(st.outboxRows, 0);
    ASSERT_FALSE(world.top.empty());
    EXPECT_TRUE(world.top[0].isPlayer);
    EXPECT_EQ(world.top[0].score, 41);
    // Pump only started requests and looked for answers: never two at once, and it came back
    // while answers were still on their way.
    EXPECT_EQ(seen->overlapped, 0);
    EXPECT_GE(seen->requests, 8); // sign-in, config, name, two event batches, feedback, run, board
    EXPECT_GT(seen->pollsBeforeTheAnswer, 0);
    EXPECT_EQ(Metric(http, "tetherdrift_events_stored_total"), 700);
    EXPECT_EQ(Metric(http, "tetherdrift_feedback_total"), 1);
}
