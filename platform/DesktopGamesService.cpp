/*
 * Signs a player in, keeps best scores in an SQLite table and shows a leaderboard from that table
 * or from the online client. Authenticate starts the work, and Poll on the main thread collects
 * the result and calls the callback, so Poll must keep being called. Scores are stored only while
 * signed in. ShowLeaderboard presents at once or leaves a wait that Poll ends, with the world
 * board or, after a deadline, the local one. Database handle and statements are opened together
 * during sign-in and live until the destructor.
 */
#include "platform/DesktopGamesService.h"
#include "engine/core/Log.h"
#include "platform/OnlineClient.h"
#include <chrono>
#include <ctime>
#include <sqlite3.h>

namespace HalyardSDK {

// One sign-in attempt, shared by the worker and the main thread. The worker writes ok and error
// first and sets done last; the main thread reads them only after it has seen done. That order is
// what lets the two be plain fields. The callback is left to the main thread.
struct DesktopGamesService::Pending {
    std::thread worker;
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    bool ok = false;
    std::string error;
    std::function<void(bool)> callback;
};

DesktopGamesService::DesktopGamesService(Options options) : options_(std::move(options)) {}

// The worker uses this object and may be filling db_ and the statements, so it must be joined
// before they are released. An attempt cut short this way does not call its callback.
DesktopGamesService::~DesktopGamesService() {
    if (pending_) {
        pending_->cancel = true;
        if (pending_->worker.joinable()) pending_->worker.join();
    }
    // Statements go before the connection, because sqlite3_close refuses while one is left.
    // Finalizing a null one does nothing, so a service that never opened its board passes through
    // too.
    for (sqlite3_stmt* s : {upsert_, top_, rank_, best_})
        sqlite3_finalize(s);
    if (db_) sqlite3_close(db_);
}

void DesktopGamesService::Initialize(const GamesClientConfiguration&) {
    initialized_ = true;
}

// Runs on the sign-in worker, or inside Authenticate in a browser. It either sets db_ with the
// four statements ready or leaves them all null with the reason in error, so a later attempt can
// start over. Once open, the board is reused by further sign-ins.
bool DesktopGamesService::openBoard(std::string& error) {
    if (db_) return true;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(options_.databasePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, to carry the message;
        // null means it could not allocate one. The text must be copied before the close, which
        // also accepts null.
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return false;
    }
    // When another connection holds the lock, statements keep trying for up to 2 seconds before
    // they report busy.
    sqlite3_busy_timeout(db, 2000);
    const char* schema = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                         "CREATE TABLE IF NOT EXISTS leaderboard(board TEXT NOT NULL, player TEXT NOT NULL,"
                         " score INTEGER NOT NULL, time INTEGER NOT NULL, PRIMARY KEY(board, player));";
    char* msg = nullptr;
    // The upsert replaces a row only for a higher score. With 500 stored, another 500 changes
    // nothing and keeps the earlier time, while 620 replaces score and time. The rank query counts
    // the rows ahead and adds 1, using the same order as the top query: score, then earlier time,
    // then name. For A 900, B 700 at time 10 and C 700 at time 20, C has two ahead and ranks 3.
    // Change both orders together, or rank and list will disagree.
    const bool ok =
        sqlite3_exec(db, schema, nullptr, nullptr, &msg) == SQLITE_OK &&
        sqlite3_prepare_v2(
            db,
            "INSERT INTO leaderboard(board, player, score, time) VALUES(?1, ?2, ?3, ?4)"
            " ON CONFLICT(board, player) DO UPDATE SET score = excluded.score, time = excluded.time"
            " WHERE excluded.score > leaderboard.score",
            -1, &upsert_, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT player, score, time FROM leaderboard WHERE board = ?1"
                           " ORDER BY score DESC, time ASC, player ASC LIMIT ?2",
                           -1, &top_, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT COUNT(*) + 1 FROM leaderboard WHERE board = ?1 AND"
                           " (score > ?2 OR (score = ?2 AND (time < ?3 OR (time = ?3 AND player < ?4))))",
                           -1, &rank_, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT score, time FROM leaderboard WHERE board = ?1 AND player = ?2", -1,
                           &best_, nullptr) == SQLITE_OK;
    if (!ok) {
        // Only sqlite3_exec fills msg; when a prepare failed, the message comes from the
        // connection. It has to be copied before the calls below free it.
        error = msg ? msg : sqlite3_errmsg(db);
        sqlite3_free(msg);
        for (sqlite3_stmt** s : {&upsert_, &top_, &rank_, &best_}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        sqlite3_close(db);
        return false;
    }
    // Stored last, so a non-null db_ means that the statements are ready as well.
    db_ = db;
    return true;
}

// A refused call answers false at once, from inside this function; an accepted one answers later
// from Poll. Initialize and Activate must both have been called before.
void DesktopGamesService::Authenticate(std::function<void(bool)> done) {
    if (pending_) { // one attempt at a time; the first one answers
        if (done) done(false);
        return;
    }
    if (!initialized_ || !active_) {
        td::Log::Error("games service: sign-in asked before the service was set up");
        if (done) done(false);
        return;
    }
    pending_ = std::make_unique<Pending>();
    pending_->callback = std::move(done);
    // The worker gets a raw pointer. The object stays alive for it because finishSignIn and the
    // destructor join the thread before they let it go.
    Pending* p = pending_.get();
#ifdef __EMSCRIPTEN__
    // No threads in a browser: the answer is ready for the next Poll.
    if (!options_.online) {
        p->error = "no network (offline)";
    } else {
        p->ok = openBoard(p->error);
    }
    p->done = true;
    return;
#endif
    p->worker = std::thread([this, p] {
        // The round trip to the service.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.signInMs);
        // Sleeping in steps of 10 ms lets the destructor's cancel end the wait soon, instead of
        // after the whole of signInMs.
        while (!p->cancel && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!options_.online) {
            p->error = "no network (offline)";
        } else {
            p->ok = openBoard(p->error);
        }
        // Must stay the last thing the worker does: from here on the main thread may read the
        // result.
        p->done = true;
    });
}

void DesktopGamesService::Poll() {
    if (pending_ && pending_->done) finishSignIn();
    pollWorld();
}

// The attempt is moved out of pending_ before the callback runs, so the callback may call
// Authenticate again without being refused as a second attempt. The join is short, since done was
// the worker's last step.
void DesktopGamesService::finishSignIn() {
    std::unique_ptr<Pending> p = std::move(pending_);
    if (p->worker.joinable()) p->worker.join();
    signedIn_ = p->ok;
    if (!p->ok)
        td::Log::Warning("games service: sign-in failed: " + p->error +
                         "; the leaderboard gets no scores this run");
    else if (debugLog_)
        td::Log::Info("games service: signed in as \"" + options_.player + "\"");
    if (p->callback) p->callback(p->ok);
}

// Stores the score if it beats the player's best; a lower or equal one still ends in SQLITE_DONE
// and is no error. The time is Unix milliseconds from the system clock, which decides between
// equal scores.
void DesktopGamesService::ReportScore(std::int64_t score, std::string_view leaderboardId) {
    if (!signedIn_ || !db_) return; // the service takes scores from signed-in players only
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // A statement that has been stepped must be reset before it takes new bindings. The id is
    // passed with its length because a string_view need not end in a zero, and SQLITE_TRANSIENT
    // makes SQLite copy the text.
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, leaderboardId.data(), static_cast<int>(leaderboardId.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert_, 2, options_.player.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(upsert_, 3, score);
    sqlite3_bind_int64(upsert_, 4, now);
    if (sqlite3_step(upsert_) != SQLITE_DONE)
        td::Log::Error("games service: the score could not be stored: " + std::string(sqlite3_errmsg(db_)));
    sqlite3_reset(upsert_);
}

// Fills as much as is known. Without an open board the list is empty; without a signed-in player
// it has the top rows but no own score or rank. The player's rank is looked up apart from the
// list, so it is right even when the player is below the last row shown.
LeaderboardView DesktopGamesService::Load(std::string_view leaderboardId) {
    LeaderboardView view;
    view.leaderboardId = leaderboardId;
    view.signedIn = signedIn_;
    if (signedIn_) view.player = options_.player;
    if (!db_) return view;
    const int idLen = static_cast<int>(leaderboardId.size());
    sqlite3_reset(top_);
    sqlite3_bind_text(top_, 1, leaderboardId.data(), idLen, SQLITE_TRANSIENT);
    sqlite3_bind_int(top_, 2, options_.topCount);
    while (sqlite3_step(top_) == SQLITE_ROW) {
        LeaderboardEntry e;
        // Rows arrive best first, so the rank is the number already collected plus one: the first
        // row gets 1.
        e.rank = static_cast<int>(view.top.size()) + 1;
        // SQLite's text pointer lasts only until the next step, so it is copied into the entry.
        // The column is declared NOT NULL, which this assignment relies on.
        e.player = reinterpret_cast<const char*>(sqlite3_column_text(top_, 0));
        e.score = sqlite3_column_int64(top_, 1);
        e.unixMillis = sqlite3_column_int64(top_, 2);
        view.top.push_back(std::move(e));
    }
    // Ends the read; a statement left in the middle of its rows would hold its read transaction
    // open.
    sqlite3_reset(top_);
    if (!signedIn_) return view;
    sqlite3_reset(best_);
    sqlite3_bind_text(best_, 1, leaderboardId.data(), idLen, SQLITE_TRANSIENT);
    sqlite3_bind_text(best_, 2, options_.player.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(best_) == SQLITE_ROW) {
        view.playerScore = sqlite3_column_int64(best_, 0);
        // The stored time goes into the rank query with the score, so that equal scores are
        // ordered as in the list.
        const std::int64_t time = sqlite3_column_int64(best_, 1);
        sqlite3_reset(rank_);
        sqlite3_bind_text(rank_, 1, leaderboardId.data(), idLen, SQLITE_TRANSIENT);
        sqlite3_bind_int64(rank_, 2, view.playerScore);
        sqlite3_bind_int64(rank_, 3, time);
        sqlite3_bind_text(rank_, 4, options_.player.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(rank_) == SQLITE_ROW) view.playerRank = sqlite3_column_int(rank_, 0);
        sqlite3_reset(rank_);
    }
    sqlite3_reset(best_);
    return view;
}

void DesktopGamesService::ShowLeaderboard(std::string_view leaderboardId, LeaderboardTimeSpan,
                                          std::function<void(bool)> done) {
    // Every score is kept with its time, but the board holds bests only: all spans show all time.
    if (online_) {
        online_->RefreshBoard();
        LeaderboardView world;
        if (online_->WorldBoard(world)) {
            present(world, std::move(done));
            return;
        }
        // The world board is on its way from a server that answers: it gets a moment, then this
        // device's board shows instead (Poll delivers either).
        if (online_->Status().problem.empty()) {
            // The wait outlives this call, so the id is copied from the view into a string of its
            // own. The deadline uses the steady clock, which changes to the system time do not
            // move.
            worldWait_ = {true, std::chrono::steady_clock::now() + std::chrono::milliseconds(1500),
                          std::string(leaderboardId), std::move(done)};
            return;
        }
    }
    LeaderboardView local = Load(leaderboardId);
    // Without an online client there is no server to be away, so the flag is set only when one was
    // installed.
    local.serverAway = online_ != nullptr;
    present(local, std::move(done));
}

// The one way out for a board, world or local. A missing presenter counts the same as one that
// answers false: a warning is logged and done gets false.
void DesktopGamesService::present(const LeaderboardView& view, std::function<void(bool)> done) {
    const bool shown = presenter_ && presenter_(view);
    if (!shown) td::Log::Warning("games service: there is no screen to show the leaderboard on now");
    if (done) done(shown);
}

void DesktopGamesService::pollWorld() {
    if (!worldWait_.active) return;
    LeaderboardView world;
    // Arrival is checked before the deadline, so a world board found on a late poll is still
    // preferred to the local one. If the online client has been taken away meanwhile, the wait
    // simply runs out.
    const bool arrived = online_ && online_->WorldBoard(world);
    if (!arrived && std::chrono::steady_clock::now() < worldWait_.until) return;
    // The wait is taken out and cleared before presenting, so a callback that asks for the board
    // again can set a new wait without losing it. The explicit clear is needed because moving
    // leaves active, a plain bool, still true.
    WorldWait w = std::move(worldWait_);
    worldWait_ = {};
    if (arrived) {
        present(world, std::move(w.done));
        return;
    }
    LeaderboardView local = Load(w.leaderboardId);
    local.serverAway = true;
    present(local, std::move(w.done));
}

} // namespace HalyardSDK
