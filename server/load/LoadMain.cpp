// tetherdrift-load: simulated players against a game server. Each client registers, then in
// a loop sends event batches, reads the board around itself and the top, and now and then
// submits a real replay (files given with --replays, or none). Bounded in time; prints and
// writes one report.
#include "server/Protocol.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

using json = nlohmann::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Filled in by main, which range-checks the values given on the command line. An empty replays
// together with a record above 0 makes main record runs and then point replays at them.
struct Options {
    std::string server;
    int clients = 8;
    double seconds = 10;
    std::string report;
    std::string replays;       // a folder of replay files to submit
    int batch = 50;            // events a batch
    double rate = 0;           // requests a second in all (0: as fast as the server answers)
    std::string mix = "mixed"; // mixed | events | board
    int record = 12;           // without --replays: runs recorded with the game first
};

const char* Usage() {
    return "usage: tetherdrift-load --server URL [options]\n"
           "  --server URL        the game server (http://HOST:PORT)\n"
           "  --clients N         simulated players at once (default 8)\n"
           "  --seconds S         how long to run (default 10)\n"
           "  --report FILE.json  write the figures here too\n"
           "  --replays DIR       replay files (*.tdr) the players submit as their runs (default: the\n"
           "                      game beside this tool records --record N runs first)\n"
           "  --record N          runs to record when no --replays is given (default 12; 0: submit none)\n"
           "  --batch N           events a batch (default 50, at most 500)\n"
           "  --rate R            requests a second in all, spread over the clients (default: unpaced)\n"
           "  --mix KIND          mixed (default), events (event batches only) or board (leaderboard "
           "reads)\n";
}

// The whole string must be a number in lo to hi: "10x" fails because *end is 'x'. Empty input
// needs its own test, since strtod leaves end at the terminator there. The negated range test also
// refuses NaN, and out is untouched on failure.
bool ParseNumber(const std::string& s, double lo, double hi, double& out) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

// The sums over all clients. Each client thread adds its own figures once, under the mutex, when
// its loop ends; main reads them without the lock after joining the threads.
struct Totals {
    std::mutex mutex;
    long long requests = 0, errors = 0, ackedEvents = 0, runsSubmitted = 0, runsAccepted = 0, limited = 0;
    std::vector<double> latenciesMs;
    std::vector<std::string> firstErrors;
};

// One simulated player, used by a single thread. It keeps its own counts and latencies so that the
// request loop takes no lock shared with other clients.
struct Client {
    Totals& totals;
    httplib::Client http;
    std::string token;
    long long playerId = 0;
    std::mt19937_64 rng;
    long long requests = 0, errors = 0, acked = 0, submitted = 0, accepted = 0, limited = 0;
    std::vector<double> latencies;
    std::vector<std::string> errorTexts;

    Client(Totals& t, const std::string& url, unsigned seed) : totals(t), http(url), rng(seed) {
        // The connection is reused between requests, so most of the measured time is not spent on
        // connecting.
        http.set_keep_alive(true);
        http.set_tcp_nodelay(true);
        // The timeouts are in seconds. They also bound how far a request begun just before the end
        // can run past it.
        http.set_connection_timeout(2);
        http.set_read_timeout(10);
        http.set_write_timeout(10);
    }

    httplib::Headers Auth() const { return {{"Authorization", "Bearer " + token}}; }

    // One request, timed; the response or null.
    template <class F> httplib::Result Timed(F&& f) {
        const auto t0 = Clock::now();
        httplib::Result r = f();
        // Recorded before the result is looked at, so timeouts, refusals and rate-limited answers
        // are part of the percentiles too.
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        ++requests;
        if (!r) {
            ++errors;
            Note("no answer: " + httplib::to_string(r.error()));
        } else if (r->status == 429) {
            // Being rate limited is counted apart from errors and leaves no note.
            ++limited;
        } else if (r->status >= 400) {
            ++errors;
            Note("HTTP " + std::to_string(r->status) + ": " + r->body.substr(0, 120));
        }
        return r;
    }
    void Note(const std::string& e) {
        // Three texts a client are enough for the report, which takes five in all; this keeps a
        // failing run from piling up strings.
        if (errorTexts.size() < 3) errorTexts.push_back(e);
    }

    bool Register() {
        httplib::Result r = Timed([&] { return http.Post("/v1/players", "", "application/json"); });
        if (!r || r->status != 201) return false;
        // With exceptions off, a body that is not JSON parses to a discarded value, which
        // is_object() turns away.
        json j = json::parse(r->body, nullptr, false);
        if (!j.is_object()) return false;
        // A missing token reads as "", which the return below reports as a failed registration, so
        // the caller tries again.
        token = j.value("token", "");
        playerId = j.value("player_id", 0LL);
        return !token.empty();
    }

    // Sends n events in one request. Each gets a fresh id, so one batch does not repeat the events
    // of another.
    void Events(int n) {
        json batch = {{"events", json::array()}};
        for (int i = 0; i < n; ++i)
            batch["events"].push_back({{"id", tdserver::TimeOrderedUuid()},
                                       {"kind", "design"},
                                       {"id_text", "load_test"},
                                       {"value", static_cast<double>(rng() % 1000)}});
        const std::string body = batch.dump();
        httplib::Result r = Timed([&] { return http.Post("/v1/events", Auth(), body, "application/json"); });
        if (r && r->status == 200) {
            json j = json::parse(r->body, nullptr, false);
            // Duplicates count as acknowledged as well: the server already holds them. An answer
            // other than 200 adds nothing.
            if (j.is_object()) acked += j.value("stored", 0) + j.value("duplicates", 0);
        }
    }

    // Top 50, or the board around a player: this one, or (a board read as by many players) any
    // player registered before it, most of whom have a score.
    void Board(bool around, bool anyone = false) {
        // Ids are taken to run from 1 up to this client's own: with playerId 40, the remainder is
        // 0 to 39 and who is 1 to 40.
        const long long who =
            anyone ? static_cast<long long>(rng() % static_cast<unsigned long long>(playerId)) + 1 : playerId;
        const std::string path = around ? "/v1/leaderboard?mode=endless&around=" + std::to_string(who)
                                        : std::string("/v1/leaderboard?mode=endless&top=50");
        Timed([&] { return http.Get(path.c_str()); });
    }

    // Sends one replay file as this player's run. Timed counts a 409 as an error like other
    // statuses from 400 up, so that count is taken back here.
    void Submit(const std::string& replay) {
        ++submitted;
        httplib::Result r =
            Timed([&] { return http.Post("/v1/runs", Auth(), replay, "application/octet-stream"); });
        // A replay another client already sent is a 409: the server is right, it is no error.
        if (r && r->status == 409) --errors;
        if (r && r->status == 200) ++accepted;
    }
};

} // namespace

// Works in stages: read the options, record or find replays, load them into memory, run one thread
// per client until the deadline, then merge and report the figures.
int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. An option that comes last has no value and exits with 2.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tetherdrift-load: option %s needs a value\n%s", a.c_str(), Usage());
                std::exit(2);
            }
            v = argv[++i];
        };
        std::string v;
        double d = 0;
        // Does not return, which lets number() go on to use d without another check. It prints v,
        // the text number() has just read.
        auto bad = [&](const char* what) {
            std::fprintf(stderr, "tetherdrift-load: %s needs %s, got \"%s\"\n%s", a.c_str(), what, v.c_str(),
                         Usage());
            std::exit(2);
        };
        // The option's value as a number from lo to hi.
        auto number = [&](double lo, double hi, const char* what) {
            value(v);
            if (!ParseNumber(v, lo, hi, d)) bad(what);
            return d;
        };
        if (a == "--help" || a == "-h") {
            std::fputs(Usage(), stdout);
            return 0;
        } else if (a == "--server") {
            value(o.server);
        } else if (a == "--report") {
            value(o.report);
        } else if (a == "--replays") {
            value(o.replays);
        } else if (a == "--mix") {
            value(o.mix);
            if (o.mix != "mixed" && o.mix != "events" && o.mix != "board" && o.mix != "runs")
                bad("mixed, events, board or runs");
        } else if (a == "--clients") {
            // The range is checked before the cast, which drops any fraction: 2.7 clients become
            // 2.
            o.clients = static_cast<int>(number(1, 4096, "1 to 4096 clients"));
        } else if (a == "--seconds") {
            o.seconds = number(0.1, 3600, "0.1 to 3600 seconds");
        } else if (a == "--record") {
            o.record = static_cast<int>(number(0, 256, "0 to 256 runs"));
        } else if (a == "--batch") {
            o.batch = static_cast<int>(number(1, 500, "1 to 500 events"));
        } else if (a == "--rate") {
            o.rate = number(1, 1e6, "a rate from 1 request a second");
        } else {
            std::fprintf(stderr, "tetherdrift-load: unknown option \"%s\"\n%s", a.c_str(), Usage());
            return 2;
        }
    }
    if (o.server.empty()) {
        std::fprintf(stderr, "tetherdrift-load: --server URL is needed\n%s", Usage());
        return 2;
    }
    std::vector<std::string> replays;
    std::string recorded;
    if (o.replays.empty() && o.record > 0) {
        // Real runs to submit: the game beside this tool plays them headless, each its own seed, offline.
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        const fs::path game = (ec ? fs::path(argv[0]) : self).parent_path() / "tetherdrift";
        std::string tmpl = (fs::temp_directory_path() / "tetherdrift-load.XXXXXX").string();
        // The game is looked for first, so no folder is made when there is nothing to run. mkdtemp
        // replaces the X's in tmpl in place, which is why the name is copied only afterwards.
        if (fs::exists(game) && mkdtemp(tmpl.data())) {
            recorded = tmpl;
            // std::system blocks until its command ends, so each recording gets a thread and they
            // all play at once.
            std::vector<std::thread> players;
            for (int k = 0; k < o.record; ++k)
                players.emplace_back([&, k] {
                    // A folder per run keeps the data and recordings of the parallel games apart.
                    const std::string dir = recorded + "/p" + std::to_string(k);
                    const std::string cmd = "'" + game.string() +
                                            "' --headless --autopilot --autopilot-noise 120 --seed " +
                                            std::to_string(1000 + k) + " --seconds 40 --data-dir '" + dir +
                                            "/data' --record-dir '" + dir + "/runs' >/dev/null 2>&1";
                    // The exit status is not needed: a game that failed to record simply leaves no
                    // file for the loader to find.
                    [[maybe_unused]] const int rc = std::system(cmd.c_str());
                });
            // All games must have ended before the folder is read, or half-written replays could
            // be loaded.
            for (std::thread& t : players)
                t.join();
            o.replays = recorded;
        } else {
            std::fprintf(stderr, "tetherdrift-load: no game at %s to record runs with; submitting none\n",
                         game.c_str());
        }
    }
    if (!o.replays.empty()) {
        // A folder that cannot be opened gives an empty loop and sets ec, which is tested after
        // the loop.
        std::error_code ec;
        // A folder of replays; what the game recorded here lies in one runs/ folder per player.
        for (const auto& e : fs::recursive_directory_iterator(o.replays, ec)) {
            if (!e.is_regular_file() || e.path().extension() != ".tdr") continue;
            // For runs recorded here, p0/runs/a.tdr is taken and p0/data/a.tdr is not. A folder
            // given by the user is taken at any depth.
            if (!recorded.empty() && e.path().parent_path().filename() != "runs") continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            // Whole files are held in memory, so submitting reads no disk while being timed and
            // the recorded folder can be deleted before the load begins.
            replays.push_back(ss.str());
        }
        if (ec) {
            std::fprintf(stderr, "tetherdrift-load: cannot read %s: %s\n", o.replays.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }

    // recorded is set only for the temporary folder made above, so a folder given with --replays
    // is never deleted.
    if (!recorded.empty()) {
        std::error_code ec;
        fs::remove_all(recorded, ec);
    }
    Totals totals;
    // Shared by all clients: each increment hands out a different index, so two clients do not
    // pick the same one.
    std::atomic<std::size_t> nextReplay{0};
    // Taken after recording and loading, so that preparation does not count in the rates.
    const auto start = Clock::now();
    const auto until =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    std::vector<std::thread> threads;
    for (int c = 0; c < o.clients; ++c) {
        threads.emplace_back([&, c] {
            // Distinct seeds give each client its own random sequence: client 0 gets 1, client 1
            // gets 7920, client 2 gets 15839.
            Client cl(totals, o.server, static_cast<unsigned>(c * 7919 + 1));
            // Each client's share of the rate, sent at even intervals.
            const double interval = o.rate > 0 ? o.clients / o.rate : 0;
            // The time of the next request. With 8 clients at 100 requests a second the interval
            // is 0.08 s, so each sends 12.5 a second.
            auto next = Clock::now();
            bool registered = false;
            for (long long step = 0; Clock::now() < until; ++step) {
                if (interval > 0) {
                    std::this_thread::sleep_until(next);
                    // Advances from the planned time, not from now, so the average rate holds
                    // after a slow answer. At 0.08 s, an answer that took 0.2 s leaves two slots
                    // overdue, and those requests go out without waiting.
                    next +=
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
                    // The sleep may have crossed the deadline that the loop condition tested
                    // before it.
                    if (Clock::now() >= until) break;
                }
                // Nothing else is sent until registration succeeds, since the other requests use
                // the token or the player id. Attempts use up steps too, so the work below starts
                // at step 1 or later.
                if (!registered) {
                    registered = cl.Register();
                    if (!registered) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    continue;
                }
                if (o.mix == "events") {
                    cl.Events(o.batch);
                } else if (o.mix == "runs") {
                    const std::size_t k = nextReplay++;
                    // A client leaves before the deadline once the replays run out; with none
                    // loaded, it leaves right after registering.
                    if (k >= replays.size()) break; // each replay once
                    cl.Submit(replays[k]);
                } else if (o.mix == "board") {
                    cl.Board(step % 2 == 0, true);
                } else {
                    // A cycle of eight steps: four event batches (0, 2, 4, 6), two reads around
                    // the player (1, 5), one read of the top (7) and a replay at 3. Without
                    // replays, or after four submissions, step 3 reads the top instead. The index
                    // wraps, so with 12 replays the 13th submission sends the first one again.
                    const int k = static_cast<int>(step % 8);
                    if (k == 3 && !replays.empty() && cl.submitted < 4)
                        cl.Submit(replays[nextReplay++ % replays.size()]);
                    else if (k % 2 == 0)
                        cl.Events(o.batch);
                    else
                        cl.Board(k == 1 || k == 5);
                }
            }
            // Reached on every way out of the loop, so clients that stopped early are counted too.
            std::lock_guard<std::mutex> lock(totals.mutex);
            totals.requests += cl.requests;
            totals.errors += cl.errors;
            totals.ackedEvents += cl.acked;
            totals.runsSubmitted += cl.submitted;
            totals.runsAccepted += cl.accepted;
            totals.limited += cl.limited;
            totals.latenciesMs.insert(totals.latenciesMs.end(), cl.latencies.begin(), cl.latencies.end());
            for (auto& e : cl.errorTexts)
                if (totals.firstErrors.size() < 5) totals.firstErrors.push_back(e);
        });
    }
    for (std::thread& t : threads)
        t.join();
    // The time actually taken, including requests still running at the deadline, so the rates
    // below divide by this and not by --seconds.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // pct picks by position, so the latencies must be in order first.
    std::sort(totals.latenciesMs.begin(), totals.latenciesMs.end());
    auto pct = [&](double p) {
        if (totals.latenciesMs.empty()) return 0.0;
        // Rounds down to a measured value: with 200 latencies, 0.99 * 199 = 197.01 gives index
        // 197. The empty case is handled above because size() - 1 would wrap around.
        const auto i = static_cast<std::size_t>(p * static_cast<double>(totals.latenciesMs.size() - 1));
        return totals.latenciesMs[i];
    };
    json r = {{"server", o.server},
              {"clients", o.clients},
              {"seconds", elapsed},
              {"requests", totals.requests},
              {"errors", totals.errors},
              {"rate_limited", totals.limited},
              {"acked_events", totals.ackedEvents},
              {"runs_submitted", totals.runsSubmitted},
              {"runs_accepted", totals.runsAccepted},
              {"requests_per_s", elapsed > 0 ? static_cast<double>(totals.requests) / elapsed : 0.0},
              {"events_per_s", elapsed > 0 ? static_cast<double>(totals.ackedEvents) / elapsed : 0.0},
              {"runs_per_s", elapsed > 0 ? static_cast<double>(totals.runsAccepted) / elapsed : 0.0},
              {"p50_ms", pct(0.50)},
              {"p99_ms", pct(0.99)},
              {"first_errors", totals.firstErrors}};
    const std::string text = r.dump(2);
    std::printf("%s\n", text.c_str());
    // The figures are already on stdout by now, so they are not lost when the file cannot be
    // written.
    if (!o.report.empty()) {
        std::ofstream out(o.report);
        out << text << "\n";
        // A failed open leaves the stream in a failed state, so this one test after the write
        // notices that as well.
        if (!out) {
            std::fprintf(stderr, "tetherdrift-load: cannot write %s\n", o.report.c_str());
            return 1;
        }
    }
    return 0;
}
