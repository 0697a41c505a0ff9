// The server over HTTP: what it accepts, what it refuses and with which status, on both stores.
#include "ServerFixture.h"
#include <fstream>

using namespace servertest;

namespace {

// Each test gets its own temporary directory, an empty store of the parameter's kind, a server
// running on them and a client pointed at that server. Because nothing carries over between tests,
// they can compare the server's counters with exact totals.
class HttpTest : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        dir_ = TempDir("http");
        config_ = dir_ / "config.json";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file. The server started below therefore finds complete JSON at its config path.
        std::ofstream(config_) << R"({"unlock_level": "15"})";
        tdserver::ServerOptions o;
        o.db = NewStoreUrl(GetParam(), dir_);
        // An empty URL means no store could be had. A fatal failure in SetUp makes the framework
        // skip the test body, while TearDown still runs, and resetting the null pointers there
        // does nothing.
        ASSERT_FALSE(o.db.empty());
        o.configPath = config_.string();
        o.allowOrigin = "http://127.0.0.1:8080";
        // The rate limit test needs a burst it can exceed with 60 quick requests. The refusals
        // test sends 20 requests on one token, one run and 19 table rows, and must stay below 40,
        // or rows would start to answer 429 instead of their own status.
        o.rate = 20;
        o.burst = 40;
        o.verifyWorkers = 2;
        server_ = std::make_unique<RunningServer>(o);
        client_ = std::make_unique<httplib::Client>(server_->Url());
    }
    void TearDown() override {
        // The order matters: the client lets go of its connection first, then the server stops,
        // and only then is the directory with its config file deleted.
        client_.reset();
        server_.reset();
        fs::remove_all(dir_);
    }
    fs::path dir_, config_;
    std::unique_ptr<RunningServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

// Follows two players from registration to the board: Ann's 40 comes first, Bob's 55 pushes her to
// second, and a level run by Ann must land on a board of its own.
TEST_P(HttpTest, ARegisteredPlayerPutsAVerifiedRunOnTheBoard) {
    httplib::Client& c = *client_;
    const Account ann = Register(c, "Ann");
    const Account bob = Register(c);
    // The refusals test uses a made-up token of this same length, so its 401 there can't be put
    // down to a wrong length.
    ASSERT_EQ(ann.token.size(), 64u);
    EXPECT_NE(ann.token, bob.token);
    // The name holds one of each kind of character besides plain letters that a name may have: a
    // digit, an underscore, a space and a hyphen. It is read back from the board below, which
    // shows that the rename took effect there too.
    auto r = c.Put("/v1/players/me", Bearer(bob.token), R"({"name": "Bob_2 x-y"})", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);

    // The two numbers of a fake replay are its claimed score and the score verification finds.
    // Equal numbers make a run that passes; the refusals test uses 90 and 12 to make one that does
    // not.
    r = c.Post("/v1/runs", Bearer(ann.token), FakeReplay(40, 40), "application/octet-stream");
    ASSERT_TRUE(r);
    // This has to be a fatal check, since json::parse throws on a body that isn't JSON, and the
    // status with the body says more than that exception would.
    ASSERT_EQ(r->status, 200) << r->body;
    json j = json::parse(r->body);
    EXPECT_TRUE(j["accepted"].get<bool>());
    EXPECT_EQ(j["score"], 40);
    EXPECT_EQ(j["rank"], 1);
    // The third argument names the player who recorded the run. Bob's own id is accepted with
    // Bob's token, while someone else's id is answered with 403 in the refusals test.
    r = c.Post("/v1/runs", Bearer(bob.token), FakeReplay(55, 55, std::to_string(bob.id)),
               "application/octet-stream");
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(json::parse(r->body)["rank"], 1);
    // A run in level mode, with 4 as its level. It must not show among the endless entries, where
    // Ann keeps her 40.
    r = c.Post("/v1/runs", Bearer(ann.token), FakeReplay(9, 9, "-", "level", 4), "application/octet-stream");
    ASSERT_EQ(r->status, 200) << r->body;

    r = c.Get("/v1/leaderboard?mode=endless&top=10");
    ASSERT_TRUE(r);
    j = json::parse(r->body);
    // Two entries for three accepted runs: the level run is missing here and is found on its own
    // board further down.
    ASSERT_EQ(j["entries"].size(), 2u);
    EXPECT_EQ(j["entries"][0]["name"], "Bob_2 x-y");
    EXPECT_EQ(j["entries"][0]["score"], 55);
    EXPECT_EQ(j["entries"][1]["player_id"], ann.id);
    EXPECT_EQ(j["entries"][1]["rank"], 2);
    // Asking around a player returns that player's rank beside the entries. With two players on
    // the board, the neighbourhood is the whole board.
    r = c.Get(("/v1/leaderboard?mode=endless&around=" + std::to_string(ann.id)).c_str());
    j = json::parse(r->body);
    EXPECT_EQ(j["rank"], 2);
    ASSERT_EQ(j["entries"].size(), 2u);
    r = c.Get("/v1/leaderboard?mode=level&level=4");
    j = json::parse(r->body);
    ASSERT_EQ(j["entries"].size(), 1u);
    EXPECT_EQ(j["entries"][0]["score"], 9);
    // Three runs were accepted (40, 55 and 9) by two registered players. The totals are exact
    // because the store was empty when the test began.
    EXPECT_EQ(Metric(c, "tetherdrift_runs_verified_total"), 3);
    EXPECT_EQ(Metric(c, "tetherdrift_players_total"), 2);
}

// A table of bad requests, sent in order to one server with one client. Every row should be wrong
// in a single way, so that its status can be traced to that one cause.
TEST_P(HttpTest, RefusalsCarryTheirStatus) {
    httplib::Client& c = *client_;
    const Account me = Register(c);
    const Account other = Register(c);
    // This body is acceptable by itself, so the rows that send it without a good token can fail on
    // the token alone.
    const std::string ok = R"({"events": []})";
    // Every event has a fresh, well-formed id, and a comma goes before each one except the first.
    // The batch is therefore valid JSON with valid events, and its length of 501 is the one thing
    // left to refuse.
    std::string batch501 = R"({"events": [)";
    for (int i = 0; i < 501; ++i)
        batch501 += std::string(i ? "," : "") + R"({"id": ")" + tdserver::RandomUuid() + R"("})";
    batch501 += "]}";
    // Stores the run that a later row sends again. Both calls must pass the same arguments, down
    // to the last one, \"first\", because the 409 depends on the two replays being identical.
    ASSERT_EQ(c.Post("/v1/runs", Bearer(me.token), FakeReplay(5, 5, "-", "endless", 0, "first"),
                     "application/octet-stream")
                  ->status,
              200);
    // An empty token stands for a request without an Authorization header. The first field is
    // printed when a row fails, so it should say what is wrong with the request.
    struct Case {
        const char* what;
        const char* method;
        const char* path;
        std::string token;
        std::string body;
        int status;
    };
    // The doubled backslash leaves the JSON escape in the body, so the direction override
    // character appears only once the server has parsed it. A check on the raw bytes of the
    // request would miss it.
    const std::string bidi = "{\"name\": \"\\u202eevil\"}";
    // Some rows also fix the order of the server's checks. Three million letters are not JSON
    // either, yet the answer must be 413 and not 400, so size comes before parsing. Another
    // player's replay has matching scores of 7, which leaves its owner as the only reason for the
    // 403.
    const Case cases[] = {
        {"events without a token", "POST", "/v1/events", "", ok, 401},
        {"events with a made-up token", "POST", "/v1/events", std::string(64, 'a'), ok, 401},
        {"a run without a token", "POST", "/v1/runs", "", FakeReplay(1, 1), 401},
        {"a name without a token", "PUT", "/v1/players/me", "", R"({"name": "Ann"})", 401},
        {"a crash without a token", "POST", "/v1/crashes", "", R"({"report": "x"})", 401},
        {"malformed JSON", "POST", "/v1/events", me.token, R"({"events": [)", 400},
        {"events that are no list", "POST", "/v1/events", me.token, R"({"events": 3})", 400},
        {"an event without a UUID", "POST", "/v1/events", me.token, R"({"events": [{"id": "7"}]})", 400},
        {"501 events in a batch", "POST", "/v1/events", me.token, batch501, 413},
        {"a 3 MB body", "POST", "/v1/events", me.token, std::string(3000000, 'a'), 413},
        {"a replay over 256 KB", "POST", "/v1/runs", me.token, std::string(300 * 1024, 'r'), 413},
        {"a file that is no replay", "POST", "/v1/runs", me.token, "hello", 400},
        {"a run whose score is not the claimed one", "POST", "/v1/runs", me.token, FakeReplay(90, 12), 422},
        {"the same replay again", "POST", "/v1/runs", me.token, FakeReplay(5, 5, "-", "endless", 0, "first"),
         409},
        {"another player's replay", "POST", "/v1/runs", me.token, FakeReplay(7, 7, std::to_string(other.id)),
         403},
        {"a name with a bidi override", "PUT", "/v1/players/me", me.token, bidi, 400},
        {"an empty name", "PUT", "/v1/players/me", me.token, R"({"name": ""})", 400},
        {"a name of blanks", "PUT", "/v1/players/me", me.token, R"({"name": "   "})", 400},
        {"a 17-letter name", "PUT", "/v1/players/me", me.token, R"({"name": "abcdefghijklmnopq"})", 400},
        {"a name with mark-up", "PUT", "/v1/players/me", me.token, R"({"name": "<b>x</b>"})", 400},
        {"a name with an accent", "PUT", "/v1/players/me", me.token, "{\"name\": \"Jos\\u00e9\"}", 400},
        {"a name that is no text", "PUT", "/v1/players/me", me.token, R"({"name": 5})", 400},
        {"a crash without its report", "POST", "/v1/crashes", me.token, R"({"text": "x"})", 400},
        {"feedback without its text", "POST", "/v1/feedback", me.token, R"({})", 400},
    };
    for (const Case& k : cases) {
        httplib::Headers h;
        // Without a token the headers stay empty. Sending a bearer header with an empty value
        // would be a different case from sending none.
        if (!k.token.empty()) h = Bearer(k.token);
        const std::string type =
            std::string(k.path) == "/v1/runs" ? "application/octet-stream" : "application/json";
        auto r = std::string(k.method) == "PUT" ? c.Put(k.path, h, k.body, type.c_str())
                                                : c.Post(k.path, h, k.body, type.c_str());
        // The result is false when no response arrived at all, and reading a status from it would
        // then be invalid, so the test stops here.
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what << ": " << r->body;
    }
    struct Query {
        const char* path;
        int status;
    };
    // These requests carry no token, since the board can be read without one. The values 0 and 101
    // lie just outside what top accepts, level mode needs a level, and the last row shows that a
    // proper query still gets its 200.
    for (const Query& q :
         {Query{"/v1/leaderboard?mode=sideways", 400}, Query{"/v1/leaderboard?mode=level", 400},
          Query{"/v1/leaderboard?mode=endless&top=0", 400},
          Query{"/v1/leaderboard?mode=endless&top=101", 400},
          Query{"/v1/leaderboard?mode=endless&around=x", 400},
          Query{"/v1/leaderboard?mode=endless&top=3", 200}}) {
        auto r = c.Get(q.path);
        ASSERT_TRUE(r) << q.path;
        EXPECT_EQ(r->status, q.status) << q.path;
    }
    // Only the run whose score differs from its claim counts as rejected. The unreadable,
    // oversized, repeated and borrowed replays leave this counter alone, and the one verified run
    // is the one stored before the table.
    EXPECT_EQ(Metric(c, "tetherdrift_runs_rejected_total"), 1);
    EXPECT_EQ(Metric(c, "tetherdrift_runs_verified_total"), 1);
}

TEST_P(HttpTest, EventsAreStoredOnceByIdAndTooManyRequestsWaitTheirTurn) {
    httplib::Client& c = *client_;
    const Account me = Register(c);
    const std::string a = tdserver::RandomUuid(), b = tdserver::RandomUuid();
    // The nested braces build one object whose events field is a list of three objects with the
    // ids a, b and a. The third has no event field, unlike the first, so it can be recognised as a
    // repeat by its id alone.
    const std::string body = json{{"events", {{{"id", a}, {"event", "x"}}, {{"id", b}}, {{"id", a}}}}}.dump();
    auto r = c.Post("/v1/events", Bearer(me.token), body, "application/json");
    ASSERT_EQ(r->status, 200);
    // Whole objects are compared, so an extra field in the answer would fail as well. Of a, b, a
    // two are stored and one is a duplicate; when the batch is sent again all three are
    // duplicates.
    EXPECT_EQ(json::parse(r->body), json({{"stored", 2}, {"duplicates", 1}}));
    r = c.Post("/v1/events", Bearer(me.token), body, "application/json");
    EXPECT_EQ(json::parse(r->body), json({{"stored", 0}, {"duplicates", 3}}));
    EXPECT_EQ(Metric(c, "tetherdrift_events_stored_total"), 2);
    // The limit is per token: past the burst, 429 with Retry-After; another player is not held up.
    int limited = 0;
    std::string retry;
    // Two requests on this token have gone before, so the loop can reach 62 against a burst of 40.
    // The spare 22 make up for what the limit gives back while the loop runs. It stops at the
    // first 429.
    for (int i = 0; i < 60 && !limited; ++i) {
        r = c.Post("/v1/events", Bearer(me.token), R"({"events": []})", "application/json");
        if (r && r->status == 429) {
            ++limited;
            retry = r->get_header_value("Retry-After");
        }
    }
    EXPECT_EQ(limited, 1);
    EXPECT_FALSE(retry.empty());
    // atoi gives 0 for text that doesn't start with a number, so this also fails on a Retry-After
    // that is no count of seconds.
    EXPECT_GE(std::atoi(retry.c_str()), 1);
    const Account other = Register(c);
    EXPECT_EQ(c.Post("/v1/events", Bearer(other.token), R"({"events": []})", "application/json")->status,
              200);
}

TEST_P(HttpTest, ConfigHasAnETagAndFollowsItsFile) {
    httplib::Client& c = *client_;
    auto r = c.Get("/v1/config");
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(json::parse(r->body), json({{"unlock_level", "15"}}));
    const std::string etag = r->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    // Sending back the tag just received asks whether anything has changed. The answer must be 304
    // with no body.
    r = c.Get("/v1/config", {{"If-None-Match", etag}});
    EXPECT_EQ(r->status, 304);
    EXPECT_TRUE(r->body.empty());
    // A changed file is served within a second or so, under a new tag; a broken one is not.
    std::ofstream(config_, std::ios::trunc) << R"({"unlock_level": "30", "fb_conf": "0"})";
    std::string now;
    // Polls for at most 50 times 100 ms, about five seconds. The old tag goes along each time, so
    // unchanged config answers 304 and the first 200 is itself the sign that the new file was
    // picked up.
    for (int i = 0; i < 50; ++i) {
        r = c.Get("/v1/config", {{"If-None-Match", etag}});
        if (r->status == 200) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(json::parse(r->body)["unlock_level"], "30");
    now = r->get_header_value("ETag");
    EXPECT_NE(now, etag);
    // The JSON is cut off after the colon, so it can't be parsed.
    std::ofstream(config_, std::ios::trunc) << R"({"unlock_level": )";
    // That nothing changes can't be polled for, so the test waits longer than the server needs to
    // notice a file. With a shorter wait it could pass before the server had even looked at the
    // broken one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    r = c.Get("/v1/config");
    // No If-None-Match was sent, so this is a full answer, and the unchanged tag shows that the
    // last good config is still being served.
    EXPECT_EQ(r->get_header_value("ETag"), now);
}

TEST_P(HttpTest, TheBrowserBuildsOriginMayCall) {
    httplib::Client& c = *client_;
    // A browser sends this preflight by itself before the real request, and without the player's
    // token. It therefore has to be answered without authorization.
    auto r = c.Options("/v1/events",
                       {{"Origin", "http://127.0.0.1:8080"}, {"Access-Control-Request-Method", "POST"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:8080");
    // Browsers hold back a request with an Authorization header unless the preflight answer lists
    // that header, and every call made with a player's token has one.
    EXPECT_NE(r->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
    // The answer to a foreign origin merely lacks the header. It is the browser that then keeps
    // the response from the page.
    r = c.Get("/v1/config", {{"Origin", "http://elsewhere.test"}});
    EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin"));
}

TEST_P(HttpTest, CrashesAndFeedbackReachTheInbox) {
    httplib::Client& c = *client_;
    const Account me = Register(c);
    EXPECT_EQ(c.Post("/v1/crashes", Bearer(me.token), R"({"report": "signal 11", "build": "b"})",
                     "application/json")
                  ->status,
              201);
    EXPECT_EQ(
        c.Post("/v1/feedback", Bearer(me.token), R"({"text": "more cars"})", "application/json")->status,
        201);
    // The same message sent again (its answer lost on the way) is acknowledged and kept once.
    const std::string once = R"({"id": "0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b", "text": "sent twice"})";
    // The first delivery creates the message and answers 201. The second finds the id already
    // there and answers 200, which tells the sender that it can stop retrying.
    EXPECT_EQ(c.Post("/v1/feedback", Bearer(me.token), once, "application/json")->status, 201);
    EXPECT_EQ(c.Post("/v1/feedback", Bearer(me.token), once, "application/json")->status, 200);
    // An id may be left out, as above, but one that is present must be text. The number 5 is
    // refused and the message is not kept.
    EXPECT_EQ(
        c.Post("/v1/feedback", Bearer(me.token), R"({"id": 5, "text": "x"})", "application/json")->status,
        400);
    // Two messages are counted, \"more cars\" and \"sent twice\". Neither the repeat nor the
    // refused one adds to the total.
    EXPECT_EQ(Metric(c, "tetherdrift_feedback_total"), 2);
    EXPECT_EQ(Metric(c, "tetherdrift_crash_reports_total"), 1);
}

// Runs every HttpTest once on SQLite and once on Postgres, with KindName supplying the suffix that
// tells the two apart in the results.
INSTANTIATE_TEST_SUITE_P(Stores, HttpTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres), KindName);

// Checks that what makes up the board lives in the database and not in a server's memory: each
// player registers and plays on a different server, and both servers must then give the same
// answers.
TEST(PostgresServers, TwoServersOnOneDatabaseShareOneBoard) {
    const fs::path dir = TempDir("two");
    tdserver::ServerOptions o;
    o.db = NewStoreUrl(StoreKind::Postgres, dir);
    ASSERT_FALSE(o.db.empty());
    RunningServer one(o), two(o);
    httplib::Client a(one.Url()), b(two.Url());
    const Account ann = Register(a);
    const Account bob = Register(b);
    ASSERT_EQ(a.Post("/v1/runs", Bearer(ann.token), FakeReplay(30, 30), "application/octet-stream")->status,
              200);
    ASSERT_EQ(b.Post("/v1/runs", Bearer(bob.token), FakeReplay(60, 60), "application/octet-stream")->status,
              200);
    // A token made on one server works on the other; the same replay is one run on both.
    EXPECT_EQ(b.Post("/v1/runs", Bearer(ann.token), FakeReplay(30, 30), "application/octet-stream")->status,
              409);
    // Bob's 60 came in through the second server and Ann's 30 through the first, yet both must
    // list Bob ahead of Ann.
    for (httplib::Client* c : {&a, &b}) {
        const json j = json::parse(c->Get("/v1/leaderboard?mode=endless")->body);
        ASSERT_EQ(j["entries"].size(), 2u);
        EXPECT_EQ(j["entries"][0]["player_id"], bob.id);
        EXPECT_EQ(j["entries"][1]["player_id"], ann.id);
    }
    fs::remove_all(dir);
}

// Interpret needs just an exit code and the output text, so every verdict can be tried here
// without starting a process.
TEST(RunVerifierAnswers, TheGamesVerdictIsReadFromItsExitAndItsJson) {
    using S = tdserver::RunCheck::Status;
    struct Case {
        int exit;
        const char* out;
        S status;
    };
    // Neither input decides alone. Exit 0 with valid set to false is still a mismatch, and exit 2
    // means an unreadable replay only if JSON came with it; with a usage text instead, the
    // verifier itself has failed. A failure must stay distinct from a verdict on the run.
    const Case cases[] = {
        {0, R"({"valid": true, "score": 41, "claimed_score": 41, "mode": "level", "level": 3})", S::Valid},
        {3, R"({"valid": false, "score": 12, "claimed_score": 90, "reason": "diverged"})", S::Mismatch},
        {0, R"({"valid": false, "score": 12, "claimed_score": 90})", S::Mismatch},
        {2, R"({"valid": false, "reason": "bad checksum"})", S::Unreadable},
        {2, "usage: ...", S::Failed},
        {139, "", S::Failed},
    };
    for (const Case& k : cases)
        EXPECT_EQ(tdserver::ProcessRunVerifier::Interpret(k.exit, k.out).status, k.status) << k.out;
    // The rows are picked by position here and below, first and fourth, so a row inserted above
    // them would change what these checks read.
    const auto v = tdserver::ProcessRunVerifier::Interpret(0, cases[0].out);
    EXPECT_EQ(v.mode, "level");
    EXPECT_EQ(v.level, 3);
    EXPECT_EQ(v.score, 41);
    EXPECT_EQ(tdserver::ProcessRunVerifier::Interpret(2, cases[3].out).reason, "bad checksum");
}

TEST(ServerCommandLine, OptionsAreCheckedAndUsageErrorsNamed) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    // Port 0 is accepted and lets the system choose a free port, while 99999 is above the highest
    // port, 65535. A bare 8787 lacks its host, and the lone --db lacks its value.
    const Case cases[] = {
        {{"--listen", "127.0.0.1:0", "--db", "sqlite:/tmp/x.db"}, true},
        {{"--db", "postgres://u@127.0.0.1:5/db", "--config", "c.json", "--allow-origin", "*"}, true},
        {{"--listen", "8787"}, false},
        {{"--listen", "host:99999"}, false},
        {{"--db", "mysql://x"}, false},
        {{"--db"}, false},
        {{"--rate-limit", "0"}, false},
        {{"--frobnicate"}, false},
    };
    for (const Case& k : cases) {
        std::vector<char*> argv = {const_cast<char*>("tetherdrift-server")};
        // The parser takes writable char pointers, and the table is const, so the strings are
        // copied first. The pointers stay good because the copy isn't resized afterwards. No null
        // pointer closes the list, so argc alone marks its end.
        std::vector<std::string> args = k.args;
        for (std::string& a : args)
            argv.push_back(a.data());
        tdserver::ServerOptions o;
        std::string error;
        bool help = false;
        EXPECT_EQ(tdserver::ParseServerOptions(static_cast<int>(argv.size()), argv.data(), o, error, help),
                  k.ok)
            << k.args[0] << " " << error;
        if (!k.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
}

} // namespace
