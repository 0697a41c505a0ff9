/*
 * Carries analytics events, replays, crash reports and feedback to a game server through a SQLite
 * outbox, and brings back remote values and the world board. Callers fill a ring and an inbox
 * under mutex_; the worker thread in run(), or Pump() once a frame with an async client, moves
 * these into the outbox and walks the steps from SignIn to Done. Each step has a begin half that
 * fills request_ and an end half that reads the answer. Rows are deleted after the server's
 * answer, so what could not be delivered waits for a later pass. Results for the game are kept
 * under statusMutex_.
 */
#include "platform/OnlineClient.h"
#include "engine/core/Log.h"
#include "engine/prefs/SaveSync.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sqlite3.h>
#include <sstream>

namespace HalyardSDK {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// A file of exactly 262144 bytes still passes ReadFile(); one byte more is refused.
constexpr std::size_t kMaxReplayBytes = 256 * 1024;
// Paces both drivers: the longest wait in run() and the gap between housekeeping rounds in Pump(),
// unless kick_ asks for one sooner.
constexpr auto kIdleInterval = std::chrono::milliseconds(1000);
// Counted from the last answer, whatever its HTTP status. A request with no answer leaves the step
// due, so the next pass tries it again.
constexpr auto kConfigInterval = std::chrono::seconds(60);
constexpr auto kBoardInterval = std::chrono::seconds(30);
constexpr auto kMaxBackoff = std::chrono::milliseconds(60000);

// Reads the whole file, or returns false when it is missing, larger than max or cannot be opened.
// An empty file counts as read and gives an empty string, so a caller that needs content must
// check for it.
bool ReadFile(const fs::path& path, std::string& out, std::size_t max) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > max) return false;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return static_cast<bool>(in) || in.eof();
}

// Joins size and modification time, so a 2048-byte file gives "2048:" and a tick count. Empty
// means the file could not be examined; scanReplays() skips it then and looks again at a later
// scan.
std::string Stamp(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return {};
    const auto time = fs::last_write_time(path, ec);
    if (ec) return {};
    return std::to_string(static_cast<unsigned long long>(size)) + ":" +
           std::to_string(static_cast<long long>(time.time_since_epoch().count()));
}

// request() appends paths that begin with a slash, and the account keys contain the address, so
// "host//" and "host" must end up as the same text.
std::string TrimSlash(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace

// Passes an empty HttpClient, typed so that the other constructor is picked, and then sets async_.
// A non-null async_ is what selects the frame-stepped mode: no worker thread is started and Pump()
// does the work.
OnlineClient::OnlineClient(OnlineOptions options, std::unique_ptr<AsyncHttpClient> http)
    : OnlineClient(std::move(options), std::unique_ptr<HttpClient>()) {
    async_ = std::move(http);
}

OnlineClient::OnlineClient(OnlineOptions options, std::unique_ptr<HttpClient> http)
    : options_(std::move(options)), http_(std::move(http)) {
    options_.serverUrl = TrimSlash(options_.serverUrl);
    // Ring positions are taken modulo the size, so a capacity of 0 would break them; 16 is the
    // floor.
    ring_.resize(std::max<std::size_t>(16, options_.ringCapacity));
    std::random_device rd;
    // Seeds the generator in uuid(). From two zero halves it would yield nothing but zeros, which
    // mixing in the clock and a constant makes improbable.
    uuidState_[0] = (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                    static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
    uuidState_[1] = (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^ 0x9E3779B97F4A7C15ull;
}

// Stops without uploading: run() sees stop_ at its wait and returns. The worker must be joined
// before the database closes, because it uses db_ without a lock. Events still in the ring are not
// moved here, so Flush() or Finish() has to come first when they matter.
OnlineClient::~OnlineClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    async_.reset(); // a request still under way is abandoned
    // Another client may have registered itself since; its registration is left alone.
    if (OnlineInbox::Client() == this) OnlineInbox::SetClient(nullptr);
    if (db_) sqlite3_close(db_);
}

bool OnlineClient::openStore() {
    const bool kept = !options_.storePath.empty() && options_.storePath != "memory";
    if (!kept)
        td::Log::Warning(
            "online: the save store is not kept on disk; what waits for the server is lost at exit");
    // NOMUTEX leaves out SQLite's own locking of the connection. That holds because one thread at
    // a time uses db_: the caller of Start() until the worker exists, then the worker, or the
    // thread that pumps in async mode.
    if (sqlite3_open_v2(kept ? options_.storePath.c_str() : ":memory:", &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        td::Log::Error("online: the save store cannot be opened for the outbox: " +
                       std::string(db_ ? sqlite3_errmsg(db_) : "out of memory"));
        return false;
    }
    // Another connection to the same file may hold the lock; SQLite then retries for up to 2
    // seconds before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    char* msg = nullptr;
    // seq is the row id, so a new row gets a number above the highest present and ORDER BY seq
    // gives the order of arrival. online_account holds text by key: token, player id, name, config
    // ETag and the marks of files already queued.
    const char* schema =
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS outbox(seq INTEGER PRIMARY KEY, kind TEXT NOT NULL,"
        " body BLOB NOT NULL, created INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS online_account(key TEXT PRIMARY KEY, value TEXT NOT NULL);";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &msg) != SQLITE_OK) {
        td::Log::Error("online: the outbox table cannot be made: " +
                       std::string(msg ? msg : sqlite3_errmsg(db_)));
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// The saved token and player id are read before the worker exists, since db_ and token_ are the
// worker's afterwards. A server without a saved token leaves token_ empty, and the first pass
// signs in. A second call after a successful one changes nothing.
bool OnlineClient::Start() {
    if (started_) return true;
    if (!http_ && !async_) {
        td::Log::Warning("online: this build has no HTTP client; playing offline");
        return false;
    }
    if (!openStore()) return false;
    const std::string key = "token " + options_.serverUrl;
    token_ = account(key);
    // A missing row gives an empty string, which atoll() turns into 0.
    playerId_ = std::atoll(account("player " + options_.serverUrl).c_str());
    {
        std::lock_guard<std::mutex> lock(statusMutex_);
        status_.signedIn = !token_.empty();
        status_.playerId = playerId_;
    }
    OnlineInbox::SetClient(this);
    started_ = true;
    if (async_) {
        // Frame-stepped: Pump() does the worker's part.
        scanCrashes();
        return true;
    }
    worker_ = std::thread([this] { run(); });
    return true;
}

// Holds mutex_ for one copy into the ring, so the caller waits for neither disk nor network. In a
// full ring of 16 with head_ at 3, the oldest event goes: head_ becomes 4, count_ 15, and the new
// event lands in slot (4 + 15) % 16 = 3.
void OnlineClient::Send(const AnalyticsEventView& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == ring_.size()) {
        // The worker is far behind (the disk is stuck): the oldest event in memory goes.
        head_ = (head_ + 1) % ring_.size();
        --count_;
        ++ringDropped_;
    }
    Record& r = ring_[(head_ + count_) % ring_.size()];
    r.Store(e);
    ++count_;
    // Counts events ever sent, dropped ones included, so it keeps rising and Flush() can compare
    // it with movedSeq_.
    ++sentSeq_;
    // Woken by the timer, not by each event: the game thread never pays for a context switch.
}

// Gets the events sent so far into the outbox, not to the server. With an async client this
// happens on the spot; otherwise the caller waits for the worker.
void OnlineClient::Flush() {
    if (async_) {
        if (started_) moveRingToOutbox();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (!worker_.joinable()) return;
    const std::uint64_t want = sentSeq_;
    kick_ = true;
    wake_.notify_all();
    // The wait releases mutex_, which the worker needs to empty the ring. It ends when movedSeq_
    // reaches the number read above, at stop, or after one second, so a stuck disk holds the
    // caller no longer than that.
    moved_.wait_for(lock, std::chrono::seconds(1), [&] { return movedSeq_ >= want || stop_; });
}

// Goes through inbox_ instead of the ring, so a flood of events cannot push it out. kick_ is what
// both run() and Pump() look at to start before the idle second is over.
void OnlineClient::SubmitFeedback(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The id is given when the row goes into the outbox (the worker's generator).
    inbox_.emplace_back("feedback", json{{"text", text}, {"build", options_.buildId}}.dump());
    kick_ = true;
    wake_.notify_all();
}

// For a report handed over as text; reports lying in the crashes folder are queued by
// scanCrashes() at start.
void OnlineClient::SubmitCrash(const std::string& report) {
    std::lock_guard<std::mutex> lock(mutex_);
    inbox_.emplace_back("crash", json{{"report", report}, {"build", options_.buildId}}.dump());
    kick_ = true;
    wake_.notify_all();
}

// Accepts 1 to 16 characters: letters, digits, space, '-' and '_', with at least one that is not a
// space. So "a b" passes and three spaces do not. True means the name is queued, not that the
// server took it; a second call before it is sent replaces the first.
bool OnlineClient::SetName(const std::string& name) {
    if (name.empty() || name.size() > 16) return false;
    bool printable = false;
    for (const char ch : name) {
        // isalnum() is undefined for negative values, which a plain char above 127 can be.
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c) && c != ' ' && c != '-' && c != '_') return false;
        if (c != ' ') printable = true;
    }
    if (!printable) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    pendingName_ = name;
    kick_ = true;
    wake_.notify_all();
    return true;
}

// Makes beginBoard() ask again before its 30 seconds are over. endName() and endOthers() call this
// too, and neither may hold mutex_ at that moment, since it is locked here.
void OnlineClient::RefreshBoard() {
    std::lock_guard<std::mutex> lock(mutex_);
    boardWanted_ = true;
    kick_ = true;
    wake_.notify_all();
}

// Copies out the last board received; false until there has been one. The board is kept when the
// server stops answering, so it can be old.
bool OnlineClient::WorldBoard(LeaderboardView& out) const {
    std::lock_guard<std::mutex> lock(statusMutex_);
    if (!haveBoard_) return false;
    out = board_;
    return true;
}

// Losses are counted in two places, the ring and the capped outbox, and reported as one sum: 3
// from the ring and 5 from the outbox give 8.
OnlineStatus OnlineClient::Status() const {
    std::lock_guard<std::mutex> lock(statusMutex_);
    OnlineStatus s = status_;
    s.eventsDropped += ringDropped_.load();
    return s;
}

// Lets the worker upload what is left and joins it. The deadline is looked at between cycles, so a
// cycle already under way can carry the call past it. After the join there is no worker, and a
// further call returns at once.
void OnlineClient::Finish(std::chrono::milliseconds wait) {
    if (async_) {
        // Nothing here may wait: what is left is kept in the outbox for the next visit.
        if (started_) moveRingToOutbox();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!worker_.joinable()) return;
        finishing_ = true;
        finishBy_ = Clock::now() + wait;
    }
    wake_.notify_all();
    worker_.join();
}

// Builds the object stored in the outbox. The id comes in from the caller and is saved with the
// row, so sending the row again repeats the same id. DesignValue differs from Design just by the
// "value" field.
std::string OnlineClient::EventJson(const AnalyticsEventView& e, const std::string& uuid) {
    using K = AnalyticsEventView::Kind;
    json j = {{"id", uuid}, {"time", e.unixMillis}, {"dimension", std::string(e.dimension)}};
    switch (e.kind) {
    case K::Design:
        j["kind"] = "design";
        j["event"] = std::string(e.id);
        break;
    case K::DesignValue:
        j["kind"] = "design";
        j["event"] = std::string(e.id);
        j["value"] = e.value;
        break;
    case K::Progression:
        j["kind"] = "progression";
        j["level"] = std::string(e.id);
        j["status"] = e.status == ProgressionStatus::Start ? "start" : "complete";
        // The fraction is cut off: 41.9 is sent as 41.
        j["score"] = static_cast<int>(e.value);
        break;
    case K::Error:
        j["kind"] = "error";
        j["message"] = std::string(e.id);
        j["severity"] = e.severity == ErrorSeverity::Info      ? "info"
                        : e.severity == ErrorSeverity::Warning ? "warning"
                                                               : "error";
        break;
    }
    // Bytes that are not valid UTF-8 are replaced; with the default handler dump() would throw on
    // them.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string OnlineClient::uuid() {
    // Version 7: the Unix milliseconds first, so the server's index of ids grows at its end.
    auto next = [this] {
        std::uint64_t s1 = uuidState_[0];
        const std::uint64_t s0 = uuidState_[1];
        uuidState_[0] = s0;
        s1 ^= s1 << 23;
        uuidState_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
        return uuidState_[1] + s0;
    };
    const auto ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::system_clock::now().time_since_epoch())
                                                   .count());
    const std::uint64_t a = next(), b = next();
    char out[40];
    // A time of 0x0123456789AB begins the text with 01234567-89ab. The third group is the version
    // digit 7 and 12 random bits; the fourth lies between 8000 and bfff, because its top two bits
    // are the fixed variant. The 36 characters and the terminator fit in 40.
    std::snprintf(out, sizeof out, "%08x-%04x-7%03x-%04x-%012llx",
                  static_cast<unsigned>((ms >> 16) & 0xFFFFFFFF), static_cast<unsigned>(ms & 0xFFFF),
                  static_cast<unsigned>(a & 0xFFF), static_cast<unsigned>(0x8000 | ((a >> 12) & 0x3FFF)),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return out;
}

// Gives an empty string for a missing key and for a failed read alike, so callers take empty as
// "not set". That is why storing "" as the token amounts to signing out.
std::string OnlineClient::account(const std::string& key) {
    sqlite3_stmt* s = nullptr;
    std::string v;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM online_account WHERE key = ?1", -1, &s, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (t) v = t;
        }
    }
    sqlite3_finalize(s);
    return v;
}

// Inserts the key or overwrites its value. scanReplays() and scanCrashes() call this inside their
// own transaction, so it must not begin one. A refused write is logged and the caller goes on.
void OnlineClient::setAccount(const std::string& key, const std::string& value) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO online_account(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE"
                           " SET value = excluded.value",
                           -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_DONE)
            td::Log::Error("online: the save store refused a write: " + std::string(sqlite3_errmsg(db_)));
    }
    sqlite3_finalize(s);
    noteWritten();
}

void OnlineClient::noteWritten() {
    // In the browser the save folder lives in memory until the page copies it to IndexedDB, which
    // it does after a frame that wrote: so what waits for the server outlives the tab. (Only there:
    // elsewhere the worker would touch the main thread's flag.)
    if (async_) td::NoteSaveWritten();
}

// Adds one row at the end of the queue. Like setAccount(), it runs inside the callers'
// transactions and must not begin its own.
void OnlineClient::insertRow(const char* kind, const std::string& body) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO outbox(kind, body, created) VALUES(?1, ?2, ?3)", -1, &s,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, kind, -1, SQLITE_STATIC);
        // Bound as a blob with its length because a replay is binary and can contain zero bytes.
        sqlite3_bind_blob(s, 2, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, 3,
                           std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count());
        if (sqlite3_step(s) != SQLITE_DONE)
            td::Log::Error("online: the outbox refused a row: " + std::string(sqlite3_errmsg(db_)));
    }
    sqlite3_finalize(s);
    noteWritten();
}

// Empties the ring and the inbox into the outbox. Both are taken out under mutex_ and the lock is
// let go before the disk is touched, so Send() on the game thread does not wait for SQLite.
void OnlineClient::moveRingToOutbox() {
    std::vector<Record> batch;
    std::vector<std::pair<std::string, std::string>> inbox;
    std::uint64_t seq = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.reserve(count_);
        for (std::size_t i = 0; i < count_; ++i)
            batch.push_back(ring_[(head_ + i) % ring_.size()]);
        head_ = (head_ + count_) % ring_.size();
        count_ = 0;
        // Read under the same lock as the ring, so it covers exactly the events sent up to this
        // copy.
        seq = sentSeq_;
        inbox.swap(inbox_);
    }
    if (!batch.empty() || !inbox.empty()) {
        // One transaction means one commit for the whole batch, not one per row. IMMEDIATE takes
        // the write lock now, not at the first insert.
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const Record& r : batch)
            insertRow("event", EventJson(r.View(), uuid()));
        for (const auto& [kind, body] : inbox) {
            // Each report gets its id here, once: resent after a lost answer, the server keeps it once.
            json j = json::parse(body, nullptr, false);
            if (j.is_object()) j["id"] = uuid();
            insertRow(kind.c_str(),
                      j.is_object() ? j.dump(-1, ' ', false, json::error_handler_t::replace) : body);
        }
        // The cap: the oldest analytics go first; runs, crashes and feedback stay.
        std::int64_t dropped = 0;
        // The subquery finds the newest event that is over the cap. With a cap of 3 and events 1
        // to 5, counting down from 5 and skipping three gives 2, so 1 and 2 go and 3, 4 and 5
        // stay. With no more events than the cap it gives NULL, which matches no row.
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(
                db_,
                "DELETE FROM outbox WHERE kind = 'event' AND seq <= (SELECT seq FROM outbox WHERE"
                " kind = 'event' ORDER BY seq DESC LIMIT 1 OFFSET ?1)",
                -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(kMaxEvents));
            if (sqlite3_step(s) == SQLITE_DONE) dropped = sqlite3_changes(db_);
        }
        sqlite3_finalize(s);
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            td::Log::Error("online: the outbox could not be written: " + std::string(sqlite3_errmsg(db_)));
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (dropped) {
            std::lock_guard<std::mutex> lock(statusMutex_);
            status_.eventsDropped += dropped;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set after the commit attempt, and also when there was nothing to move; otherwise a
        // Flush() with an already empty ring could sit out its full second.
        movedSeq_ = seq;
    }
    moved_.notify_all();
}

// Fills in everything but the body, which the begin methods set themselves: request_ is reused, so
// one that left the body alone would send the previous one. Extra headers must be added after this
// call, because it clears the list.
void OnlineClient::request(const char* method, const std::string& path, const char* contentType, bool auth,
                           int timeoutMs) {
    // The strings keep their room from one request to the next.
    request_.method = method;
    request_.url.assign(options_.serverUrl).append(path);
    request_.headers.clear();
    if (contentType) request_.headers.push_back(std::string("Content-Type: ") + contentType);
    if (auth) request_.headers.push_back("Authorization: Bearer " + token_);
    // While quitting no request gets more than 3 seconds: the 30000 of a run becomes 3000, and a
    // shorter limit stays as it is.
    request_.timeoutMs = finishing_ ? std::min(timeoutMs, 3000) : timeoutMs;
}

// Records the trouble for Status() and logs it once per outage; noteReachable() arms the log line
// again. endName() calls this while holding mutex_, so it must not lock mutex_ itself.
void OnlineClient::noteProblem(const std::string& what) {
    {
        std::lock_guard<std::mutex> lock(statusMutex_);
        status_.reachable = false;
        status_.problem = what;
    }
    if (!problemLogged_)
        td::Log::Warning("online: the game server " + options_.serverUrl + " cannot be used (" + what +
                         "); playing offline, and what is waiting is sent when it answers again");
    problemLogged_ = true;
}

void OnlineClient::noteReachable() {
    if (problemLogged_) td::Log::Info("online: the game server " + options_.serverUrl + " answers again");
    problemLogged_ = false;
    std::lock_guard<std::mutex> lock(statusMutex_);
    status_.reachable = true;
    status_.problem.clear();
}

// An empty token_ is the whole condition, so once mustRetry() has cleared it the next pass signs
// in again.
bool OnlineClient::beginSignIn() {
    if (!token_.empty()) return false;
    request("POST", "/v1/players", "application/json", false);
    request_.body = "{}";
    return true;
}

// Only 201 with a string token counts. Failing here ends the pass, which keeps the steps that send
// the token from running without one.
OnlineClient::Outcome OnlineClient::endSignIn(const HttpResponse& r) {
    if (r.status != 201) {
        noteProblem(r.status ? "sign-in answered HTTP " + std::to_string(r.status) : r.error);
        return Outcome::Fail;
    }
    json j = json::parse(r.body, nullptr, false);
    if (!j.is_object() || !j.contains("token") || !j["token"].is_string()) {
        noteProblem("sign-in gave no token");
        return Outcome::Fail;
    }
    token_ = j["token"].get<std::string>();
    playerId_ = j.value("player_id", std::int64_t{0});
    // Saved under this server's address, so a change of server starts with its own account and
    // returning finds the old one.
    setAccount("token " + options_.serverUrl, token_);
    setAccount("player " + options_.serverUrl, std::to_string(playerId_));
    td::Log::Info("online: signed in to " + options_.serverUrl + " as player " + std::to_string(playerId_));
    std::lock_guard<std::mutex> lock(statusMutex_);
    status_.signedIn = true;
    status_.playerId = playerId_;
    return Outcome::Done;
}

bool OnlineClient::beginConfig() {
    if (Clock::now() < nextConfig_) return false;
    request("GET", "/v1/config", nullptr, false, 5000);
    // The GET must not carry the body left by an earlier POST.
    request_.body.clear();
    const std::string etag = account("config_etag " + options_.serverUrl);
    // Lets the server answer 304 with no content when the cached values are still current.
    if (!etag.empty()) request_.headers.push_back("If-None-Match: " + etag);
    return true;
}

// No answer fails the pass; any HTTP status ends the step as done and sets the next request a
// minute ahead. Whatever goes wrong with the content leaves the cached file as it was.
OnlineClient::Outcome OnlineClient::endConfig(const HttpResponse& r) {
    if (r.status == 0) {
        noteProblem(r.error);
        return Outcome::Fail;
    }
    nextConfig_ = Clock::now() + kConfigInterval;
    if (r.status == 304) return Outcome::Done;
    if (r.status != 200) return Outcome::Done; // the values stay as cached; nothing else depends on them
    json j = json::parse(r.body, nullptr, false);
    bool flat = j.is_object();
    // Each value must be a string: {"speed":"2"} is taken, {"speed":2} is turned down as a whole.
    if (flat)
        for (auto& [k, v] : j.items())
            if (!v.is_string()) flat = false;
    if (!flat) {
        td::Log::Warning(
            "online: the server's remote values are not a JSON object of strings; keeping the cached ones");
        return Outcome::Done;
    }
    // Written whole and renamed, so the remote configuration service never reads half a file.
    const fs::path target = fs::path(options_.dataDir) / "remote_config.json";
    const fs::path temp = fs::path(options_.dataDir) / "remote_config.json.part";
    std::error_code ec;
    fs::create_directories(options_.dataDir, ec);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << "\n";
        if (!out) {
            td::Log::Warning("online: cannot write " + temp.string());
            return Outcome::Done;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        td::Log::Warning("online: cannot write " + target.string() + ": " + ec.message());
        return Outcome::Done;
    }
    // The tag is saved after the file is in place. Saved earlier, a failed write would be followed
    // by 304 answers and the new values would not arrive until they changed again.
    setAccount("config_etag " + options_.serverUrl, r.etag);
    return Outcome::Done;
}

// Takes the waiting name out under mutex_, so SetName() can store a newer one while this one is on
// its way. sentName_ keeps it for endName().
bool OnlineClient::beginName() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sentName_.swap(pendingName_);
        pendingName_.clear();
    }
    if (sentName_.empty()) return false;
    request("PUT", "/v1/players/me", "application/json", true);
    request_.body = json{{"name", sentName_}}.dump();
    return true;
}

OnlineClient::Outcome OnlineClient::endName(const HttpResponse& r) {
    if (r.status == 200) {
        setAccount("name " + options_.serverUrl, sentName_);
        RefreshBoard();
        return Outcome::Done;
    }
    if (r.status == 400) {
        td::Log::Warning("online: the server refused the name \"" + td::Log::Printable(sentName_) + "\"");
        return Outcome::Done;
    }
    // A name entered during the request wins: if "red" fails while "blue" has been set, "blue"
    // stays waiting. noteProblem() locks statusMutex_ inside this lock, so code holding
    // statusMutex_ must not go on to lock mutex_.
    std::lock_guard<std::mutex> lock(mutex_);
    if (pendingName_.empty()) pendingName_ = sentName_; // try again with the next attempt
    if (r.status == 0) noteProblem(r.error);
    return Outcome::Fail;
}

// The wish is cleared as it is read, so a RefreshBoard() that comes during the request is kept for
// another one. Without a wish the board is asked for at most every 30 seconds.
bool OnlineClient::beginBoard() {
    bool wanted = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted = boardWanted_;
        boardWanted_ = false;
    }
    if (!wanted && Clock::now() < nextBoard_) return false;
    request("GET", "/v1/leaderboard?mode=endless&top=50&around=" + std::to_string(playerId_), nullptr, false,
            5000);
    request_.body.clear();
    return true;
}

OnlineClient::Outcome OnlineClient::endBoard(const HttpResponse& r) {
    if (r.status == 0) {
        noteProblem(r.error);
        return Outcome::Fail;
    }
    // Set before the content is looked at, so an error status or an unusable answer also waits out
    // the interval, and the previous board stays.
    nextBoard_ = Clock::now() + kBoardInterval;
    json j = json::parse(r.body, nullptr, false);
    if (r.status != 200 || !j.is_object() || !j.contains("entries") || !j["entries"].is_array())
        return Outcome::Done;
    LeaderboardView v;
    v.leaderboardId = "world";
    v.world = true;
    v.signedIn = true;
    v.player = account("name " + options_.serverUrl);
    v.playerRank = static_cast<int>(j.value("rank", std::int64_t{0}));
    for (const json& e : j["entries"]) {
        if (!e.is_object()) continue;
        LeaderboardEntry le;
        le.rank = static_cast<int>(e.value("rank", std::int64_t{0}));
        le.player = e.value("name", std::string());
        le.score = e.value("score", std::int64_t{0});
        le.isPlayer = e.value("player_id", std::int64_t{0}) == playerId_;
        // The score comes from the player's own row; without such a row it stays 0 even if the
        // answer gives a rank. A name the server has accepted goes before the one in the row.
        if (le.isPlayer) {
            v.playerScore = le.score;
            if (v.player.empty()) v.player = le.player;
        }
        v.top.push_back(std::move(le));
    }
    // The view is built first and moved in under the lock, so WorldBoard() sees either the old
    // board or the whole new one.
    std::lock_guard<std::mutex> lock(statusMutex_);
    board_ = std::move(v);
    haveBoard_ = true;
    return Outcome::Done;
}

// Joins up to kBatch of the oldest event bodies into one JSON array as text, without parsing them
// again. sentSeqs_ remembers which rows went out, so endEvents() deletes those and not events
// added since.
bool OnlineClient::beginEvents() {
    sentSeqs_.clear();
    std::string& body = request_.body;
    body.assign("{\"events\":[");
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT seq, body FROM outbox WHERE kind = 'event' ORDER BY seq LIMIT ?1", -1,
                           &s, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(kBatch));
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (!sentSeqs_.empty()) body += ',';
        sentSeqs_.push_back(sqlite3_column_int64(s, 0));
        body.append(static_cast<const char*>(sqlite3_column_blob(s, 1)),
                    static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
    }
    sqlite3_finalize(s);
    if (sentSeqs_.empty()) return false;
    body += "]}";
    std::string events;
    events.swap(body);
    request("POST", "/v1/events", "application/json", true);
    request_.body.swap(events);
    return true;
}

// True when the rows sent must stay in the outbox: 401, 429, any 5xx, or no answer. Other statuses
// are final, and the caller deletes the rows.
bool OnlineClient::mustRetry(const HttpResponse& r) {
    if (r.status == 401) {
        // The server no longer knows the token (its database was replaced): sign in anew.
        token_.clear();
        setAccount("token " + options_.serverUrl, "");
        return true;
    }
    if (r.status == 429 || r.status >= 500 || r.status == 0) {
        if (r.status == 0) noteProblem(r.error);
        // The server's wish replaces the current pause and afterCycle() uses it next: Retry-After
        // 30 waits 30 seconds, and the pause after that is 60.
        if (r.retryAfter > 0) backoff_ = std::chrono::seconds(r.retryAfter);
        return true;
    }
    return false;
}

// Apart from the retry cases the batch is deleted, refused or not, since a refused one at the
// front would hold up the events behind it. More makes the drivers ask beginEvents() for the next
// batch.
OnlineClient::Outcome OnlineClient::endEvents(const HttpResponse& r) {
    if (mustRetry(r)) return Outcome::Fail;
    std::int64_t acked = 0;
    if (r.status == 200) {
        json j = json::parse(r.body, nullptr, false);
        // Duplicates count as delivered: they were stored by an earlier send whose answer was
        // lost. A resent batch of 20 with 0 stored and 20 duplicates adds 20.
        if (j.is_object()) acked = j.value("stored", 0) + j.value("duplicates", 0);
    } else {
        // A batch the server will never take (we made it, so this is our bug): logged, not retried
        // forever.
        td::Log::Error("online: the server refused an event batch with HTTP " + std::to_string(r.status) +
                       ": " + td::Log::Printable(r.body.substr(0, 200)));
    }
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* del = nullptr;
    sqlite3_prepare_v2(db_, "DELETE FROM outbox WHERE seq = ?1", -1, &del, nullptr);
    // One prepared statement serves the whole batch; it has to be reset before it can take the
    // next seq.
    for (const std::int64_t seq : sentSeqs_) {
        sqlite3_reset(del);
        sqlite3_bind_int64(del, 1, seq);
        sqlite3_step(del);
    }
    sqlite3_finalize(del);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    noteWritten();
    std::lock_guard<std::mutex> lock(statusMutex_);
    status_.eventsAcked += acked;
    return Outcome::More;
}

// Sends the oldest row that is not an event, one per request, since kinds differ in path and
// content type. A run goes out as its raw bytes, the others as the JSON saved with them.
bool OnlineClient::beginOthers() {
    // 0 stands for no row; the numbers SQLite hands out here start at 1.
    sentOther_ = 0;
    std::string body;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT seq, kind, body FROM outbox WHERE kind <> 'event' ORDER BY seq LIMIT 1",
                           -1, &s, nullptr) != SQLITE_OK)
        return false;
    if (sqlite3_step(s) == SQLITE_ROW) {
        sentOther_ = sqlite3_column_int64(s, 0);
        sentKind_ = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        body.assign(static_cast<const char*>(sqlite3_column_blob(s, 2)),
                    static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
    }
    sqlite3_finalize(s);
    if (!sentOther_) return false;
    const bool run = sentKind_ == "run";
    const char* path = run ? "/v1/runs" : sentKind_ == "crash" ? "/v1/crashes" : "/v1/feedback";
    request("POST", path, run ? "application/octet-stream" : "application/json", true, 30000);
    request_.body.swap(body);
    return true;
}

// Counts and logs the answer, then deletes the row whether it was accepted or refused; just the
// mustRetry() cases keep it.
OnlineClient::Outcome OnlineClient::endOthers(const HttpResponse& r) {
    if (mustRetry(r)) return Outcome::Fail;
    const bool run = sentKind_ == "run";
    if (run) {
        json j = json::parse(r.body, nullptr, false);
        std::lock_guard<std::mutex> lock(statusMutex_);
        ++status_.runsSubmitted;
        // A 200 without "accepted" set to true is a refusal like a 400. A 409 adds to
        // runsSubmitted alone and is not logged as refused.
        if (r.status == 200 && j.is_object() && j.value("accepted", false)) {
            ++status_.runsAccepted;
            td::Log::Info("online: the run's " + std::to_string(j.value("score", 0)) +
                          " is on the world board, rank " + std::to_string(j.value("rank", 0)));
        } else if (r.status != 409) {
            ++status_.runsRefused;
            const std::string reason =
                j.is_object() ? j.value("reason", j.value("error", std::string())) : r.body;
            td::Log::Warning("online: the server refused a run (HTTP " + std::to_string(r.status) +
                             "): " + td::Log::Printable(reason.substr(0, 200)));
        }
    } else if (r.status >= 400) {
        td::Log::Warning("online: the server refused a " + sentKind_ + " report (HTTP " +
                         std::to_string(r.status) + ")");
    }
    sqlite3_stmt* del = nullptr;
    sqlite3_prepare_v2(db_, "DELETE FROM outbox WHERE seq = ?1", -1, &del, nullptr);
    sqlite3_bind_int64(del, 1, sentOther_);
    sqlite3_step(del);
    sqlite3_finalize(del);
    noteWritten();
    // Called after the block above has released statusMutex_, as this locks mutex_. It also sets
    // kick_, so the next round starts without the idle wait.
    if (run) RefreshBoard();
    return Outcome::More;
}

// Queues each .tdr file that is new or changed since it was last queued for this server. The saved
// stamp decides, so a rewritten file of the same name is sent again, while an unchanged one costs
// no read.
void OnlineClient::scanReplays() {
    const fs::path folder = fs::path(options_.dataDir) / "replays";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".tdr") files.push_back(it->path());
    for (const fs::path& f : files) {
        // Taken before the file is read. If the file is written to in between, the saved stamp no
        // longer matches and a later scan picks it up again.
        const std::string stamp = Stamp(f);
        const std::string key = "replay " + options_.serverUrl + " " + f.filename().string();
        if (stamp.empty() || account(key) == stamp) continue;
        std::string bytes;
        // Only whole replay files (they begin "TDRP"); the ghost tracks beside them stay home.
        if (!ReadFile(f, bytes, kMaxReplayBytes) || bytes.compare(0, 4, "TDRP") != 0) {
            // Marked as seen even though it is not sent; otherwise the warning would come back at
            // every scan, about once a second.
            setAccount(key, stamp);
            td::Log::Warning("online: " + f.string() + " is over 256 KB or unreadable; not submitted");
            continue;
        }
        // The row and its mark are committed together. With the row alone on disk after a sudden
        // end the run would be queued twice, with the mark alone not at all.
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        insertRow("run", bytes);
        setAccount(key, stamp);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
}

// Runs once per start and queues reports this server has not been sent. A report that cannot be
// read or is over 512 KB gets no mark, so the next start tries it again.
void OnlineClient::scanCrashes() {
    const fs::path folder = fs::path(options_.dataDir) / "crashes";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind("crash-", 0) != 0) continue;
        // Announcing a report renames it to *.seen.txt: the same report under both names.
        if (const auto seen = name.find(".seen"); seen != std::string::npos) name.erase(seen, 5);
        // "crash-7.txt" and "crash-7.seen.txt" both give a key ending in "crash-7.txt", so the
        // rename does not queue the report twice.
        const std::string key = "crash " + options_.serverUrl + " " + name;
        if (!account(key).empty()) continue;
        std::string text;
        if (!ReadFile(it->path(), text, 512 * 1024)) continue;
        // As with replays, the row and its mark are written together. The id is made here because
        // these rows do not pass through the inbox, where moveRingToOutbox() would add it.
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        insertRow("crash",
                  json{{"id", uuid()}, {"report", text}, {"file", name}, {"build", options_.buildId}}.dump(
                      -1, ' ', false, json::error_handler_t::replace));
        setAccount(key, "queued");
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
}

// False means the step has nothing to send now and the driver moves on. True means request_ is
// filled and its answer must be given to end() with the same step, since the begin methods leave
// state behind for it.
bool OnlineClient::begin(Step step) {
    switch (step) {
    case Step::SignIn:
        return beginSignIn();
    case Step::Config:
        return beginConfig();
    case Step::Name:
        return beginName();
    case Step::Events:
        return beginEvents();
    case Step::Others:
        return beginOthers();
    case Step::Board:
        return beginBoard();
    case Step::Done:
        break;
    }
    return false;
}

OnlineClient::Outcome OnlineClient::end(Step step, const HttpResponse& r) {
    switch (step) {
    case Step::SignIn:
        return endSignIn(r);
    case Step::Config:
        return endConfig(r);
    case Step::Name:
        return endName(r);
    case Step::Events:
        return endEvents(r);
    case Step::Others:
        return endOthers(r);
    case Step::Board:
        return endBoard(r);
    case Step::Done:
        break;
    }
    return Outcome::Done;
}

// Relies on the Step values being consecutive with Done as the last; a step placed after Done
// would not be reached.
OnlineClient::Step OnlineClient::NextStep(Step s) {
    return static_cast<Step>(static_cast<int>(s) + 1);
}

// One blocking pass over the steps. More repeats a step, Done goes to the next, and Fail ends the
// pass, as the server is not ready for the rest either. With a batch of 100, 250 waiting events
// take requests of 100, 100 and 50, and the fourth begin() finds none.
bool OnlineClient::cycle() {
    for (Step step = Step::SignIn; step != Step::Done; step = NextStep(step)) {
        while (begin(step)) {
            const HttpResponse r = http_->Send(request_.method, request_.url, request_.headers, request_.body,
                                               request_.timeoutMs);
            const Outcome o = end(step, r);
            if (o == Outcome::Fail) return false;
            if (o == Outcome::Done) break;
        }
    }
    noteReachable();
    return true;
}

// Sets when the network may be used again. After a success, failures in a row wait 1, 2, 4, 8, 16,
// 32 and then 60 seconds each, unless Retry-After sets another pause.
void OnlineClient::afterCycle(bool ok) {
    if (ok) {
        backoff_ = std::chrono::milliseconds(1000);
        nextAttempt_ = Clock::now();
    } else {
        nextAttempt_ = Clock::now() + backoff_;
        backoff_ = std::min(kMaxBackoff, backoff_ * 2);
    }
}

// The same pass as cycle(), cut into frames: step_ and inFlight_ carry its place from one call to
// the next. A call polls the open request, or does the housekeeping and starts the next request,
// and does not wait.
void OnlineClient::Pump() {
    if (!async_ || !started_) return;
    if (inFlight_) {
        if (!async_->Poll(answer_)) return;
        inFlight_ = false;
        const Outcome o = end(step_, answer_);
        if (o == Outcome::Fail) {
            // The pass is given up. The next one starts at SignIn again, which matters when
            // mustRetry() has just cleared the token.
            step_ = Step::Done;
            afterCycle(false);
            countOutbox();
        } else if (o == Outcome::Done) {
            // After More step_ stays where it is, so the next frame begins the same step with its
            // next rows.
            step_ = NextStep(step_);
        }
        // The next request starts with the next frame.
        return;
    }
    const auto now = Clock::now();
    if (step_ == Step::Done) {
        // Between passes: once a second (or when asked) events move into the outbox and a new pass
        // starts unless the client backs off.
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (now < nextHousekeeping_ && !kick_) return;
            kick_ = false;
        }
        // Housekeeping goes on during a back-off, so events reach the outbox while only the
        // network waits; a kick does not shorten that pause.
        nextHousekeeping_ = now + kIdleInterval;
        moveRingToOutbox();
        scanReplays();
        countOutbox();
        if (now < nextAttempt_) return;
        step_ = Step::SignIn;
    }
    // Steps with nothing to send are passed over within this frame; the first with a request
    // starts it and returns. Running off the end means the pass is complete.
    for (; step_ != Step::Done; step_ = NextStep(step_)) {
        if (!begin(step_)) continue;
        if (async_->Begin(request_)) {
            inFlight_ = true;
            return;
        }
        noteProblem("the browser refused to make the request");
        step_ = Step::Done;
        afterCycle(false);
        return;
    }
    noteReachable();
    afterCycle(true);
    countOutbox();
}

// Counts rows of all kinds for Status(); run() also reads the number when quitting to see whether
// anything is left. If the query fails, the last number stays.
void OnlineClient::countOutbox() {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM outbox", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
        std::lock_guard<std::mutex> lock(statusMutex_);
        status_.outboxRows = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
}

// The worker's loop: store first, then use the network. It leaves at once on stop_, but on
// finishing_ it still stores and uploads, without regard to a running back-off.
void OnlineClient::run() {
    scanCrashes();
    for (;;) {
        bool finishing = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The flags are tested under mutex_, so one set just before the wait is not missed.
            // With none set, the loop goes on after a second, which is how ordinary events get
            // picked up.
            wake_.wait_for(lock, kIdleInterval, [this] { return stop_ || finishing_ || kick_; });
            kick_ = false;
            if (stop_) return;
            finishing = finishing_;
        }
        moveRingToOutbox();
        scanReplays();
        if (finishing) {
            // Quitting: upload what is left while the server answers and time remains.
            bool ok = cycle();
            countOutbox();
            while (ok && Clock::now() < finishBy_ && Status().outboxRows > 0) {
                ok = cycle();
                countOutbox();
            }
            return;
        }
        // While backing off, events still move into the outbox each second; the network waits.
        if (Clock::now() >= nextAttempt_) afterCycle(cycle());
        countOutbox();
    }
}

namespace {
// Atomic because Start() and the destructor write it while other code may read it. It does not own
// the client, so a pointer taken from it must not be used once the client is destroyed.
std::atomic<OnlineClient*> g_client{nullptr};
}

void OnlineInbox::SetClient(OnlineClient* client) {
    g_client = client;
}

OnlineClient* OnlineInbox::Client() {
    return g_client.load();
}

// Without a registered client the text is dropped. The pointer is loaded once, so the test and the
// call use the same client.
void OnlineInbox::Feedback(const std::string& text) {
    if (OnlineClient* c = g_client.load()) c->SubmitFeedback(text);
}

} // namespace HalyardSDK
