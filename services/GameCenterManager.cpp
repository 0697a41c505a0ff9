/*
 * Passes sign-in, scores and the leaderboard screen to whichever games service is installed. The
 * sign-in's answer comes back through a callback that sets isLoginSuccessful_, and that flag
 * decides whether scores are sent.
 */
#include "services/GameCenterManager.h"
#include "PublisherSettings.h"
#include "engine/core/Log.h"

namespace {
// The owner must reset this through SetService(nullptr) before destroying the service.
HalyardSDK::IGamesService* g_service = nullptr;
} // namespace

GameCenterManager::GameCenterManager() : LeaderboardId(TD_LEADERBOARD_ID) {}

const HalyardSDK::GamesClientConfiguration& GameCenterManager::ClientConfiguration() {
    static const HalyardSDK::GamesClientConfiguration config{};
    return config;
}

void GameCenterManager::SetService(HalyardSDK::IGamesService* service) {
    g_service = service;
}

// Falls back to a shared null service, so callers need no null check.
HalyardSDK::IGamesService& GameCenterManager::Service() {
    static HalyardSDK::NullGamesService none;
    return g_service ? *g_service : none;
}

void GameCenterManager::AuthenticateUser() {
    HalyardSDK::IGamesService& s = Service();
    s.Initialize(ClientConfiguration());
    s.SetDebugLog(true);
    s.Activate();
    // Set before the call, so that an answer given inside Authenticate is not overwritten.
    waiting_ = true;
    s.Authenticate([this](bool success) {
        waiting_ = false;
        td::Log::Info(std::string("GoogleGame Login result: ") + (success ? "True" : "False"));
        isLoginSuccessful_ = success;
    });
}

void GameCenterManager::Update() {
    // Answers of the service (a sign-in, a board that was asked for) arrive here; cheap when none wait.
    Service().Poll();
}

void GameCenterManager::PostScoreOnLeaderBoard(int myScore) {
    // A score posted before sign-in succeeds is dropped, not queued.
    if (!isLoginSuccessful_) return;
    Service().ReportScore(myScore, LeaderboardId);
}

void GameCenterManager::ShowLeaderboard() {
    Service().ShowLeaderboard(LeaderboardId, HalyardSDK::LeaderboardTimeSpan::AllTime, [](bool) {});
}
