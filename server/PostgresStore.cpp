/*
 * Keeps players, runs, leaderboards, events, reports and counters in PostgreSQL over a single
 * libpqxx connection. Open connects, then Migrate brings the tables up to date and prepares the
 * named statements that the other methods run, so Migrate has to succeed before they are called.
 * Writes go through a pqxx::work, which rolls back if it is destroyed without a commit, so an
 * early return or an exception leaves no partial change. The board lives in two tables that must
 * change together: bests holds one row per player and score_counts how many players hold each
 * score. Open and Migrate turn exceptions into a message; the other methods let them reach the
 * caller.
 */
#include "server/PostgresStore.h"
#include <pqxx/pqxx>

namespace tdserver {

namespace {

// The same schema as the embedded store's, version for version.
const char* const kMigrations[] = {
    "CREATE TABLE players(id BIGSERIAL PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
    " created BIGINT NOT NULL);"
    "CREATE TABLE runs(id BIGSERIAL PRIMARY KEY, player_id BIGINT NOT NULL, mode TEXT NOT NULL,"
    " level INTEGER NOT NULL, score BIGINT NOT NULL, replay_hash TEXT NOT NULL UNIQUE,"
    " accepted BOOLEAN NOT NULL, reason TEXT NOT NULL, frames BIGINT NOT NULL, replay BYTEA,"
    " created BIGINT NOT NULL);"
    "CREATE TABLE bests(mode TEXT NOT NULL, level INTEGER NOT NULL, player_id BIGINT NOT NULL,"
    " score BIGINT NOT NULL, neg_score BIGINT NOT NULL, reached BIGINT NOT NULL,"
    " PRIMARY KEY(mode, level, player_id));"
    "CREATE INDEX bests_order ON bests(mode, level, neg_score, reached, player_id);"
    "CREATE TABLE score_counts(mode TEXT NOT NULL, level INTEGER NOT NULL, score BIGINT NOT NULL,"
    " n BIGINT NOT NULL, PRIMARY KEY(mode, level, score));"
    "CREATE TABLE events(id TEXT PRIMARY KEY, player_id BIGINT NOT NULL, body TEXT NOT NULL,"
    " received BIGINT NOT NULL);"
    "CREATE TABLE crashes(id BIGSERIAL PRIMARY KEY, player_id BIGINT NOT NULL, body TEXT NOT NULL,"
    " received BIGINT NOT NULL);"
    "CREATE TABLE feedback(id BIGSERIAL PRIMARY KEY, player_id BIGINT NOT NULL, body TEXT NOT NULL,"
    " received BIGINT NOT NULL);"
    "CREATE TABLE counters(name TEXT PRIMARY KEY, value BIGINT NOT NULL);"
    "INSERT INTO counters(name, value) VALUES('events_stored', 0), ('runs_verified', 0),"
    " ('runs_rejected', 0), ('players', 0), ('crashes', 0), ('feedback', 0);",
    "ALTER TABLE crashes ADD COLUMN client_id TEXT;"
    "CREATE UNIQUE INDEX crashes_client ON crashes(client_id);"
    "ALTER TABLE feedback ADD COLUMN client_id TEXT;"
    "CREATE UNIQUE INDEX feedback_client ON feedback(client_id);",
};

// Any number, to tell our advisory lock from anyone else's.
constexpr long long kMigrationLock = 0x7464726966;

// Copies a view into an owned string to bind as a statement parameter. The temporary lives until
// the end of the full call expression, which covers the execution of the statement.
std::string S(std::string_view v) {
    return std::string(v);
}

} // namespace

PostgresStore::~PostgresStore() = default;

// Only connects: the schema is neither read nor changed here. A null result comes with the reason
// in error.
std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& url, std::string& error) {
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<PostgresStore> store(new PostgresStore());
    try {
        // The pqxx::connection constructor connects at once and throws on failure, which the
        // handler below turns into the message.
        store->conn_ = std::make_unique<pqxx::connection>(url);
    } catch (const std::exception& e) {
        error = std::string("cannot connect to PostgreSQL: ") + e.what();
        return nullptr;
    }
    return store;
}

// Runs all pending versions in one transaction. PostgreSQL rolls back table changes like any
// others, so a failing step leaves the database at the version it had before.
bool PostgresStore::Migrate(std::string& error) {
    try {
        pqxx::work w(*conn_);
        // Taken before anything is read, so a second server waits here and then sees the versions
        // the first one recorded. PostgreSQL releases this kind of lock at commit or rollback, so
        // no unlock is needed.
        w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
        w.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
        // A new database has an empty table, where MAX gives NULL; COALESCE makes that version 0,
        // so every migration runs.
        const int have = w.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version")[0][0].as<int>();
        const int want = static_cast<int>(std::size(kMigrations));
        // A newer database is refused rather than used, since this code does not know what its
        // later versions changed.
        if (have > want) {
            error = "the database has schema version " + std::to_string(have) +
                    ", newer than this server's " + std::to_string(want);
            return false;
        }
        // Entry v leads from version v to v + 1. With have = 1 and want = 2, only kMigrations[1]
        // runs and 2 is recorded. Entries already applied somewhere must therefore keep their
        // place and content; changes go at the end.
        for (int v = have; v < want; ++v) {
            w.exec(kMigrations[v]);
            w.exec_params("INSERT INTO schema_version(version) VALUES($1)", v + 1);
        }
        w.commit();
        // Has to follow the migrations, because PostgreSQL checks a statement against the existing
        // tables when it is prepared.
        prepareAll();
        return true;
    } catch (const std::exception& e) {
        error = std::string("PostgreSQL: ") + e.what();
        return false;
    }
}

// Prepared statements belong to the connection, so a new connection would need this again. The
// order of the $n parameters must match the argument order at each exec_prepared call.
void PostgresStore::prepareAll() {
    auto& c = *conn_;
    c.prepare("version", "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    // A plain UPDATE: a name without a row changes nothing and raises no error, so a new counter
    // needs its row inserted by a migration.
    c.prepare("bump", "UPDATE counters SET value = value + $2 WHERE name = $1");
    c.prepare("player_new", "INSERT INTO players(token_hash, name, created) VALUES($1, $2, $3) RETURNING id");
    c.prepare("player_by_token", "SELECT id, name FROM players WHERE token_hash = $1");
    c.prepare("player_name", "UPDATE players SET name = $2 WHERE id = $1");
    c.prepare("replay_seen", "SELECT 1 FROM runs WHERE replay_hash = $1");
    c.prepare("run_new",
              "INSERT INTO runs(player_id, mode, level, score, replay_hash, accepted, reason, frames,"
              " replay, created) VALUES($1, $2, $3, $4, $5, TRUE, '', $6, $7, $8)"
              " ON CONFLICT(replay_hash) DO NOTHING");
    // A rejected run takes the same unique replay_hash as an accepted one, but keeps no replay
    // bytes and has an empty mode and zero level, score and frames.
    c.prepare("run_rejected", "INSERT INTO runs(player_id, mode, level, score, replay_hash, accepted, reason,"
                              " frames, replay, created) VALUES($1, '', 0, 0, $2, FALSE, $3, 0, NULL, $4)"
                              " ON CONFLICT(replay_hash) DO NOTHING");
    // FOR UPDATE holds an existing row until commit, so two runs by the same player cannot both
    // subtract the same old score from score_counts.
    c.prepare("best_lock",
              "SELECT score FROM bests WHERE mode = $1 AND level = $2 AND player_id = $3 FOR UPDATE");
    c.prepare("best_set",
              "INSERT INTO bests(mode, level, player_id, score, neg_score, reached)"
              " VALUES($1, $2, $3, $4, $5, $6) ON CONFLICT(mode, level, player_id) DO UPDATE SET"
              " score = excluded.score, neg_score = excluded.neg_score, reached = excluded.reached");
    // Adds to an existing count, or starts one. $4 may be negative: -1 takes a player off a score.
    // A row that reaches 0 can stay, since it adds nothing to the sums.
    c.prepare("count_add", "INSERT INTO score_counts(mode, level, score, n) VALUES($1, $2, $3, $4)"
                           " ON CONFLICT(mode, level, score) DO UPDATE SET n = score_counts.n + excluded.n");
    // neg_score lets the whole order run ascending, highest score first, as the bests_order index
    // has it. Equal scores go to the earlier reached, then to the lower player_id.
    c.prepare("top",
              "SELECT b.player_id, p.name, b.score FROM bests b JOIN players p ON p.id = b.player_id"
              " WHERE b.mode = $1 AND b.level = $2 ORDER BY b.neg_score, b.reached, b.player_id LIMIT $3");
    c.prepare("position", "SELECT neg_score, reached, score FROM bests WHERE mode = $1 AND level = $2 AND"
                          " player_id = $3");
    // Sums one row per distinct score instead of counting every player above.
    c.prepare("rank_above", "SELECT COALESCE(SUM(n), 0) FROM score_counts WHERE mode = $1 AND level = $2 AND"
                            " score > $3");
    // Counts the players with the same score who come earlier in the board order. The row
    // comparison looks at reached first and at player_id only when those are equal.
    c.prepare("rank_ties", "SELECT COUNT(*) FROM bests WHERE mode = $1 AND level = $2 AND neg_score = $3 AND"
                           " (reached, player_id) < ($4, $5)");
    // Sorted backwards from the player, so LIMIT keeps the nearest neighbours rather than the top
    // of the board. The rows arrive nearest first, and Around reverses them.
    c.prepare("above",
              "SELECT b.player_id, p.name, b.score FROM bests b JOIN players p ON p.id = b.player_id"
              " WHERE b.mode = $1 AND b.level = $2 AND (b.neg_score, b.reached, b.player_id) < ($3, $4, $5)"
              " ORDER BY b.neg_score DESC, b.reached DESC, b.player_id DESC LIMIT $6");
    c.prepare("below",
              "SELECT b.player_id, p.name, b.score FROM bests b JOIN players p ON p.id = b.player_id"
              " WHERE b.mode = $1 AND b.level = $2 AND (b.neg_score, b.reached, b.player_id) > ($3, $4, $5)"
              " ORDER BY b.neg_score, b.reached, b.player_id LIMIT $6");
    c.prepare("name_of", "SELECT name FROM players WHERE id = $1");
    c.prepare("event_new", "INSERT INTO events(id, player_id, body, received) VALUES($1, $2, $3, $4)"
                           " ON CONFLICT(id) DO NOTHING");
    c.prepare("crash_new", "INSERT INTO crashes(player_id, body, received, client_id) VALUES($1, $2, $3, $4)"
                           " ON CONFLICT DO NOTHING");
    c.prepare("feedback_new",
              "INSERT INTO feedback(player_id, body, received, client_id) VALUES($1, $2, $3, $4)"
              " ON CONFLICT DO NOTHING");
    c.prepare("counters", "SELECT name, value FROM counters");
    // Creates $3 players in one statement. $2 is the batch's start index and keeps token_hash
    // unique between batches, as g starts at 1 in each.
    c.prepare("seed_player",
              "INSERT INTO players(token_hash, name, created)"
              " SELECT 'seed-' || g || '-' || $2, 'seed', $1 FROM generate_series(1, $3) g RETURNING id");
}

int PostgresStore::SchemaVersion() {
    pqxx::nontransaction n(*conn_);
    return n.exec_prepared("version")[0][0].as<int>();
}

// The new player and the raised counter commit together. A token hash already in use breaks the
// UNIQUE constraint, so the insert throws and neither change stays.
std::int64_t PostgresStore::CreatePlayer(std::string_view tokenHash, std::string_view name) {
    pqxx::work w(*conn_);
    const auto id = w.exec_prepared1("player_new", S(tokenHash), S(name), NowMillis())[0].as<std::int64_t>();
    w.exec_prepared("bump", "players", 1);
    w.commit();
    return id;
}

std::optional<Player> PostgresStore::PlayerByToken(std::string_view tokenHash) {
    pqxx::nontransaction n(*conn_);
    const pqxx::result r = n.exec_prepared("player_by_token", S(tokenHash));
    if (r.empty()) return std::nullopt;
    return Player{r[0][0].as<std::int64_t>(), r[0][1].as<std::string>()};
}

// An unknown id updates no row and raises no error. Boards join players for the name, so a new
// name shows on the next read without touching bests.
void PostgresStore::SetName(std::int64_t playerId, std::string_view name) {
    pqxx::work w(*conn_);
    w.exec_prepared("player_name", playerId, S(name));
    w.commit();
}

// True for rejected replays as well as accepted ones. Another server may store the same hash right
// after this check, so the unique constraint met by the inserts has the final say.
bool PostgresStore::ReplaySeen(std::string_view replayHash) {
    pqxx::nontransaction n(*conn_);
    return !n.exec_prepared("replay_seen", S(replayHash)).empty();
}

// Stores the run, and changes the board only if the score beats the player's best. All of it
// commits as one unit; the rank is read afterwards.
RunOutcome PostgresStore::AddRun(const AcceptedRun& run) {
    RunOutcome out;
    const std::int64_t now = NowMillis();
    {
        pqxx::work w(*conn_);
        // Marks the replay as raw bytes for the BYTEA column, so zero bytes in it are not taken as
        // the end of a text.
        const pqxx::binarystring replay(run.replay);
        const pqxx::result ins = w.exec_prepared("run_new", run.playerId, run.board.mode, run.board.level,
                                                 run.score, run.replayHash, run.frames, replay, now);
        // The hash is already stored, perhaps by a rejected run. Leaving here rolls back, and best
        // and rank keep their default values.
        if (ins.affected_rows() == 0) {
            out.duplicate = true;
            return out;
        }
        const pqxx::result old = w.exec_prepared("best_lock", run.board.mode, run.board.level, run.playerId);
        const bool had = !old.empty();
        const std::int64_t oldScore = had ? old[0][0].as<std::int64_t>() : 0;
        // An equal score is not an improvement: the row keeps its earlier reached time, and with
        // it the player's place among ties.
        if (!had || run.score > oldScore) {
            w.exec_prepared("best_set", run.board.mode, run.board.level, run.playerId, run.score, -run.score,
                            now);
            // Moves the player from one score to the other. Going from 700 to 900 takes one from
            // the count at 700 and adds one at 900, so each player is counted once per board.
            if (had) w.exec_prepared("count_add", run.board.mode, run.board.level, oldScore, -1);
            w.exec_prepared("count_add", run.board.mode, run.board.level, run.score, 1);
        }
        w.exec_prepared("bump", "runs_verified", 1);
        w.commit();
        out.best = had ? std::max(oldScore, run.score) : run.score;
    }
    // libpqxx allows one open transaction object per connection, and RankOf opens its own, so the
    // block above must have closed first. The rank belongs to the player's best, even if this run
    // did not improve it.
    out.rank = RankOf(run.board, run.playerId);
    return out;
}

// False means the hash was already stored, and the counter is left alone.
bool PostgresStore::AddRejectedRun(std::int64_t playerId, std::string_view replayHash,
                                   std::string_view reason) {
    pqxx::work w(*conn_);
    const pqxx::result r = w.exec_prepared("run_rejected", playerId, S(replayHash), S(reason), NowMillis());
    if (r.affected_rows() == 0) return false;
    w.exec_prepared("bump", "runs_rejected", 1);
    w.commit();
    return true;
}

std::vector<BoardEntry> PostgresStore::Top(const BoardKey& board, int count) {
    pqxx::nontransaction n(*conn_);
    std::vector<BoardEntry> out;
    for (const auto& row : n.exec_prepared("top", board.mode, board.level, count))
        out.push_back({static_cast<std::int64_t>(out.size()) + 1, row[0].as<std::int64_t>(),
                       row[1].as<std::string>(), row[2].as<std::int64_t>()});
    return out;
}

// The rank is 1 plus the players with a higher score plus the ties ahead. With scores 900, 700 and
// 700, the later 700 gets 1 + 1 + 1 = 3. A player without a best on this board gets 0.
std::int64_t PostgresStore::RankOf(const BoardKey& board, std::int64_t playerId) {
    pqxx::nontransaction n(*conn_);
    const pqxx::result pos = n.exec_prepared("position", board.mode, board.level, playerId);
    if (pos.empty()) return 0;
    const auto ns = pos[0][0].as<std::int64_t>();
    const auto t = pos[0][1].as<std::int64_t>();
    // ns is the negated score, so -ns gives back the score that rank_above compares with.
    return 1 + n.exec_prepared("rank_above", board.mode, board.level, -ns)[0][0].as<std::int64_t>() +
           n.exec_prepared("rank_ties", board.mode, board.level, ns, t, playerId)[0][0].as<std::int64_t>();
}

// Returns at most radius entries on either side with the player between them, best rank first, or
// an empty list if the player is not on the board.
std::vector<BoardEntry> PostgresStore::Around(const BoardKey& board, std::int64_t playerId, int radius) {
    std::vector<BoardEntry> out;
    pqxx::work w(*conn_); // one snapshot for the rank and the neighbours
    const pqxx::result pos = w.exec_prepared("position", board.mode, board.level, playerId);
    if (pos.empty()) return out;
    const auto ns = pos[0][0].as<std::int64_t>();
    const auto t = pos[0][1].as<std::int64_t>();
    const std::int64_t rank =
        1 + w.exec_prepared("rank_above", board.mode, board.level, -ns)[0][0].as<std::int64_t>() +
        w.exec_prepared("rank_ties", board.mode, board.level, ns, t, playerId)[0][0].as<std::int64_t>();
    const pqxx::result up = w.exec_prepared("above", board.mode, board.level, ns, t, playerId, radius);
    // Walks from the farthest neighbour to the nearest. At rank 10 with two rows, up[1] gets rank
    // 8 and up[0] rank 9. The test comes before the decrement, so an empty result skips the loop
    // even with an unsigned index.
    for (auto i = up.size(); i-- > 0;)
        out.push_back({rank - static_cast<std::int64_t>(i) - 1,
                       up[static_cast<pqxx::result::size_type>(i)][0].as<std::int64_t>(),
                       up[static_cast<pqxx::result::size_type>(i)][1].as<std::string>(),
                       up[static_cast<pqxx::result::size_type>(i)][2].as<std::int64_t>()});
    out.push_back({rank, playerId, w.exec_prepared("name_of", playerId)[0][0].as<std::string>(),
                   pos[0][2].as<std::int64_t>()});
    std::int64_t r = rank;
    for (const auto& row : w.exec_prepared("below", board.mode, board.level, ns, t, playerId, radius))
        out.push_back({++r, row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::int64_t>()});
    w.commit();
    return out;
}

// Stores the batch in one transaction, so after an exception none of it is kept and it can be sent
// again. An id repeated within the batch counts as a duplicate too.
EventsOutcome PostgresStore::AddEvents(std::int64_t playerId, const std::vector<Event>& events) {
    EventsOutcome out;
    pqxx::work w(*conn_);
    const std::int64_t now = NowMillis();
    for (const Event& e : events) {
        if (w.exec_prepared("event_new", e.id, playerId, e.body, now).affected_rows() > 0)
            ++out.stored;
        else
            ++out.duplicates;
    }
    // One update for the whole batch, placed last because it locks the shared counter row until
    // commit.
    if (out.stored) w.exec_prepared("bump", "events_stored", out.stored);
    w.commit();
    return out;
}

// A crash report or a feedback message through its prepared statement; `counter` counts the ones
// stored.
bool PostgresStore::addReport(const char* statement, const char* counter, std::int64_t playerId,
                              std::string_view clientId, std::string_view body) {
    pqxx::work w(*conn_);
    // An empty id becomes NULL. The unique index does not treat NULLs as equal, so reports without
    // an id are all stored, while a repeated id is dropped and gives false.
    const std::optional<std::string> id =
        clientId.empty() ? std::nullopt : std::optional<std::string>(S(clientId));
    const bool stored = w.exec_prepared(statement, playerId, S(body), NowMillis(), id).affected_rows() > 0;
    if (stored) w.exec_prepared("bump", counter, 1);
    w.commit();
    return stored;
}

bool PostgresStore::AddCrash(std::int64_t playerId, std::string_view clientId, std::string_view body) {
    return addReport("crash_new", "crashes", playerId, clientId, body);
}

bool PostgresStore::AddFeedback(std::int64_t playerId, std::string_view clientId, std::string_view body) {
    return addReport("feedback_new", "feedback", playerId, clientId, body);
}

// The names must match the rows inserted by the first migration; a row with another name is
// ignored.
Counters PostgresStore::ReadCounters() {
    pqxx::nontransaction n(*conn_);
    Counters c;
    for (const auto& row : n.exec_prepared("counters")) {
        const std::string name = row[0].as<std::string>();
        const auto v = row[1].as<std::int64_t>();
        if (name == "events_stored") c.eventsStored = v;
        if (name == "runs_verified") c.runsVerified = v;
        if (name == "runs_rejected") c.runsRejected = v;
        if (name == "players") c.players = v;
        if (name == "crashes") c.crashes = v;
        if (name == "feedback") c.feedback = v;
    }
    return c;
}

// Gives each score its own new player, in batches that commit separately. For 120000 scores the
// batches start at 0, 50000 and 100000, the last with 20000 rows. A failure keeps the batches
// already committed.
void PostgresStore::SeedBoard(const BoardKey& board, const std::vector<std::int64_t>& scores) {
    std::size_t i = 0;
    while (i < scores.size()) {
        const std::size_t end = std::min(scores.size(), i + 50000);
        pqxx::work w(*conn_);
        const std::int64_t now = NowMillis();
        const pqxx::result ids =
            w.exec_prepared("seed_player", now, std::to_string(i), static_cast<std::int64_t>(end - i));
        // Loads the rows through COPY, which is much faster than an insert per row.
        pqxx::stream_to bests(
            w, "bests",
            std::vector<std::string>{"mode", "level", "player_id", "score", "neg_score", "reached"});
        // Gathers equal scores first, so score_counts gets one upsert per distinct score in the
        // batch.
        std::map<std::int64_t, std::int64_t> counts;
        for (std::size_t k = 0; k < end - i; ++k) {
            const std::int64_t s = scores[i + k];
            // Each row gets its own reached time within the batch: index 0 gets now, index 1 gets
            // now - 1. Of two equal scores in a batch, the later index therefore ranks higher.
            bests << std::make_tuple(board.mode, board.level,
                                     ids[static_cast<pqxx::result::size_type>(k)][0].as<std::int64_t>(), s,
                                     -s, now - static_cast<std::int64_t>(i + k));
            ++counts[s];
        }
        // The COPY occupies the connection until it is completed, so the count_add statements
        // below cannot run before this.
        bests.complete();
        for (const auto& [s, n] : counts)
            w.exec_prepared("count_add", board.mode, board.level, s, n);
        w.exec_prepared("bump", "players", static_cast<std::int64_t>(end - i));
        w.commit();
        i = end;
    }
    // A board filled at once: the planner's figures and the visibility map brought up to date now
    // rather than whenever autovacuum comes by, so the first reads already run index-only.
    pqxx::nontransaction n(*conn_);
    // VACUUM refuses to run inside a transaction block, hence the nontransaction, which sends each
    // statement on its own.
    n.exec("VACUUM ANALYZE bests");
    n.exec("VACUUM ANALYZE score_counts");
    n.exec("VACUUM ANALYZE players");
}

} // namespace tdserver
