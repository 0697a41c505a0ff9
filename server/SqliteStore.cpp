// The embedded store: one SQLite file in WAL mode. Every commit is synchronous=FULL, so an
// acknowledged write survives the machine losing power, not only the server being killed.
// Each connection is used by one thread; the server opens one per worker. The file is read
// through a memory map, so every connection shares the system's one cached copy of its pages
// instead of copying them into a cache of its own.
#include "server/SqliteStore.h"
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <sqlite3.h>
#include <stdexcept>

namespace tdserver {

namespace {

// The schema, one step a version. A step runs once, in the commit that records it.
const char* const kMigrations[] = {
    // 1: players, runs and boards, events, crashes, feedback and the counters.
    "CREATE TABLE players(id INTEGER PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
    " created INTEGER NOT NULL);"
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL, mode TEXT NOT NULL,"
    " level INTEGER NOT NULL, score INTEGER NOT NULL, replay_hash TEXT NOT NULL UNIQUE,"
    " accepted INTEGER NOT NULL, reason TEXT NOT NULL, frames INTEGER NOT NULL, replay BLOB,"
    " created INTEGER NOT NULL);"
    // Each player's best per board. neg_score keeps the board's order ascending in every column:
    // higher score first, then who reached it first, then the older player.
    "CREATE TABLE bests(mode TEXT NOT NULL, level INTEGER NOT NULL, player_id INTEGER NOT NULL,"
    " score INTEGER NOT NULL, neg_score INTEGER NOT NULL, reached INTEGER NOT NULL,"
    " PRIMARY KEY(mode, level, player_id)) WITHOUT ROWID;"
    "CREATE INDEX bests_order ON bests(mode, level, neg_score, reached, player_id);"
    // How many players hold each score: a rank is a sum over the scores above plus the ties ahead.
    "CREATE TABLE score_counts(mode TEXT NOT NULL, level INTEGER NOT NULL, score INTEGER NOT NULL,"
    " n INTEGER NOT NULL, PRIMARY KEY(mode, level, score)) WITHOUT ROWID;"
    // Rows go in arrival order; only the id index takes the random UUIDs.
    "CREATE TABLE events(seq INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, player_id INTEGER NOT NULL,"
    " body TEXT NOT NULL, received INTEGER NOT NULL);"
    "CREATE TABLE crashes(id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL, body TEXT NOT NULL,"
    " received INTEGER NOT NULL);"
    "CREATE TABLE feedback(id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL, body TEXT NOT NULL,"
    " received INTEGER NOT NULL);"
    "CREATE TABLE counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;"
    "INSERT INTO counters(name, value) VALUES('events_stored', 0), ('runs_verified', 0),"
    " ('runs_rejected', 0), ('players', 0), ('crashes', 0), ('feedback', 0);",
    // 2: crash reports and feedback carry the client's id, so a resent one is stored once.
    "ALTER TABLE crashes ADD COLUMN client_id TEXT;"
    "CREATE UNIQUE INDEX crashes_client ON crashes(client_id);"
    "ALTER TABLE feedback ADD COLUMN client_id TEXT;"
    "CREATE UNIQUE INDEX feedback_client ON feedback(client_id);",
};

} // namespace

// Owns one prepared statement; finalizing a null one does nothing, so a failed prepare needs no
// special case.
struct SqliteStore::Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {}

SqliteStore::~SqliteStore() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    stmts_.clear();
    if (db_) sqlite3_close(db_);
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string& error) {
    std::unique_ptr<SqliteStore> store(new SqliteStore(path));
    // NOMUTEX drops SQLite's own locking of the connection, so callers must see to it that no two
    // threads use one store at the same time.
    if (sqlite3_open_v2(path.c_str(), &store->db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. The message is read from it
        // before the store is destroyed, which closes it.
        error = "cannot open " + path + ": " + (store->db_ ? sqlite3_errmsg(store->db_) : "out of memory");
        return nullptr;
    }
    sqlite3_busy_timeout(store->db_, 10000);
    // A negative cache size is in KiB, so this allows 64 MiB of cache; the memory map covers up to
    // 1 GiB of the file.
    if (!store->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"
                     " PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=1073741824;",
                     error))
        return nullptr;
    return store;
}

bool SqliteStore::exec(const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = path_ + ": " + (msg ? msg : sqlite3_errmsg(db_));
    sqlite3_free(msg);
    return false;
}

void SqliteStore::run(const char* sql) {
    std::string error;
    if (!exec(sql, error)) throw std::runtime_error(error);
}

// Returns a statement ready for binding, compiled on first use and cached under its SQL. The cache
// keeps ownership, so callers never finalize it. Asking for the same SQL again resets that same
// statement, so a result must be read to its end before any nested call prepares the same text.
sqlite3_stmt* SqliteStore::prepare(const char* sql) {
    auto it = stmts_.find(sql);
    if (it != stmts_.end()) {
        // Reset alone keeps the old bindings; clearing them makes a forgotten parameter NULL
        // instead of a value left over from the last call.
        sqlite3_reset(it->second->s);
        sqlite3_clear_bindings(it->second->s);
        return it->second->s;
    }
    auto st = std::make_unique<Stmt>();
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st->s, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db_));
    sqlite3_stmt* s = st->s;
    stmts_.emplace(sql, std::move(st));
    return s;
}

namespace {
void Bind(sqlite3_stmt* s, int i, std::int64_t v) {
    sqlite3_bind_int64(s, i, v);
}
void Bind(sqlite3_stmt* s, int i, int v) {
    sqlite3_bind_int64(s, i, v);
}
void Bind(sqlite3_stmt* s, int i, std::string_view v) {
    // SQLITE_STATIC makes SQLite keep the pointer without copying the text, so the caller's string
    // must live until the statement has been stepped.
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
}
void Bind(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
}
// Binds the arguments to ?1, ?2 and so on. The comma fold runs left to right, so their order must
// follow the numbers in the SQL.
template <class... A> void BindAll(sqlite3_stmt* s, const A&... a) {
    int i = 0;
    (Bind(s, ++i, a), ...);
}
// Copies the column, because SQLite's pointer dies at the next step or reset. The text is fetched
// before its byte count, so the count belongs to the UTF-8 form; NULL becomes an empty string.
std::string Text(sqlite3_stmt* s, int col) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : std::string();
}
} // namespace

// Answers only SQLITE_ROW or SQLITE_DONE and throws on the rest. The message is taken before the
// reset, and the reset leaves the cached statement usable. A caller that stops at a row must reset
// it itself, or the open read would keep holding its snapshot of the file.
int SqliteStore::step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const std::string msg = sqlite3_errmsg(db_);
        sqlite3_reset(s);
        throw std::runtime_error("sqlite: " + msg);
    }
    return rc;
}

// One writer at a time per process: SQLite allows no more, and waiting on a mutex is much quicker
// than its busy handler's sleeps. Write transactions take the file's write lock at once (IMMEDIATE),
// so a second process on the same file never deadlocks upgrading a read.
static std::mutex& WriteMutex() {
    static std::mutex m;
    return m;
}

// A write transaction that rolls back unless Commit succeeded, so an early return or an exception
// undoes everything. The mutex is not recursive: a method holding a Tx may call ReplaySeen,
// bumpCounter or RankOf, which open none, but not another method that does.
class SqliteStore::Tx {
public:
    // The mutex is taken before BEGIN. If BEGIN throws, the destructor does not run, so no
    // ROLLBACK is sent, but the already built lock is still released.
    explicit Tx(SqliteStore& st) : st_(st), lock_(WriteMutex()) { st_.run("BEGIN IMMEDIATE"); }
    void Commit() {
        st_.run("COMMIT");
        done_ = true;
    }
    // The rollback happens in the destructor's body, before the members are destroyed, so the
    // mutex is still held while it runs.
    ~Tx() {
        if (!done_) {
            std::string ignored;
            st_.exec("ROLLBACK", ignored);
        }
    }

private:
    SqliteStore& st_;
    std::lock_guard<std::mutex> lock_;
    bool done_ = false;
};

// Brings the file up to the newest schema in one transaction: a failure in any step leaves the
// file at the version it had. The position in kMigrations is the version, so steps may be appended
// but not reordered or removed. Reading the version under the write lock keeps two servers
// starting together from running a step twice.
bool SqliteStore::Migrate(std::string& error) {
    try {
        Tx tx(*this);
        run("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
        int have = 0;
        sqlite3_stmt* s = prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
        if (step(s) == SQLITE_ROW) have = sqlite3_column_int(s, 0);
        sqlite3_reset(s);
        const int want = static_cast<int>(std::size(kMigrations));
        // A file from a newer server is left alone; returning here rolls back.
        if (have > want) {
            error = path_ + " has schema version " + std::to_string(have) + ", newer than this server's " +
                    std::to_string(want);
            return false;
        }
        // With version 1 recorded and two steps known, only kMigrations[1] runs and version 2 is
        // recorded. A new file starts at 0 and runs both.
        for (int v = have; v < want; ++v) {
            run(kMigrations[v]);
            sqlite3_stmt* ins = prepare("INSERT INTO schema_version(version) VALUES(?1)");
            BindAll(ins, v + 1);
            step(ins);
        }
        tx.Commit();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// Needs the schema_version table, so Migrate must have succeeded on the file once; without the
// table prepare throws.
int SqliteStore::SchemaVersion() {
    sqlite3_stmt* s = prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
    const int v = step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    sqlite3_reset(s);
    return v;
}

// Meant to be called inside the caller's Tx, so that a counter and the rows it counts are
// committed or undone together. A name without a row in counters changes nothing.
void SqliteStore::bumpCounter(const char* name, std::int64_t by) {
    if (by == 0) return;
    sqlite3_stmt* s = prepare("UPDATE counters SET value = value + ?2 WHERE name = ?1");
    BindAll(s, std::string_view(name), by);
    step(s);
}

// The token hash is unique, so a second player with the same one makes step throw and nothing is
// stored.
std::int64_t SqliteStore::CreatePlayer(std::string_view tokenHash, std::string_view name) {
    Tx tx(*this);
    sqlite3_stmt* s = prepare("INSERT INTO players(token_hash, name, created) VALUES(?1, ?2, ?3)");
    BindAll(s, tokenHash, name, NowMillis());
    step(s);
    // The rowid is the player's id, because id is the table's INTEGER PRIMARY KEY.
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    bumpCounter("players", 1);
    tx.Commit();
    return id;
}

std::optional<Player> SqliteStore::PlayerByToken(std::string_view tokenHash) {
    sqlite3_stmt* s = prepare("SELECT id, name FROM players WHERE token_hash = ?1");
    BindAll(s, tokenHash);
    std::optional<Player> p;
    if (step(s) == SQLITE_ROW) p = Player{sqlite3_column_int64(s, 0), Text(s, 1)};
    sqlite3_reset(s);
    return p;
}

// An unknown player id matches no row and passes without an error.
void SqliteStore::SetName(std::int64_t playerId, std::string_view name) {
    Tx tx(*this);
    sqlite3_stmt* s = prepare("UPDATE players SET name = ?2 WHERE id = ?1");
    BindAll(s, playerId, name);
    step(s);
    tx.Commit();
}

// Looks at every stored run, accepted or rejected, so a replay once refused also counts as seen.
bool SqliteStore::ReplaySeen(std::string_view replayHash) {
    sqlite3_stmt* s = prepare("SELECT 1 FROM runs WHERE replay_hash = ?1");
    BindAll(s, replayHash);
    const bool seen = step(s) == SQLITE_ROW;
    sqlite3_reset(s);
    return seen;
}

// Stores an accepted run, updates the player's best and the per-score counts if it improved, and
// reports best and rank. The three tables change in one transaction because rankAt relies on
// score_counts agreeing with bests.
RunOutcome SqliteStore::AddRun(const AcceptedRun& run) {
    RunOutcome out;
    Tx tx(*this);
    // Checked with the write lock held, so no other writer can add the same hash between this test
    // and the insert. The early return rolls back an empty transaction.
    if (ReplaySeen(run.replayHash)) {
        out.duplicate = true;
        return out;
    }
    const std::int64_t now = NowMillis();
    sqlite3_stmt* ins =
        prepare("INSERT INTO runs(player_id, mode, level, score, replay_hash, accepted, reason,"
                " frames, replay, created) VALUES(?1, ?2, ?3, ?4, ?5, 1, '', ?6, ?7, ?8)");
    BindAll(ins, run.playerId, run.board.mode, run.board.level, run.score, run.replayHash, run.frames);
    // The blob is bound by hand, as BindAll has no form for it: ?1 to ?6 are set above, the replay
    // is ?7 and the time ?8.
    sqlite3_bind_blob(ins, 7, run.replay.data(), static_cast<int>(run.replay.size()), SQLITE_STATIC);
    Bind(ins, 8, now);
    step(ins);

    sqlite3_stmt* old = prepare("SELECT score FROM bests WHERE mode = ?1 AND level = ?2 AND player_id = ?3");
    BindAll(old, run.board.mode, run.board.level, run.playerId);
    const bool had = step(old) == SQLITE_ROW;
    const std::int64_t oldScore = had ? sqlite3_column_int64(old, 0) : 0;
    sqlite3_reset(old);
    // Adds `delta` to the number of players holding a score, making the row if needed. A count
    // that falls to 0 keeps its row, which adds nothing to a sum.
    auto count = [&](std::int64_t score, int delta) {
        sqlite3_stmt* c = prepare("INSERT INTO score_counts(mode, level, score, n) VALUES(?1, ?2, ?3, ?4)"
                                  " ON CONFLICT(mode, level, score) DO UPDATE SET n = n + excluded.n");
        BindAll(c, run.board.mode, run.board.level, score, delta);
        step(c);
    };
    // Only a strictly better score counts. Equalling the old best leaves `reached` alone, so the
    // player keeps the earlier place among ties. Going from 120 to 150 takes one off the count for
    // 120 and adds one to that for 150.
    if (!had || run.score > oldScore) {
        sqlite3_stmt* up = prepare("INSERT INTO bests(mode, level, player_id, score, neg_score, reached)"
                                   " VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(mode, level, player_id) DO"
                                   " UPDATE SET score = excluded.score, neg_score = excluded.neg_score,"
                                   " reached = excluded.reached");
        BindAll(up, run.board.mode, run.board.level, run.playerId, run.score, -run.score, now);
        step(up);
        if (had) count(oldScore, -1);
        count(run.score, 1);
    }
    bumpCounter("runs_verified", 1);
    tx.Commit();
    out.best = had ? std::max(oldScore, run.score) : run.score;
    // Read after the commit, but the Tx still holds the process's write mutex until the function
    // returns, so no other store in this process can commit in between.
    out.rank = RankOf(run.board, run.playerId);
    return out;
}

// Records a refused replay with an empty mode, no score and no replay bytes, just to remember its
// hash and reason. Boards are not touched. False means the hash was already stored, whether as
// accepted or rejected.
bool SqliteStore::AddRejectedRun(std::int64_t playerId, std::string_view replayHash,
                                 std::string_view reason) {
    Tx tx(*this);
    if (ReplaySeen(replayHash)) return false;
    sqlite3_stmt* ins =
        prepare("INSERT INTO runs(player_id, mode, level, score, replay_hash, accepted, reason,"
                " frames, replay, created) VALUES(?1, '', 0, 0, ?2, 0, ?3, 0, NULL, ?4)");
    BindAll(ins, playerId, replayHash, reason, NowMillis());
    step(ins);
    bumpCounter("runs_rejected", 1);
    tx.Commit();
    return true;
}

std::vector<BoardEntry> SqliteStore::Top(const BoardKey& board, int count) {
    std::vector<BoardEntry> out;
    sqlite3_stmt* s =
        prepare("SELECT b.player_id, p.name, b.score FROM bests b JOIN players p ON p.id = b.player_id"
                " WHERE b.mode = ?1 AND b.level = ?2 ORDER BY b.neg_score, b.reached, b.player_id"
                " LIMIT ?3");
    BindAll(s, board.mode, board.level, count);
    // The rank is the row's place in the list, taken from the size before the entry is added. Ties
    // therefore get different ranks, in the order of the ORDER BY.
    while (step(s) == SQLITE_ROW)
        out.push_back({static_cast<std::int64_t>(out.size()) + 1, sqlite3_column_int64(s, 0), Text(s, 1),
                       sqlite3_column_int64(s, 2)});
    sqlite3_reset(s);
    return out;
}

// Fetches the two values that, with the player id, fix a place on the board. When the player has
// no best there it returns false and leaves both outputs as they were.
bool SqliteStore::position(const BoardKey& board, std::int64_t playerId, std::int64_t& negScore,
                           std::int64_t& reached) {
    sqlite3_stmt* s =
        prepare("SELECT neg_score, reached FROM bests WHERE mode = ?1 AND level = ?2 AND player_id = ?3");
    BindAll(s, board.mode, board.level, playerId);
    const bool found = step(s) == SQLITE_ROW;
    if (found) {
        negScore = sqlite3_column_int64(s, 0);
        reached = sqlite3_column_int64(s, 1);
    }
    sqlite3_reset(s);
    return found;
}

// Rank is 1, plus the players with a higher score, plus the equal ones placed ahead. With one
// player at 300 and three at 200, the second to reach 200 gets 1 + 1 + 1 = 3. Summing score_counts
// reads a row per distinct score instead of one per player, which is what keeps this cheap on a
// crowded board.
std::int64_t SqliteStore::rankAt(const BoardKey& board, std::int64_t playerId, std::int64_t negScore,
                                 std::int64_t reached) {
    sqlite3_stmt* above =
        prepare("SELECT COALESCE(SUM(n), 0) FROM score_counts WHERE mode = ?1 AND level = ?2 AND score > ?3");
    BindAll(above, board.mode, board.level, -negScore);
    // An aggregate without GROUP BY always gives one row, so the result is read without testing
    // for it.
    step(above);
    std::int64_t rank = 1 + sqlite3_column_int64(above, 0);
    sqlite3_reset(above);
    sqlite3_stmt* ties =
        prepare("SELECT COUNT(*) FROM bests WHERE mode = ?1 AND level = ?2 AND neg_score = ?3"
                " AND (reached, player_id) < (?4, ?5)");
    // The pair is compared column by column: an earlier time wins, and at the same time the
    // smaller player id. The binding order has to match (reached, player_id).
    BindAll(ties, board.mode, board.level, negScore, reached, playerId);
    step(ties);
    rank += sqlite3_column_int64(ties, 0);
    sqlite3_reset(ties);
    return rank;
}

std::int64_t SqliteStore::RankOf(const BoardKey& board, std::int64_t playerId) {
    std::int64_t ns = 0, t = 0;
    // 0 stands for "not on this board"; real ranks start at 1.
    if (!position(board, playerId, ns, t)) return 0;
    return rankAt(board, playerId, ns, t);
}

// Lists up to `radius` players on either side of the given one, best first, and is empty when the
// player is not on the board. The rank is counted once and the neighbours' ranks are derived from
// it by their distance.
std::vector<BoardEntry> SqliteStore::Around(const BoardKey& board, std::int64_t playerId, int radius) {
    std::vector<BoardEntry> out;
    std::int64_t ns = 0, t = 0;
    if (!position(board, playerId, ns, t)) return out;
    const std::int64_t rank = rankAt(board, playerId, ns, t);
    // Walks the board's order backwards, so that LIMIT keeps the nearest players above and not the
    // leaders. The rows arrive nearest first and are turned round below.
    sqlite3_stmt* up =
        prepare("SELECT b.player_id, p.name, b.score FROM bests b JOIN players p ON p.id = b.player_id"
                " WHERE b.mode = ?1 AND b.level = ?2 AND (b.neg_score, b.reached, b.player_id) <"
                " (?3, ?4, ?5) ORDER BY b.neg_score DESC, b.reached DESC, b.player_id DESC LIMIT ?6");
    BindAll(up, board.mode, board.level, ns, t, playerId, radius);
    std::vector<BoardEntry> above;
    while (step(up) == SQLITE_ROW)
        above.push_back({0, sqlite3_column_int64(up, 0), Text(up, 1), sqlite3_column_int64(up, 2)});
    sqlite3_reset(up);
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        // The distance to rend is how far above the player the entry stands. For rank 10 and two
        // rows, the first pass gives 10 - 2 = 8 and the second 10 - 1 = 9.
        it->rank = rank - static_cast<std::int64_t>(above.rend() - it);
        out.push_back(*it);
    }
    sqlite3_stmt* me = prepare("SELECT p.name, b.score FROM bests b JOIN players p ON p.id = b.player_id"
                               " WHERE b.mode = ?1 AND b.level = ?2 AND b.player_id = ?3");
    BindAll(me, board.mode, board.level, playerId);
    if (step(me) == SQLITE_ROW) out.push_back({rank, playerId, Text(me, 0), sqlite3_column_int64(me, 1)});
    sqlite3_reset(me);
    sqlite3_stmt* down =
        prepare("SELECT b.player_id, p.name, b.score FROM bests b JOIN players p ON p.id = b.player_id"
                " WHERE b.mode = ?1 AND b.level = ?2 AND (b.neg_score, b.reached, b.player_id) >"
                " (?3, ?4, ?5) ORDER BY b.neg_score, b.reached, b.player_id LIMIT ?6");
    BindAll(down, board.mode, board.level, ns, t, playerId, radius);
    std::int64_t r = rank;
    while (step(down) == SQLITE_ROW)
        out.push_back({++r, sqlite3_column_int64(down, 0), Text(down, 1), sqlite3_column_int64(down, 2)});
    sqlite3_reset(down);
    return out;
}

// Event batches that arrive together are written in one commit (group commit): one disk flush
// serves every request waiting, and each request is answered only after that commit.
struct PendingEvents {
    // Lives on the stack of the waiting AddEvents call and points at its caller's events. Both
    // stay valid because that call does not return before `done` is set.
    std::int64_t playerId;
    const std::vector<Event>* events;
    EventsOutcome out;
    std::exception_ptr error;
    bool done = false;
};
// The mutex guards every field here. `writing` is true while one request writes a group, and it
// also reserves the writer connection for that request once the mutex is let go.
struct EventGroup {
    std::mutex mutex;
    std::condition_variable written;
    std::vector<PendingEvents*> waiting;
    bool writing = false;
    // One connection writes every group of a file: its page cache stays warm, where each request's
    // own connection would find its cache stale after every other connection's commit.
    std::map<std::string, std::unique_ptr<SqliteStore>> writers;
};
static EventGroup& Group() {
    static EventGroup g;
    return g;
}

EventsOutcome SqliteStore::AddEvents(std::int64_t playerId, const std::vector<Event>& events) {
    EventGroup& g = Group();
    PendingEvents me{playerId, &events, {}, nullptr};
    std::unique_lock<std::mutex> lock(g.mutex);
    g.waiting.push_back(&me);
    // A waiter may wake and find its batch not done, because it queued after the group was taken.
    // If A writes alone while B and C arrive, the first of them to wake takes both batches, and
    // the other waits again until it is marked done.
    while (!me.done) {
        if (g.writing) {
            g.written.wait(lock);
            continue;
        }
        // This request writes everything waiting, its own batch among them.
        g.writing = true;
        std::vector<PendingEvents*> group;
        // Empties the shared list while the lock is held; requests arriving from now on form the
        // next group.
        group.swap(g.waiting);
        SqliteStore* writer = this;
        auto& kept = g.writers[path_];
        if (!kept) {
            std::string ignored; // without a writer of its own, this connection writes
            kept = SqliteStore::Open(path_, ignored);
        }
        if (kept) writer = kept.get();
        // Unlocked during the write, so that others can queue up behind it and share the next
        // commit.
        lock.unlock();
        std::exception_ptr error;
        try {
            writer->writeEvents(group);
        } catch (...) {
            // The exception must not escape here: `writing` would stay true and the waiting
            // requests would never wake. The group shares one transaction, so an error is handed
            // to every request in it.
            error = std::current_exception();
        }
        lock.lock();
        // Done under the lock, because once `done` is visible the owner may return and its entry
        // is gone from the stack.
        for (PendingEvents* p : group) {
            if (error) p->error = error;
            p->done = true;
        }
        g.writing = false;
        g.written.notify_all();
    }
    if (me.error) std::rethrow_exception(me.error);
    return me.out;
}

// Writes all batches of a group in one transaction and fills in each one's counts. They mean
// nothing until the commit succeeds; if it throws, AddEvents rethrows instead of returning them.
void SqliteStore::writeEvents(const std::vector<PendingEvents*>& group) {
    Tx tx(*this);
    const std::int64_t now = NowMillis();
    sqlite3_stmt* s = prepare(
        "INSERT INTO events(id, player_id, body, received) VALUES(?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING");
    std::int64_t stored = 0;
    for (PendingEvents* p : group) {
        p->out = {};
        for (const Event& e : *p->events) {
            sqlite3_reset(s);
            BindAll(s, e.id, p->playerId, e.body, now);
            step(s);
            // An id that is already stored, even by an earlier event of the same group, changes no
            // row. A batch of three with one known id reports 2 stored and 1 duplicate.
            if (sqlite3_changes(db_) > 0)
                ++p->out.stored;
            else
                ++p->out.duplicates;
        }
        stored += p->out.stored;
    }
    bumpCounter("events_stored", stored);
    tx.Commit();
}

// A crash report or a feedback message: `sql` inserts it into its table, `counter` counts the
// ones stored.
bool SqliteStore::addReport(const char* sql, const char* counter, std::int64_t playerId,
                            std::string_view clientId, std::string_view body) {
    Tx tx(*this);
    sqlite3_stmt* s = prepare(sql);
    // The SQL passed in must number its parameters this way: player, body, time, then the client's
    // id as ?4.
    BindAll(s, playerId, body, NowMillis());
    // A missing id is stored as NULL because a unique index lets NULLs repeat; as empty strings,
    // the second report without an id would be dropped as a duplicate.
    if (clientId.empty())
        sqlite3_bind_null(s, 4);
    else
        Bind(s, 4, clientId);
    step(s);
    // Read before bumpCounter, whose own UPDATE would replace the change count.
    const bool stored = sqlite3_changes(db_) > 0;
    if (stored) bumpCounter(counter, 1);
    tx.Commit();
    return stored;
}

// False means a report with this client id is already stored, which makes a resend harmless.
bool SqliteStore::AddCrash(std::int64_t playerId, std::string_view clientId, std::string_view body) {
    return addReport("INSERT INTO crashes(player_id, body, received, client_id) VALUES(?1, ?2, ?3, ?4)"
                     " ON CONFLICT DO NOTHING",
                     "crashes", playerId, clientId, body);
}

bool SqliteStore::AddFeedback(std::int64_t playerId, std::string_view clientId, std::string_view body) {
    return addReport("INSERT INTO feedback(player_id, body, received, client_id) VALUES(?1, ?2, ?3, ?4)"
                     " ON CONFLICT DO NOTHING",
                     "feedback", playerId, clientId, body);
}

// All values come from one SELECT, so they belong to the same moment. Rows with other names are
// ignored.
Counters SqliteStore::ReadCounters() {
    Counters c;
    sqlite3_stmt* s = prepare("SELECT name, value FROM counters");
    while (step(s) == SQLITE_ROW) {
        const std::string name = Text(s, 0);
        const std::int64_t v = sqlite3_column_int64(s, 1);
        if (name == "events_stored") c.eventsStored = v;
        if (name == "runs_verified") c.runsVerified = v;
        if (name == "runs_rejected") c.runsRejected = v;
        if (name == "players") c.players = v;
        if (name == "crashes") c.crashes = v;
        if (name == "feedback") c.feedback = v;
    }
    sqlite3_reset(s);
    return c;
}

// Fills a board with invented players, writing bests and score_counts directly and no runs. The
// tokens start at "seed-0" on each call and must be unique, so a second call on the same file
// throws.
void SqliteStore::SeedBoard(const BoardKey& board, const std::vector<std::int64_t>& scores) {
    std::size_t i = 0;
    while (i < scores.size()) {
        Tx tx(*this);
        // Commits every 50000 players, so 120000 scores take three transactions. If a later one
        // fails, the earlier ones stay.
        const std::size_t end = std::min(scores.size(), i + 50000);
        const std::int64_t now = NowMillis();
        for (; i < end; ++i) {
            char token[32];
            std::snprintf(token, sizeof token, "seed-%zu", i);
            sqlite3_stmt* p = prepare("INSERT INTO players(token_hash, name, created) VALUES(?1, ?2, ?3)");
            BindAll(p, std::string_view(token), std::string_view("seed"), now);
            step(p);
            const std::int64_t id = sqlite3_last_insert_rowid(db_);
            sqlite3_stmt* b = prepare("INSERT INTO bests(mode, level, player_id, score, neg_score, reached)"
                                      " VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
            // Taking i milliseconds off gives the players of a batch different times, so among
            // equal scores the later index ranks ahead.
            BindAll(b, board.mode, board.level, id, scores[i], -scores[i],
                    now - static_cast<std::int64_t>(i));
            step(b);
            sqlite3_stmt* c = prepare("INSERT INTO score_counts(mode, level, score, n) VALUES(?1, ?2, ?3, 1)"
                                      " ON CONFLICT(mode, level, score) DO UPDATE SET n = n + 1");
            BindAll(c, board.mode, board.level, scores[i]);
            step(c);
        }
        bumpCounter("players", static_cast<std::int64_t>(end));
        tx.Commit();
    }
}

} // namespace tdserver
