#pragma once
// What the game server keeps, behind one interface with two stores: an embedded SQLite file
// (one server) and PostgreSQL (any number of servers on one database). Every write method
// commits before it returns, so what the server acknowledges survives a kill. Every query
// is a prepared statement; nothing from a request is ever spliced into SQL text.
//
// Schema versions are applied in order by Migrate() and recorded in schema_version, so an
// old database is brought forward when a newer server opens it.
//
// One Store object is used by one thread at a time; the server keeps a pool of them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tdserver {

// A board is a mode and, in level mode, the level's number (0 for endless).
struct BoardKey {
    std::string mode; // "endless" or "level"
    int level = 0;
};

struct Player {
    std::int64_t id = 0;
    std::string name;
};

struct BoardEntry {
    std::int64_t rank = 0;
    std::int64_t playerId = 0;
    std::string name;
    std::int64_t score = 0;
};

// A run the verifiers accepted.
struct AcceptedRun {
    std::int64_t playerId = 0;
    BoardKey board;
    std::int64_t score = 0;
    std::string replayHash; // hex SHA-256 of the replay file, unique
    std::string replay;     // the file itself, kept for whoever wants to watch it
    std::int64_t frames = 0;
};

struct RunOutcome {
    bool duplicate = false; // this replay was submitted before: nothing stored
    std::int64_t rank = 0;  // the player's rank on the board after the run
    std::int64_t best = 0;  // the player's best on the board after the run
};

struct Event {
    std::string id;   // the client's UUID
    std::string body; // the event as JSON text
};

struct EventsOutcome {
    int stored = 0;
    int duplicates = 0;
};

// The figures /metrics reports, read from the database.
struct Counters {
    std::int64_t eventsStored = 0;
    std::int64_t runsVerified = 0;
    std::int64_t runsRejected = 0;
    std::int64_t players = 0;
    std::int64_t crashes = 0;
    std::int64_t feedback = 0;
};

class Store {
public:
    virtual ~Store() = default;

    // Brings the schema to the newest version; false with a message.
    virtual bool Migrate(std::string& error) = 0;
    virtual int SchemaVersion() = 0;

    // A new player holding the token whose hash is given; the id.
    virtual std::int64_t CreatePlayer(std::string_view tokenHash, std::string_view name) = 0;
    virtual std::optional<Player> PlayerByToken(std::string_view tokenHash) = 0;
    virtual void SetName(std::int64_t playerId, std::string_view name) = 0;

    // True when a replay with this hash has been submitted (accepted or not).
    virtual bool ReplaySeen(std::string_view replayHash) = 0;
    virtual RunOutcome AddRun(const AcceptedRun& run) = 0;
    // A run whose re-simulation disagreed with its claim: counted and kept for a look.
    // False when the same file had already been submitted.
    virtual bool AddRejectedRun(std::int64_t playerId, std::string_view replayHash,
                                std::string_view reason) = 0;

    // Best first; ties go to whoever reached the score first.
    virtual std::vector<BoardEntry> Top(const BoardKey& board, int count) = 0;
    // The player's rank, 0 when the player has no score on the board.
    virtual std::int64_t RankOf(const BoardKey& board, std::int64_t playerId) = 0;
    // `radius` entries above and below the player (the player in the middle); empty when the
    // player has no score on the board.
    virtual std::vector<BoardEntry> Around(const BoardKey& board, std::int64_t playerId, int radius) = 0;

    // Stores each event whose id is new, in one commit.
    virtual EventsOutcome AddEvents(std::int64_t playerId, const std::vector<Event>& events) = 0;
    // A report or message under the client's id (a UUID, or empty for none): one sent again
    // because its answer was lost is stored once. False when the id was stored before.
    virtual bool AddCrash(std::int64_t playerId, std::string_view clientId, std::string_view body) = 0;
    virtual bool AddFeedback(std::int64_t playerId, std::string_view clientId, std::string_view body) = 0;

    virtual Counters ReadCounters() = 0;

    // For the benchmarks: `count` players with the given scores on one board, in large commits.
    virtual void SeedBoard(const BoardKey& board, const std::vector<std::int64_t>& scores) = 0;
};

// "sqlite:PATH" or "postgres://..." (also "postgresql://..."); null with a message.
std::unique_ptr<Store> OpenStore(const std::string& url, std::string& error);
// True for a URL OpenStore understands.
bool IsStoreUrl(std::string_view url);

// The wall clock in milliseconds since 1970, as the stores record when a row was written.
std::int64_t NowMillis();

} // namespace tdserver
