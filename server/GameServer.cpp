/*
 * Runs the game's HTTP backend: player registration, run submission, leaderboards, remote values,
 * events, crash and feedback messages, and metrics. Create opens the store, builds the pools and
 * the config watcher and sets up the routes; Bind must then succeed before Serve, which blocks
 * until Stop. A request first passes the pre-routing step (CORS and requests without a body), then
 * a handler checks the token where a player is needed, checks the input, leases a store connection
 * and replies. Handlers run on several threads at once, so the connections, rate buckets, token
 * cache and config text they share sit behind mutexes. A submitted run reaches a board only after
 * the verifier has re-simulated it.
 */
#include "server/GameServer.h"
#include "server/Protocol.h"
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace tdserver {

using json = nlohmann::json;

namespace {

void Log(const std::string& line) {
    std::fprintf(stderr, "tetherdrift-server: %s\n", line.c_str());
}

// Store connections, one per request at a time; more are opened as more requests run at once.
class StorePool {
public:
    // The first connection is opened by the caller, so a bad store URL shows up at startup and not
    // on the first request.
    StorePool(std::string url, std::unique_ptr<Store> first) : url_(std::move(url)) {
        free_.push_back(std::move(first));
    }
    // Holds one connection for as long as the lease is in scope and gives it back on destruction,
    // also when a handler returns early or throws. It can be neither copied nor moved, so a
    // connection is given back once; Take can still return one because a returned temporary is
    // built in place.
    class Lease {
    public:
        Lease(StorePool& pool, std::unique_ptr<Store> s) : pool_(pool), s_(std::move(s)) {}
        ~Lease() {
            if (s_ && !broken_) pool_.give(std::move(s_));
        }
        Store* operator->() { return s_.get(); }
        // The connection failed: do not hand it to the next request.
        void Break() { broken_ = true; }

    private:
        StorePool& pool_;
        std::unique_ptr<Store> s_;
        bool broken_ = false;
    };
    // Reuses the connection given back last, or opens a new one when none is free. Throws when
    // opening fails; inside a request the exception handler set in Routes turns that into a 503.
    Lease Take() {
        {
            // The lock covers only the list. Opening a connection happens outside it, so a slow
            // connect does not hold up requests that could reuse a free one.
            std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                auto s = std::move(free_.back());
                free_.pop_back();
                return Lease(*this, std::move(s));
            }
        }
        std::string error;
        std::unique_ptr<Store> s = OpenStore(url_, error);
        if (!s) throw std::runtime_error(error);
        return Lease(*this, std::move(s));
    }

private:
    // Called by the destructor of a Lease. Nothing closes idle connections, so the pool stays as
    // large as the highest number of leases held at once.
    void give(std::unique_ptr<Store> s) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(s));
    }
    std::string url_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Store>> free_;
};

// A token bucket per key: `rate` a second, up to `burst` at once.
class RateLimiter {
public:
    RateLimiter(double rate, double burst) : rate_(rate), burst_(burst) {}
    // 0 when allowed; otherwise the whole seconds to wait.
    int Take(const std::string& key) {
        const double now = Seconds();
        std::lock_guard<std::mutex> lock(mutex_);
        if (buckets_.size() > 200000) buckets_.clear(); // forget idle keys rather than grow forever
        // A key seen for the first time starts with a full bucket; for a known key try_emplace
        // changes nothing and returns the bucket it has.
        Bucket& b = buckets_.try_emplace(key, Bucket{burst_, now}).first->second;
        // Refills for the time since the last call, capped at the burst. With rate 50 and burst
        // 200, a bucket at 10 tokens holds 110 after 2 idle seconds and 200 after 4 or more.
        b.tokens = std::min(burst_, b.tokens + (now - b.last) * rate_);
        b.last = now;
        if (b.tokens >= 1) {
            b.tokens -= 1;
            return 0;
        }
        // Rounds up the time until one whole token is there: with 0.25 tokens and a rate of 0.5 a
        // second, 0.75 / 0.5 = 1.5 gives 2. The result is at least 1 because 0 means allowed. A
        // refused call takes no token, so retrying early does not lengthen the wait.
        return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / rate_)));
    }

private:
    struct Bucket {
        double tokens;
        double last;
    };
    // The steady clock does not jump when the system time is set, which would otherwise fill or
    // drain the buckets.
    static double Seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    double rate_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// The remote values: a flat JSON object of strings, re-read when the file changes.
class ConfigSource {
public:
    // Without a path the values are a fixed empty object and no watcher thread starts; the
    // destructor copes with that through joinable().
    explicit ConfigSource(std::string path) : path_(std::move(path)) {
        if (path_.empty()) {
            set("{}");
            return;
        }
        // Reads the file once before the thread starts, so a good file is being served by the time
        // the constructor returns. After this, check() runs only on the watcher thread, which is
        // why the fields it alone uses need no lock.
        check();
        watcher_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(wakeMutex_);
            // wait_for answers false when 500 ms pass without a stop, which means it is time to
            // look at the file again, and true as soon as stop_ is set, which ends the thread.
            while (!wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stop_; })) {
                // The lock is let go during the file work, so the destructor can set stop_ without
                // waiting for a read to finish.
                lock.unlock();
                check();
                lock.lock();
            }
        });
    }
    ~ConfigSource() {
        {
            // stop_ changes under the mutex so that the watcher cannot test it, miss the change
            // and then sleep through the notification.
            std::lock_guard<std::mutex> lock(wakeMutex_);
            stop_ = true;
        }
        wake_.notify_all();
        // The thread uses this object's members, so it must have ended before they are destroyed.
        if (watcher_.joinable()) watcher_.join();
    }
    // Copies both strings under one lock, so the ETag belongs to the body it is returned with even
    // if the watcher replaces them at that moment. Readers share the lock and do not block each
    // other.
    void Get(std::string& body, std::string& etag) {
        std::shared_lock lock(mutex_);
        body = body_;
        etag = etag_;
    }

private:
    // Swaps in new values only when the file is readable, small enough and a flat object of
    // strings. Otherwise the last good values stay in use, so a half-written file does not take
    // them away.
    void check() {
        std::error_code ec;
        const auto time = std::filesystem::last_write_time(path_, ec);
        // The size is asked for only if the time could be read; otherwise ec keeps the first error
        // for the test below.
        const auto size = ec ? 0 : std::filesystem::file_size(path_, ec);
        if (ec) {
            // Logged once for each time the file goes missing and not on every poll;
            // missingLogged_ is reset when the file can be read again.
            if (!missingLogged_) Log("the config file " + path_ + " cannot be read; serving {}");
            missingLogged_ = true;
            if (body_.empty()) set("{}");
            return;
        }
        missingLogged_ = false;
        // seen_ makes the first look go through whatever the time and size are, since time_ and
        // size_ hold only their initial values then.
        if (seen_ && time == time_ && size == size_) return;
        // The time and size are noted before the content is judged, so a bad file is read and
        // logged once and then left alone until it changes.
        seen_ = true;
        time_ = time;
        size_ = size;
        if (size > kMaxBody) {
            Log("the config file " + path_ + " is over 1 MB; keeping the last values");
            return;
        }
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // With exceptions turned off, broken JSON gives a discarded value, which is not an object
        // and so fails the test below. A throw here on the watcher thread would end the whole
        // process.
        json j = json::parse(ss.str(), nullptr, false);
        bool flat = j.is_object();
        if (flat)
            for (auto& [k, v] : j.items())
                if (!v.is_string()) flat = false;
        // An empty object passes as flat. Numbers, booleans and nested values do not: {"speed": 3}
        // is turned down, {"speed": "3"} is served.
        if (!flat) {
            Log("the config file " + path_ + " is not a JSON object of strings; keeping the last values");
            if (body_.empty()) set("{}");
            return;
        }
        set(j.dump());
        Log("serving the remote values of " + path_ + " (" + std::to_string(j.size()) + " keys)");
    }
    void set(std::string body) {
        std::unique_lock lock(mutex_);
        // The tag is made from the content, and before the body is moved away. The parsed object
        // is written back with sorted keys and no spacing, so a file that only changed its layout
        // or key order keeps its ETag and clients go on getting 304.
        etag_ = "\"" + Sha256Hex(body).substr(0, 32) + "\"";
        body_ = std::move(body);
    }
    std::string path_;
    // Guards body_ and etag_ against the request threads. Only check() and the constructor write
    // them, so check() may read body_ without taking it.
    std::shared_mutex mutex_;
    std::string body_, etag_;
    std::filesystem::file_time_type time_{};
    std::uintmax_t size_ = 0;
    bool seen_ = false, missingLogged_ = false;
    // Guards stop_ only; kept apart from mutex_ so that waiting for the next poll does not involve
    // the readers.
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread watcher_;
};

void Reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Sends {"error": message}. It returns nothing, so a handler can refuse and leave in one
// statement: return Refuse(...).
void Refuse(httplib::Response& res, int status, const std::string& message) {
    Reply(res, status, json{{"error", message}});
}

// Fills the board from the query. No mode means endless, and an endless board has level 0 whatever
// level the query gives. Answers false with the reason in problem when the query makes no sense.
bool ParseBoard(const httplib::Request& req, BoardKey& board, std::string& problem) {
    board.mode = req.has_param("mode") ? req.get_param_value("mode") : "endless";
    if (board.mode != "endless" && board.mode != "level") {
        problem = "mode must be endless or level";
        return false;
    }
    board.level = 0;
    if (board.mode == "level") {
        const std::string l = req.get_param_value("level");
        char* end = nullptr;
        const long v = std::strtol(l.c_str(), &end, 10);
        // strtol stops at the first character that is not a digit, so "12x" leaves end on the x
        // and is refused, as are a missing level (an empty string) and a number too big for long,
        // which comes back as the largest long and is over 9999.
        if (l.empty() || *end || v < 0 || v > 9999) {
            problem = "level mode needs level=N (0 to 9999)";
            return false;
        }
        board.level = static_cast<int>(v);
    }
    return true;
}

// Reads a whole decimal number from lo to hi, used for both query parameters and command line
// options. On failure out keeps its value, so a caller's default survives.
bool ParseCount(const std::string& text, long lo, long hi, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

json EntriesJson(const std::vector<BoardEntry>& entries) {
    json a = json::array();
    for (const BoardEntry& e : entries)
        a.push_back({{"rank", e.rank}, {"player_id", e.playerId}, {"name", e.name}, {"score", e.score}});
    return a;
}

} // namespace

// What the server owns and what its handlers do. The handlers capture a pointer to this object, so
// it must stay at one address. Members are destroyed from the last to the first: http goes before
// the stores and pools its handlers use, and verifiers goes before the verifier it was built from.
struct GameServer::Impl {
    ServerOptions options;
    std::unique_ptr<StorePool> stores;
    std::unique_ptr<RunVerifier> verifier;
    std::unique_ptr<VerifierPool> verifiers;
    std::unique_ptr<ConfigSource> config;
    RateLimiter perToken, perAddress;
    httplib::Server http;
    // Atomic because the request threads all add to it; it starts at 0 with each server object.
    std::atomic<long long> requests{0};
    std::shared_mutex tokensMutex;
    std::unordered_map<std::string, std::int64_t> tokens;               // token hash -> player id
    std::unordered_map<std::string, httplib::Server::Handler> bodiless; // "POST /v1/players" -> handler

    // Registrations are limited by address, where several players may share one, so that bucket
    // has four times the burst of a player's: a rate of 50 with a burst of 200 gives an address 50
    // a second and up to 800 at once. The rate is raised to at least 1.
    explicit Impl(const ServerOptions& o)
        : options(o), perToken(o.rate, o.burst), perAddress(std::max(1.0, o.rate), o.burst * 4) {}

    // The player holding the request's bearer token; sends 401 or 429 and answers 0 otherwise.
    std::int64_t Authorize(const httplib::Request& req, httplib::Response& res) {
        const std::string h = req.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        // Expects exactly "Bearer " and 64 more characters, 71 in all. The size is tested first,
        // so the header is refused here before anything is hashed or looked up.
        if (h.size() != prefix.size() + 64 || h.compare(0, prefix.size(), prefix) != 0) {
            Refuse(res, 401, "a valid token is needed (Authorization: Bearer TOKEN)");
            return 0;
        }
        // Only the hash is used from here on, both as the cache key and for the store, so the
        // token itself is not kept.
        const std::string hash = Sha256Hex(std::string_view(h).substr(prefix.size()));
        std::int64_t id = 0;
        {
            // Known tokens are the common case and need only a shared lock, so requests do not
            // queue up behind each other here.
            std::shared_lock lock(tokensMutex);
            auto it = tokens.find(hash);
            if (it != tokens.end()) id = it->second;
        }
        // An id of 0 means not in the cache. The store is asked with no lock held, and an unknown
        // token is not remembered, so it is looked up again the next time.
        if (!id) {
            auto s = stores->Take();
            const std::optional<Player> p = s->PlayerByToken(hash);
            if (!p) {
                Refuse(res, 401, "the token is not valid");
                return 0;
            }
            id = p->id;
            std::unique_lock lock(tokensMutex);
            // Bounds the memory of the cache. Clearing it costs only a store lookup for each token
            // that comes back.
            if (tokens.size() > 500000) tokens.clear();
            // Two requests with the same new token may both get here; emplace keeps the first
            // entry and ignores the second.
            tokens.emplace(hash, id);
        }
        // The bucket belongs to the player id, so it can be charged only once the token is known.
        // A result other than 0 is the number of seconds to wait.
        if (const int wait = perToken.Take(std::to_string(id))) {
            res.set_header("Retry-After", std::to_string(wait));
            Refuse(res, 429, "too many requests; try again in " + std::to_string(wait) + " s");
            return 0;
        }
        return id;
    }

    // Sets up the HTTP server: limits, threads, error handling, then the routes. Create calls it
    // once before the server listens, so the handlers and the bodiless map do not change while
    // requests run.
    void Routes() {
        http.set_payload_max_length(kMaxBody);
        http.set_tcp_nodelay(true);
        http.set_keep_alive_max_count(100000);
        http.set_keep_alive_timeout(30);
        http.set_read_timeout(10);
        // Without an option the count is two per core but at least 16: 4 cores give 16, 12 cores
        // give 24. The floor also covers hardware_concurrency() answering 0 when the count is
        // unknown.
        const int threads = options.threads > 0
                                ? options.threads
                                : static_cast<int>(std::max(16u, 2 * std::thread::hardware_concurrency()));
        // The library takes ownership of the task queue returned here and deletes it.
        http.new_task_queue = [threads] {
            return new httplib::ThreadPool(static_cast<std::size_t>(threads));
        };
        // Catches what a handler lets escape, such as a connection StorePool::Take could not open.
        // The details go to the log only; the client gets a general message.
        http.set_exception_handler(
            [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
                std::string what = "unknown";
                try {
                    // An exception_ptr cannot be looked into directly, so it is thrown again to
                    // reach its text. Something that is not a std::exception is logged as
                    // "unknown".
                    std::rethrow_exception(ep);
                } catch (const std::exception& e) {
                    what = e.what();
                } catch (...) {
                }
                Log("a request failed: " + what);
                Refuse(res, 503, "the server's store is not available; try again later");
            });
        // Runs before the routes are looked up, so requests to unknown paths are counted and get
        // the CORS headers too.
        http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            const std::string origin = req.get_header_value("Origin");
            // CORS headers go out only if an origin is configured and the browser's Origin matches
            // it or any is allowed. Requests without an Origin, such as those from native clients,
            // pass through unchanged.
            if (!options.allowOrigin.empty() && !origin.empty() &&
                (options.allowOrigin == "*" || origin == options.allowOrigin)) {
                res.set_header("Access-Control-Allow-Origin", options.allowOrigin == "*" ? "*" : origin);
                // The answer depends on the Origin header, so a cache must not reuse it for a page
                // from another origin.
                res.set_header("Vary", "Origin");
                // Without this a browser hides these two headers from the page's script, which
                // needs them to ask for config changes and to know how long to wait.
                res.set_header("Access-Control-Expose-Headers", "ETag, Retry-After");
                // The browser's preflight is answered here, since no route handles OPTIONS.
                // Authorization must be on the list of allowed headers, or the browser would not
                // send the token.
                if (req.method == "OPTIONS") {
                    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS");
                    res.set_header("Access-Control-Allow-Headers",
                                   "Authorization, Content-Type, If-None-Match");
                    res.set_header("Access-Control-Max-Age", "600");
                    res.status = 204;
                    return httplib::Server::HandlerResponse::Handled;
                }
            }
            // A POST or PUT without a body has no Content-Length; the HTTP library would refuse it
            // before our handlers, so such requests are answered here (a registration needs no body).
            if ((req.method == "POST" || req.method == "PUT") && !req.has_header("Content-Length") &&
                req.get_header_value("Transfer-Encoding").find("chunked") == std::string::npos) {
                // The key is method and path, such as "POST /v1/players". A path that is not in
                // the map goes on to the library's own handling.
                auto it = bodiless.find(req.method + " " + req.path);
                if (it == bodiless.end()) return httplib::Server::HandlerResponse::Unhandled;
                // The handler sees an empty req.body here. A registration accepts that; the other
                // handlers answer with their own 400.
                it->second(req, res);
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });

        // Reads the schema version from the store, so the check fails with a 503 when the store
        // cannot be opened.
        http.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
            auto s = stores->Take();
            Reply(res, 200, json{{"ok", true}, {"schema", s->SchemaVersion()}});
        });

        // Registers a handler twice, with the library and in bodiless for requests without a body.
        // The copy into the map must come first because the second line moves the handler away. A
        // POST route added with http.Post directly would miss the second part.
        auto post = [this](const char* path, httplib::Server::Handler h) {
            bodiless[std::string("POST ") + path] = h;
            http.Post(path, std::move(h));
        };
        auto put = [this](const char* path, httplib::Server::Handler h) {
            bodiless[std::string("PUT ") + path] = h;
            http.Put(path, std::move(h));
        };
        // Needs no token, as this is where a player gets one; the limit is by address instead.
        post("/v1/players", [this](const httplib::Request& req, httplib::Response& res) {
            if (const int wait = perAddress.Take("register " + req.remote_addr)) {
                res.set_header("Retry-After", std::to_string(wait));
                Refuse(res, 429, "too many new players from this address");
                return;
            }
            std::string name = "Driver";
            if (!req.body.empty()) {
                json j = json::parse(req.body, nullptr, false);
                // Broken JSON gives a discarded value, which is not an object either, so this one
                // test covers both.
                if (!j.is_object()) return Refuse(res, 400, "the body is not a JSON object");
                if (j.contains("name")) {
                    if (!j["name"].is_string() || !ValidName(j["name"].get<std::string>()))
                        return Refuse(res, 400, "a name is 1 to 16 letters, digits, spaces, '-' or '_'");
                    name = j["name"].get<std::string>();
                }
            }
            // The store gets only the hash, so the reply below is the one place the token is given
            // out; the client has to keep it.
            const std::string token = RandomToken();
            auto s = stores->Take();
            const std::int64_t id = s->CreatePlayer(Sha256Hex(token), name);
            Reply(res, 201, json{{"player_id", id}, {"token", token}, {"name", name}});
        });

        put("/v1/players/me", [this](const httplib::Request& req, httplib::Response& res) {
            const std::int64_t id = Authorize(req, res);
            // Authorize has already sent the 401 or 429 when it answers 0, so the handler must
            // leave without replying again. The other handlers that need a player do the same.
            if (!id) return;
            json j = json::parse(req.body, nullptr, false);
            if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
                return Refuse(res, 400, "the body must be {\"name\": \"...\"}");
            const std::string name = j["name"].get<std::string>();
            if (!ValidName(name))
                return Refuse(res, 400, "a name is 1 to 16 letters, digits, spaces, '-' or '_'");
            // The connection is taken only after the input has passed, so a bad request does not
            // occupy one.
            auto s = stores->Take();
            s->SetName(id, name);
            Reply(res, 200, json{{"player_id", id}, {"name", name}});
        });

        post("/v1/runs", [this](const httplib::Request& req, httplib::Response& res) { PostRun(req, res); });

        http.Get("/v1/leaderboard", [this](const httplib::Request& req, httplib::Response& res) {
            BoardKey board;
            std::string problem;
            if (!ParseBoard(req, board, problem)) return Refuse(res, 400, problem);
            // Without parameters the reply is the top 50. With around alone, top is 0 and only the
            // rows near the player are sent; with both, the two parts are joined below.
            long top = req.has_param("around") ? 0 : 50, around = 0;
            if (req.has_param("top") && !ParseCount(req.get_param_value("top"), 1, 100, top))
                return Refuse(res, 400, "top must be 1 to 100");
            if (req.has_param("around") && !ParseCount(req.get_param_value("around"), 1, 1L << 62, around))
                return Refuse(res, 400, "around must be a player id");
            auto s = stores->Take();
            std::vector<BoardEntry> entries;
            if (top > 0) entries = s->Top(board, static_cast<int>(top));
            json out;
            if (around > 0) {
                std::vector<BoardEntry> near = s->Around(board, around, 5);
                for (BoardEntry& e : near)
                    if (e.rank > static_cast<std::int64_t>(entries.size())) entries.push_back(std::move(e));
                // Stays 0 when the player is not among the rows, which tells the client there is
                // no rank on this board.
                std::int64_t rank = 0;
                for (const BoardEntry& e : entries)
                    if (e.playerId == around) rank = e.rank;
                out["rank"] = rank;
            }
            out["entries"] = EntriesJson(entries);
            Reply(res, 200, out);
        });

        http.Get("/v1/config", [this](const httplib::Request& req, httplib::Response& res) {
            std::string body, etag;
            config->Get(body, etag);
            // Set before the comparison, so a 304 carries the ETag as well.
            res.set_header("ETag", etag);
            // no-cache lets a client keep the values but makes it ask again before using them,
            // which is when If-None-Match saves sending the body.
            res.set_header("Cache-Control", "no-cache");
            if (req.get_header_value("If-None-Match") == etag) {
                res.status = 304;
                return;
            }
            res.status = 200;
            res.set_content(body, "application/json");
        });

        post("/v1/events", [this](const httplib::Request& req, httplib::Response& res) {
            const std::int64_t id = Authorize(req, res);
            if (!id) return;
            json j = json::parse(req.body, nullptr, false);
            if (j.is_discarded()) return Refuse(res, 400, "the body is not JSON");
            if (!j.is_object() || !j.contains("events") || !j["events"].is_array())
                return Refuse(res, 400, "the body must be {\"events\": [...]}");
            const json& list = j["events"];
            if (list.size() > kMaxEventsPerBatch)
                return Refuse(res, 413, "at most " + std::to_string(kMaxEventsPerBatch) + " events a batch");
            std::vector<Event> events;
            events.reserve(list.size());
            // One bad event refuses the whole batch. Nothing has been stored at that point,
            // because AddEvents is called only after the loop has passed them all.
            for (const json& e : list) {
                if (!e.is_object() || !e.contains("id") || !e["id"].is_string() ||
                    !ValidUuid(e["id"].get_ref<const std::string&>()))
                    return Refuse(res, 400, "every event needs an \"id\" that is a UUID");
                // The id is handed over on its own next to the full event text, so that the store
                // can tell a resent event from a new one.
                events.push_back({e["id"].get<std::string>(), e.dump()});
            }
            auto s = stores->Take();
            const EventsOutcome o = s->AddEvents(id, events);
            Reply(res, 200, json{{"stored", o.stored}, {"duplicates", o.duplicates}});
        });

        // Builds the handler for both message kinds, which differ only in the required field
        // ("report" or "text") and the store call. The flag is captured by value because the
        // handler lives on after this function has returned.
        auto inbox = [this](bool crash) {
            return [this, crash](const httplib::Request& req, httplib::Response& res) {
                const std::int64_t id = Authorize(req, res);
                if (!id) return;
                json j = json::parse(req.body, nullptr, false);
                if (j.is_discarded()) return Refuse(res, 400, "the body is not JSON");
                if (!j.is_object()) return Refuse(res, 400, "the body must be a JSON object");
                const char* field = crash ? "report" : "text";
                if (!j.contains(field) || !j[field].is_string() ||
                    j[field].get_ref<const std::string&>().empty())
                    return Refuse(res, 400, std::string("the body needs a non-empty \"") + field + "\"");
                // The id is optional and stays empty when the client sent none.
                std::string clientId;
                if (j.contains("id")) {
                    if (!j["id"].is_string() || !ValidUuid(j["id"].get_ref<const std::string&>()))
                        return Refuse(res, 400, "\"id\" must be a UUID");
                    clientId = j["id"].get<std::string>();
                }
                auto s = stores->Take();
                // The whole JSON body is stored, not just the required field, so extra fields a
                // client sends are kept.
                const bool stored =
                    crash ? s->AddCrash(id, clientId, j.dump()) : s->AddFeedback(id, clientId, j.dump());
                // A resent one (its id stored before) is acknowledged as well: the client may let it go.
                Reply(res, stored ? 201 : 200, json{{"stored", stored}});
            };
        };
        post("/v1/crashes", inbox(true));
        post("/v1/feedback", inbox(false));

        http.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
            Counters c;
            {
                // The inner block gives the connection back before the text is put together.
                auto s = stores->Take();
                c = s->ReadCounters();
            }
            std::string out;
            // Appends one metric in the Prometheus text format: a HELP line, a TYPE line and the
            // value, each ending in a newline as the format requires.
            auto metric = [&](const char* name, const char* help, const char* type, long long v) {
                out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" +
                       name + " " + std::to_string(v) + "\n";
            };
            metric("tetherdrift_events_stored_total", "Analytics events stored (each id once).", "counter",
                   c.eventsStored);
            metric("tetherdrift_runs_verified_total", "Runs whose re-simulation matched their claimed score.",
                   "counter", c.runsVerified);
            metric("tetherdrift_runs_rejected_total", "Runs whose re-simulation did not match their claim.",
                   "counter", c.runsRejected);
            metric("tetherdrift_players_total", "Players registered.", "counter", c.players);
            metric("tetherdrift_crash_reports_total", "Crash reports stored.", "counter", c.crashes);
            metric("tetherdrift_feedback_total", "Feedback messages stored.", "counter", c.feedback);
            metric("tetherdrift_http_requests_total", "HTTP requests this server process has answered.",
                   "counter", requests.load());
            metric("tetherdrift_verifier_workers", "Runs this server verifies at once.", "gauge",
                   verifiers->Workers());
            res.set_content(out, "text/plain; version=0.0.4");
        });
    }

    // Takes a run from upload to leaderboard, with the cheap checks first and the costly
    // re-simulation last. The SHA-256 of the body identifies the replay, so the same bytes count
    // once.
    void PostRun(const httplib::Request& req, httplib::Response& res) {
        const std::int64_t id = Authorize(req, res);
        if (!id) return;
        if (req.body.size() > kMaxReplay) return Refuse(res, 413, "a replay is at most 256 KB");
        if (req.body.empty()) return Refuse(res, 400, "the body must be a replay file");
        const std::string hash = Sha256Hex(req.body);
        {
            // The block gives the connection back before the wait for the verifier, which may be
            // long. This early test only saves a needless simulation: two equal uploads may both
            // pass it, so the results of AddRejectedRun and AddRun are checked again below.
            auto s = stores->Take();
            if (s->ReplaySeen(hash)) return Refuse(res, 409, "this replay has been submitted before");
        }
        // A promise cannot be copied, so the callback holds a shared pointer to it, which also
        // keeps it alive for as long as the callback exists.
        auto promise = std::make_shared<std::promise<RunCheck>>();
        std::future<RunCheck> answer = promise->get_future();
        // A false result means the run was not taken on, so the handler must not wait for an
        // answer; the client is told to come back in 5 seconds.
        if (!verifiers->Submit(req.body, [promise](RunCheck c) { promise->set_value(std::move(c)); })) {
            res.set_header("Retry-After", "5");
            return Refuse(res, 503, "every verifier is busy; try again later");
        }
        // Holds this HTTP thread until the verifier has answered. Should the callback be destroyed
        // without being called, get() throws and the request ends as a 503.
        const RunCheck check = answer.get();
        switch (check.status) {
        // The check itself broke down, which says nothing about the run. Nothing is stored, so the
        // client can send the same replay again later.
        case RunCheck::Status::Failed:
            Log("a verification failed: " + check.reason);
            res.set_header("Retry-After", "30");
            return Refuse(res, 503, "the run could not be verified now: " + check.reason);
        case RunCheck::Status::Unreadable:
            return Reply(res, 400, json{{"accepted", false}, {"reason", check.reason}});
        // The re-simulation gave another score than the one claimed. The rejection is stored with
        // the hash; a false result means an equal upload got there first.
        case RunCheck::Status::Mismatch: {
            auto s = stores->Take();
            if (!s->AddRejectedRun(id, hash, check.reason))
                return Refuse(res, 409, "this replay has been submitted before");
            return Reply(res, 422,
                         json{{"accepted", false},
                              {"reason", check.reason},
                              {"score", check.score},
                              {"claimed_score", check.claimedScore}});
        }
        case RunCheck::Status::Valid:
            break;
        }
        // A replay that names its player is accepted only from that player. Nothing is stored on a
        // refusal, so the player who recorded it can still submit it.
        if (!check.player.empty() && check.player != std::to_string(id))
            return Refuse(res, 403, "this replay was recorded by another player");
        AcceptedRun run;
        run.playerId = id;
        // The board comes from the replay as checked, not from the request. Endless runs get level
        // 0, the same key ParseBoard builds, so a leaderboard query finds them.
        run.board.mode = check.mode == "level" ? "level" : "endless";
        run.board.level = run.board.mode == "level" ? check.level : 0;
        // This is the score the check reported, not the claimed one.
        run.score = check.score;
        run.replayHash = hash;
        run.replay = req.body;
        run.frames = check.frames;
        auto s = stores->Take();
        const RunOutcome o = s->AddRun(run);
        if (o.duplicate) return Refuse(res, 409, "this replay has been submitted before");
        Reply(res, 200,
              json{{"accepted", true},
                   {"score", run.score},
                   {"rank", o.rank},
                   {"best", o.best},
                   {"mode", run.board.mode},
                   {"level", run.board.level}});
    }
};

GameServer::GameServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GameServer::~GameServer() {
    Stop();
}

// Builds a server that is ready for Bind, or answers null with the reason in error. A verifier
// passed in replaces the external program, and options.verifier is then not looked at.
std::unique_ptr<GameServer> GameServer::Create(const ServerOptions& options, std::string& error,
                                               std::unique_ptr<RunVerifier> verifier) {
    auto impl = std::make_unique<Impl>(options);
    std::unique_ptr<Store> first = OpenStore(options.db, error);
    if (!first) return nullptr;
    impl->stores = std::make_unique<StorePool>(options.db, std::move(first));
    if (!verifier) {
        // Checked at startup, so a wrong path stops the server at once instead of failing each
        // submitted run.
        if (options.verifier.empty() || access(options.verifier.c_str(), X_OK) != 0) {
            error = "no game program to verify runs with at \"" + options.verifier + "\" (--verifier PATH)";
            return nullptr;
        }
        verifier = std::make_unique<ProcessRunVerifier>(options.verifier);
    }
    impl->verifier = std::move(verifier);
    const int workers = options.verifyWorkers > 0
                            ? options.verifyWorkers
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // The last argument is 16 per worker, so 8 workers give 128. The verifier sits on the heap and
    // keeps its address when impl is moved below.
    impl->verifiers =
        std::make_unique<VerifierPool>(*impl->verifier, workers, static_cast<std::size_t>(workers) * 16);
    impl->config = std::make_unique<ConfigSource>(options.configPath);
    impl->Routes();
    return std::unique_ptr<GameServer>(new GameServer(std::move(impl)));
}

// Returns the port in use, or -1 with error set. Port 0 lets the system choose, so the caller must
// use the returned number and not the one in the options.
int GameServer::Bind(std::string& error) {
    const int port =
        impl_->options.port == 0
            ? impl_->http.bind_to_any_port(impl_->options.host)
            : (impl_->http.bind_to_port(impl_->options.host, impl_->options.port) ? impl_->options.port : -1);
    if (port < 0)
        error = "cannot listen on " + impl_->options.host + ":" + std::to_string(impl_->options.port);
    return port;
}

// Blocks the calling thread until Stop is called, from another thread for example. Bind must have
// succeeded first.
void GameServer::Serve() {
    impl_->http.listen_after_bind();
}

// Makes Serve return. The destructor calls it too, so calling it more than once has to stay
// possible.
void GameServer::Stop() {
    if (impl_) impl_->http.stop();
}

// The defaults are written out by hand, so a default changed in ServerOptions, Routes or the
// option parser has to be changed here too.
const char* ServerUsage() {
    return "usage: tetherdrift-server [options]\n"
           "  --listen HOST:PORT     where to listen (default 127.0.0.1:8787; port 0: any free port)\n"
           "  --db URL               sqlite:PATH (default sqlite:tetherdrift-server.sqlite3) or "
           "postgres://...\n"
           "  --config FILE.json     the remote values GET /v1/config serves (re-read when it changes)\n"
           "  --allow-origin ORIGIN  the browser build's origin allowed by CORS (* for any)\n"
           "  --verifier PROGRAM     the game program that re-simulates runs (default: tetherdrift beside "
           "this one)\n"
           "  --verify-workers N     runs verified at once (default: one per core)\n"
           "  --threads N            HTTP worker threads (default: two per core, at least 16)\n"
           "  --rate-limit N         requests a second per player (default 50; bursts of 4x)\n"
           "  --seed-board N         for benchmarks: add N made-up players to the endless board and exit\n"
           "  --help                 this text\n";
}

// Reads the options from left to right, a later one replacing an earlier one. On false, error says
// why and o may already hold the options read before the bad one.
bool ParseServerOptions(int argc, char** argv, ServerOptions& o, std::string& error, bool& help) {
    help = false;
    o.db = "sqlite:tetherdrift-server.sqlite3";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. A missing or empty value is an error.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
                error = "option " + a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so a bad option behind it still makes the call fail.
            help = true;
        } else if (a == "--listen") {
            if (!value(v)) return false;
            const auto colon = v.rfind(':');
            if (colon == std::string::npos || colon == 0 || !ParseCount(v.substr(colon + 1), 0, 65535, n)) {
                error = "--listen needs HOST:PORT, got \"" + v + "\"";
                return false;
            }
            o.host = v.substr(0, colon);
            o.port = static_cast<int>(n);
        } else if (a == "--db") {
            if (!value(v)) return false;
            if (!IsStoreUrl(v)) {
                error = "--db needs sqlite:PATH or postgres://..., got \"" + v + "\"";
                return false;
            }
            o.db = v;
        } else if (a == "--config") {
            if (!value(o.configPath)) return false;
        } else if (a == "--allow-origin") {
            if (!value(o.allowOrigin)) return false;
        } else if (a == "--verifier") {
            if (!value(o.verifier)) return false;
        } else if (a == "--seed-board") {
            if (!value(v)) return false;
            if (!ParseCount(v, 1, 100000000, n)) {
                error = "--seed-board needs a number of players from 1, got \"" + v + "\"";
                return false;
            }
            o.seedBoard = n;
        } else if (a == "--verify-workers" || a == "--threads" || a == "--rate-limit") {
            if (!value(v)) return false;
            if (!ParseCount(v, 1, 100000, n)) {
                error = a + " needs a whole number from 1, got \"" + v + "\"";
                return false;
            }
            if (a == "--verify-workers") o.verifyWorkers = static_cast<int>(n);
            if (a == "--threads") o.threads = static_cast<int>(n);
            if (a == "--rate-limit") {
                o.rate = static_cast<double>(n);
                // The burst follows the rate, so it must be set with it: --rate-limit 20 allows 20
                // requests a second and up to 80 at once.
                o.burst = 4.0 * static_cast<double>(n);
            }
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    return true;
}

} // namespace tdserver
