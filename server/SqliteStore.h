/*
 * Declares the Store that works on one SQLite database through a single connection handle. The
 * constructor is private, so outside code gets an instance from Open, and OpenStore then runs
 * Migrate on it before handing it out. The connection and the map of statements belong to the
 * instance and are shared by its methods, which is why one object serves one thread at a time.
 */
#pragma once
#include "server/Store.h"
#include <map>
#include <memory>

// Forward declarations keep sqlite3.h out of the files that include this header; pointers need no
// more.
struct sqlite3;
struct sqlite3_stmt;

namespace tdserver {

struct PendingEvents;

class SqliteStore final : public Store {
public:
    static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string& error);
    ~SqliteStore() override;

    bool Migrate(std::string& error) override;
    int SchemaVersion() override;
    std::int64_t CreatePlayer(std::string_view tokenHash, std::string_view name) override;
    std::optional<Player> PlayerByToken(std::string_view tokenHash) override;
    void SetName(std::int64_t playerId, std::string_view name) override;
    bool ReplaySeen(std::string_view replayHash) override;
    RunOutcome AddRun(const AcceptedRun& run) override;
    bool AddRejectedRun(std::int64_t playerId, std::string_view replayHash, std::string_view reason) override;
    std::vector<BoardEntry> Top(const BoardKey& board, int count) override;
    std::int64_t RankOf(const BoardKey& board, std::int64_t playerId) override;
    std::vector<BoardEntry> Around(const BoardKey& board, std::int64_t playerId, int radius) override;
    EventsOutcome AddEvents(std::int64_t playerId, const std::vector<Event>& events) override;
    bool AddCrash(std::int64_t playerId, std::string_view clientId, std::string_view body) override;
    bool AddFeedback(std::int64_t playerId, std::string_view clientId, std::string_view body) override;
    Counters ReadCounters() override;
    void SeedBoard(const BoardKey& board, const std::vector<std::int64_t>& scores) override;

private:
    // Incomplete here, so the destructor must be defined where Stmt is complete: destroying stmts_
    // deletes through unique_ptr<Stmt>.
    struct Stmt;
    class Tx;
    explicit SqliteStore(std::string path);
    bool exec(const char* sql, std::string& error);
    void run(const char* sql); // throws
    sqlite3_stmt* prepare(const char* sql);
    int step(sqlite3_stmt* s);
    void writeEvents(const std::vector<PendingEvents*>& group);
    void bumpCounter(const char* name, std::int64_t by);
    bool addReport(const char* sql, const char* counter, std::int64_t playerId, std::string_view clientId,
                   std::string_view body);
    // Fills in the negScore and reached pair that rankAt takes.
    bool position(const BoardKey& board, std::int64_t playerId, std::int64_t& negScore,
                  std::int64_t& reached);
    std::int64_t rankAt(const BoardKey& board, std::int64_t playerId, std::int64_t negScore,
                        std::int64_t reached);

    std::string path_;
    sqlite3* db_ = nullptr;
    // The map compares addresses, not text, so a key must outlive its entry, and equal texts at
    // two addresses are two entries.
    std::map<const char*, std::unique_ptr<Stmt>> stmts_; // keyed by the statement's text literal
};

} // namespace tdserver
