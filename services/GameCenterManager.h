#pragma once
// The leaderboard: signs the player in to the games service once per app run, reports
// endless scores while signed in and opens the service's leaderboard screen.
#include "framework/MonoSingleton.h"
#include "platform/GamesService.h"
#include <string>

class GameCenterManager : public CorvidGames::MonoSingleton<GameCenterManager> {
public:
    // The service's id of the game's one board (a build setting).
    std::string LeaderboardId;

    GameCenterManager();

    bool IsLoginSuccessful() const { return isLoginSuccessful_; }
    // The sign-in has been asked and has not answered yet.
    bool IsSigningIn() const { return waiting_; }
    static const HalyardSDK::GamesClientConfiguration& ClientConfiguration();

    void Init() override { AuthenticateUser(); }
    void AuthenticateUser();
    void ShowLeaderboard();
    void PostScoreOnLeaderBoard(int myScore);
    void Update() override;

    // The service chosen at start-up; not owning. Without one, a null service answers.
    static void SetService(HalyardSDK::IGamesService* service);
    static HalyardSDK::IGamesService& Service();

private:
    bool isLoginSuccessful_ = false;
    bool waiting_ = false;
};
