#pragma once
// The game's own scenes: the loader scene (the managers that live for the whole
// run of the app) and the two content scenes, "Menu" at launch and "GameScene"
// on every restart, which both show the track behind the start screen.
#include "common/GameSettings.h"
#include "levels/LevelTypes.h"
#include "market/CarVaryGroup.h"
#include "progress/BaseChallengeGroup.h"
#include "progress/DailyRewardsManager.h"
#include "progress/UpgradeManager.h"
#include "track/RoadFactory.h"
#include <string>
#include <string_view>
#include <vector>

namespace HalyardSDK {
class DesktopGamesService;
}
namespace td {
class Engine;
struct PostEffects;
} // namespace td

constexpr const char* kLoaderScene = "Loader";

// Tuning and catalogues, loaded once at start-up.
struct GameContent {
    GameSettings settings;
    CarVaryGroup cars;
    CarVaryGroup roads;
    BaseChallengeGroup missions;
    DailyRewardsSettings daily;
    CorvidGames::Upgrade::UpgradeContent upgrades;
    StandartVaryGroup roadLevels;
    std::vector<CorvidGames::BaseLevel> levels;
    std::vector<std::string> errors;
    // False with every problem in errors (file, record, field).
    bool Load();
};

struct GameOptions {
    GameContent* content = nullptr;
    td::PostEffects* post = nullptr;
    bool autopilot = false;
    int autopilotNoiseMs = 0;
    // The autopilot ends runs that complete the active mission (see Autopilot::chaseMissions).
    bool autopilotChasesMissions = true;
    bool autopilotDecline = false;
    // Shows the leaderboard the desktop games service keeps; null in tests.
    HalyardSDK::DesktopGamesService* games = nullptr;
    // A level to play from the start (index into the level list), level mode on for this
    // process only; -1: the game's own choice.
    int startLevel = -1;
    // The ghost of the best run: 1 on, 0 off, -1 as the stored "GHOST" setting says.
    int ghost = -1;
    // The save folder; the feedback form keeps its messages there. Empty: nowhere.
    std::string dataDir;
};

void RegisterGameScenes(td::Engine& engine, const GameOptions& options);
// Names every screen and popup that --open can show (framework/ScreenDirectory.h).
void RegisterGameScreens();

// Loads the scene a launch starts in: the loader (empty name), or any registered scene. A
// content scene ("Menu", "GameScene") comes with the loader scene first, as after a launch:
// its pool, pictures and permanent objects. Null for an unknown name.
td::Scene* LoadStartScene(td::Engine& engine, std::string_view name);

struct RunSummary {
    int runs = 0;
    int bestScore = 0;
    int lastScore = 0;
    int drifts = 0;
    int perfectDrifts = 0;
    int crashes = 0;
    int turns = 0;
    int transitions = 0;
    int coinsEarned = 0;
    int continues = 0; // revivals after a crash
};
// What the run recorder of the loader scene has seen so far.
RunSummary CollectRunSummary();
