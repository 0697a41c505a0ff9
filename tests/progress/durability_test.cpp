// A writer killed at random moments loses no write it has acknowledged: a child
// process earns and spends coins and raises its best score through the store,
// reporting each acknowledged state on a pipe, and is killed with SIGKILL; the
// parent then reopens the file and compares.
#include "ProgressFixture.h"
#include "engine/prefs/PrefsStore.h"
#include "progress/VexUserDataManager.h"
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using progress_test::Launch;

namespace {

constexpr int kTrials = 100;
constexpr int kMinKillMs = 1;
constexpr int kMaxKillMs = 40;

struct State {
    int currency = 0;
    float best = 0;
    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& os, const State& s) {
    return os << "{currency " << s.currency << ", best " << s.best << "}";
}

std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Step `step` of trial `trial`: at most one value changes, so at most one write is in flight
// when the child dies. Shared by child and parent, so the parent knows what was in flight.
State Next(State s, int trial, int step) {
    const std::uint32_t h =
        mix(static_cast<std::uint32_t>(trial) * 0x9e3779b9U + static_cast<std::uint32_t>(step));
    switch (h % 3) {
    case 0:
        s.currency = VexUserDataManager::BalanceAfterAdding(s.currency, 1 + static_cast<int>((h >> 8) % 50));
        break;
    case 1: {
        const int price = 1 + static_cast<int>((h >> 8) % 80);
        if (s.currency >= price) s.currency -= price;
        break;
    }
    default:
        s.best += static_cast<float>(1 + (h >> 8) % 5);
        break;
    }
    return s;
}

[[noreturn]] void RunChild(const std::string& path, int trial, int fd) {
    td::Log::SetEnabled(false);
    std::unique_ptr<td::Prefs> prefs = td::Prefs::OpenFile(path);
    if (!prefs->Persistent()) _exit(3);
    td::Prefs::SetCurrent(prefs.get());
    Launch<VexUserDataManager> launch;
    VexUserDataManager& store = *launch.store;
    State s{store.Currency(), store.HighScore()};
    for (int step = 0;; ++step) {
        const State next = Next(s, trial, step);
        if (next.currency != s.currency) store.SetCurrency(next.currency);
        if (next.best != s.best) store.AddNewScore(next.best);
        // A refused write moves the store to memory: nothing after it would be acknowledged.
        if (!prefs->Persistent()) _exit(4);
        s = {store.Currency(), store.HighScore()};
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%d %.9g\n", s.currency, static_cast<double>(s.best));
        if (write(fd, line, static_cast<std::size_t>(n)) != n) _exit(5);
    }
}

// Reads what the child writes until `ms` have passed, then kills it and reads the rest.
std::string RunAndKill(pid_t pid, int fd, int ms, int& status) {
    std::string out;
    char buf[8192];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) > 0) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) out.append(buf, static_cast<std::size_t>(n));
            if (n == 0) break; // the child is gone already
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    return out;
}

std::vector<State> ParseLines(const std::string& text) {
    std::vector<State> states;
    std::istringstream in(text);
    std::string line;
    // A line without its newline was cut by the kill and was never acknowledged.
    while (std::getline(in, line) && !in.eof()) {
        State s;
        double best = 0;
        if (std::sscanf(line.c_str(), "%d %lf", &s.currency, &best) == 2) {
            s.best = static_cast<float>(best);
            states.push_back(s);
        }
    }
    return states;
}

struct RawCheck {
    std::string integrity;
    std::vector<std::string> problems;
};

// Looks at the file with SQLite itself: integrity, and every row of the form the store writes.
RawCheck InspectFile(const std::string& path) {
    RawCheck r;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        r.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return r;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        r.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    const std::set<std::string> known = {VexUserDataManager::NewUserKey, VexUserDataManager::HighScoreKey,
                                         VexUserDataManager::CurrencyKey};
    if (sqlite3_prepare_v2(db, "SELECT key, type, typeof(value), value FROM prefs", -1, &st, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const std::string storage = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            const std::string expected = key == VexUserDataManager::HighScoreKey ? "float" : "int";
            const bool storageOk =
                type == "int" ? storage == "integer" : (storage == "real" || storage == "integer");
            if (!known.count(key) || type != expected || !storageOk)
                r.problems.push_back(key + " stored as " + type + "/" + storage);
            else if (key == VexUserDataManager::NewUserKey && sqlite3_column_int64(st, 3) != 1)
                r.problems.push_back("IsNewUser holds " + std::to_string(sqlite3_column_int64(st, 3)));
        }
    }
    // A table that is missing entirely (a kill before it was made) has no rows to check.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
}

} // namespace

TEST(ProgressDurabilityTest, KilledWriterLosesNoAcknowledgedWrite) {
    std::string tmpl = (fs::temp_directory_path() / "td-progress-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const std::string path = (dir / td::Prefs::kFileName).string();
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> killAfter(kMinKillMs, kMaxKillMs);

    State known; // the state the previous trial left, verified
    int acknowledged = 0, inFlightLanded = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunChild(path, trial, fds[1]);
        }
        close(fds[1]);
        int status = 0;
        const std::string text = RunAndKill(pid, fds[0], killAfter(rng), status);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself (exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
            << ")";

        const std::vector<State> reported = ParseLines(text);
        State last = known;
        for (std::size_t i = 0; i < reported.size(); ++i) {
            ASSERT_EQ(reported[i], Next(last, trial, static_cast<int>(i)))
                << "step " << i << " as the child saw it";
            last = reported[i];
        }
        acknowledged += static_cast<int>(reported.size());

        const RawCheck raw = InspectFile(path);
        EXPECT_EQ(raw.integrity, "ok");
        EXPECT_TRUE(raw.problems.empty()) << testing::PrintToString(raw.problems);

        td::Log::SetEnabled(false);
        std::unique_ptr<td::Prefs> prefs = td::Prefs::OpenFile(path);
        td::Log::SetEnabled(true);
        ASSERT_TRUE(prefs->Persistent()) << "the file reopened as a store";
        const State stored{prefs->GetInt(VexUserDataManager::CurrencyKey, 0),
                           prefs->GetFloat(VexUserDataManager::HighScoreKey, 0)};
        prefs.reset();
        EXPECT_GE(stored.currency, 0);
        EXPECT_TRUE(std::isfinite(stored.best));
        // The write of the step after the last report may have committed before the kill: it is
        // newer than anything acknowledged, never older.
        const State inFlight = Next(last, trial, static_cast<int>(reported.size()));
        if (stored == inFlight && !(stored == last)) {
            ++inFlightLanded;
        } else {
            EXPECT_EQ(stored, last) << "after " << reported.size() << " acknowledged steps";
        }
        known = stored;
    }
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos)
            << "moved aside: " << e.path();
    RecordProperty("acknowledged_steps", acknowledged);
    RecordProperty("in_flight_write_landed", inFlightLanded);
    EXPECT_GT(acknowledged, kTrials) << "the children got to write";
    std::error_code ec;
    fs::remove_all(dir, ec);
}
