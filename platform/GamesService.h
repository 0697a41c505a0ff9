#pragma once
// The games-service seam: player sign-in and leaderboards. Answers may come later
// than the call; they are always delivered on the main thread, from Poll().
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace HalyardSDK {

struct GamesClientConfiguration {
    bool requestServerAuthCode = false;
    bool hidePopups = false;
};

enum class LeaderboardTimeSpan { AllTime, Weekly, Daily };

struct LeaderboardEntry {
    int rank = 0;
    std::string player;
    std::int64_t score = 0;
    std::int64_t unixMillis = 0; // when the score was reached; 0 when the board does not say
    bool isPlayer = false;       // the local player's own row
};

// What a leaderboard screen shows.
struct LeaderboardView {
    std::string leaderboardId;
    bool signedIn = false;
    std::string player;                // the local player, empty when not signed in
    std::vector<LeaderboardEntry> top; // best first
    int playerRank = 0;                // 0: the player has no score on the board
    std::int64_t playerScore = 0;
    bool world = false;      // the game server's world board, not this device's
    bool serverAway = false; // a game server is set but cannot be reached: this device's board instead
};

class IGamesService {
public:
    virtual ~IGamesService() = default;
    virtual void Initialize(const GamesClientConfiguration& config) = 0;
    virtual void SetDebugLog(bool on) = 0;
    // Makes this service the one social platform the game talks to.
    virtual void Activate() = 0;
    virtual void Authenticate(std::function<void(bool success)> done) = 0;
    // Fire and forget.
    virtual void ReportScore(std::int64_t score, std::string_view leaderboardId) = 0;
    virtual void ShowLeaderboard(std::string_view leaderboardId, LeaderboardTimeSpan span,
                                 std::function<void(bool shown)> done) = 0;
    // Delivers answers that have arrived; cheap when there are none.
    virtual void Poll() {}
};

// For tests and builds without a service: sign-in is refused, scores go nowhere.
class NullGamesService final : public IGamesService {
public:
    void Initialize(const GamesClientConfiguration&) override {}
    void SetDebugLog(bool) override {}
    void Activate() override {}
    void Authenticate(std::function<void(bool)> done) override {
        if (done) done(false);
    }
    void ReportScore(std::int64_t, std::string_view) override {}
    void ShowLeaderboard(std::string_view, LeaderboardTimeSpan, std::function<void(bool)> done) override {
        if (done) done(false);
    }
};

} // namespace HalyardSDK
