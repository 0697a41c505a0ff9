#pragma once
#include "server/Store.h"
#include <memory>

#include <pqxx/connection>

namespace tdserver {

// The shared store: PostgreSQL through libpqxx, one connection per Store object. Any number of
// servers may use one database; the migrations take an advisory lock so that two servers
// starting together apply each version once.
class PostgresStore final : public Store {
public:
    static std::unique_ptr<PostgresStore> Open(const std::string& url, std::string& error);
    ~PostgresStore() override;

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
    PostgresStore() = default;
    void prepareAll();
    bool addReport(const char* statement, const char* counter, std::int64_t playerId,
                   std::string_view clientId, std::string_view body);
    std::unique_ptr<pqxx::connection> conn_;
};

} // namespace tdserver
