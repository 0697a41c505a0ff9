#pragma once
// The desktop games service. Sign-in runs on a worker thread (it opens the board and,
// like a real service, takes a moment and fails without a network); the answer is handed
// to the main thread by Poll(). The leaderboard is a table of the save store,
//   leaderboard(board, player, score, time)
// keeping each player's best score with the time it was reached (Unix milliseconds;
// the earlier of two equal scores ranks first). Showing the board hands
// its top rows and the player's rank to the presenter the game installed.
#include "platform/GamesService.h"
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

namespace HalyardSDK {

class OnlineClient;

class DesktopGamesService final : public IGamesService {
public:
    struct Options {
        std::string databasePath; // the save store's file; ":memory:" for a board that is not kept
        std::string player = "Player";
        bool online = true;
        int signInMs = 600;
        int topCount = 20;
    };
    using Presenter = std::function<bool(const LeaderboardView&)>;

    explicit DesktopGamesService(Options options);
    ~DesktopGamesService() override;

    void Initialize(const GamesClientConfiguration& config) override;
    void SetDebugLog(bool on) override { debugLog_ = on; }
    void Activate() override { active_ = true; }
    void Authenticate(std::function<void(bool)> done) override;
    void ReportScore(std::int64_t score, std::string_view leaderboardId) override;
    void ShowLeaderboard(std::string_view leaderboardId, LeaderboardTimeSpan span,
                         std::function<void(bool)> done) override;
    void Poll() override;

    // With a game server, the leaderboard screen shows its world board (the last one fetched)
    // and falls back to this device's board until there is one. Not owning.
    void SetOnline(OnlineClient* online) { online_ = online; }
    // Answers false when it cannot show the board now.
    void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
    // The board as the screen would show it (main thread).
    LeaderboardView Load(std::string_view leaderboardId);
    bool SignedIn() const { return signedIn_; }
    bool SigningIn() const { return pending_ != nullptr; }

private:
    struct Pending;
    struct WorldWait {
        bool active = false;
        std::chrono::steady_clock::time_point until{};
        std::string leaderboardId;
        std::function<void(bool)> done;
    };
    bool openBoard(std::string& error);
    void present(const LeaderboardView& view, std::function<void(bool)> done);
    void pollWorld();
    void finishSignIn();

    Options options_;
    Presenter presenter_;
    OnlineClient* online_ = nullptr;
    WorldWait worldWait_;
    bool debugLog_ = false, active_ = false, initialized_ = false, signedIn_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* top_ = nullptr;
    sqlite3_stmt* rank_ = nullptr;
    sqlite3_stmt* best_ = nullptr;
    std::unique_ptr<Pending> pending_;
};

} // namespace HalyardSDK
