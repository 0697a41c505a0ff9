#pragma once
// Where the desktop games service shows its leaderboard: a popup layer of the loader
// scene (which lives for the whole run), over whatever content scene is loaded.
namespace td {
class Engine;
}
namespace HalyardSDK {
class DesktopGamesService;
}

// Builds the layer and hands the service its presenter; a null service builds nothing.
void BuildLeaderboardScreen(td::Engine& engine, HalyardSDK::DesktopGamesService* games);
// The layer exists and can take a popup now.
bool LeaderboardScreenReady();
