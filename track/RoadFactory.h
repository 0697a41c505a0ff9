#pragma once
// Lays the track from pooled pieces. In endless play it starts with a fixed
// opening, keeps poolCount pieces on the ground and recycles the oldest as the
// car nears the end, choosing each new piece at random under rules that keep
// the track from turning back on itself too often; as the score grows it lays a
// run of straights into the next colour level. In level mode it lays the whole
// level at once. It also decides which pin each car may hook onto: the first
// pin at or just after the piece the car entered last.
#include "common/SharedTypes.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "framework/MonoSingleton.h"
#include "framework/VaryGroup.h"
#include <string>
#include <vector>

namespace td {
class SceneObject;
}

class DirectRoad;
class Pin;
class RoadObject;
class RoadRider;
class TransitionEffect;

// A colour level of the endless track.
struct RoadLevelFeature {
    td::Color BackgroundColor{0.1f, 0.1f, 0.15f, 1};
    td::Color TextColor{1, 1, 1, 1};
    int SpawnCount = 0; // not read
    // The run moves into this level once more than this many index points have been laid.
    int PointToChange = 0;
    bool operator==(const RoadLevelFeature&) const = default;
};

// The four strings of a level's road entry: piece types, coin flags, coin slots and obstacle
// slots, each a list of whole numbers separated by single spaces.
struct LevelRoadStrings {
    std::string LevelRoadString, ShowCoinString, CoinPositionString, ObstacleString;
};

class StandartVaryGroup : public CorvidGames::VaryGroup<RoadLevelFeature> {
public:
    // Reads assets/data/road_levels.json (or `path`); false, with every problem logged
    // naming the file, the record and the field (and appended to `errors`), when it is
    // missing or malformed. A broken file changes nothing.
    bool Load(const std::string& path = {}, std::vector<std::string>* errors = nullptr);
    // The same for text already in memory; `name` stands for the file in messages.
    bool Parse(const std::string& name, const std::string& text, std::vector<std::string>* errors = nullptr);
};

class RoadFactory : public CorvidGames::MonoSingleton<RoadFactory> {
public:
    // Level mode and the kind of the current level, set by the level subsystem.
    static inline bool LevelModeOn = false;
    static inline LevelModeTypes CurrentLevelType = LevelModeTypes::Timing;
    // Colour level shown in level mode (one per process).
    static inline int colorLevel = 0;
    static constexpr int kCarSlots = 5;

    // ---- configured ----
    // The camera's transition zoom and the speed lines.
    TransitionEffect* levelUIHandler = nullptr;
    TransitionEffect* speedParticle = nullptr;
    // Receives the background colour: (colour, fade seconds; 0 = at once). The camera's
    // background handler listens.
    td::Callback<td::Color, float> camBackground;
    StandartVaryGroup roadLevels;
    td::SceneObject* roadsParent = nullptr;
    int poolCount = 20;
    td::SceneObject* highScoreLine = nullptr;
    RoadRider* currentCar = nullptr;
    std::vector<RoadRider*> currentCars = std::vector<RoadRider*>(kCarSlots, nullptr);
    int currentRoadLevel = 0;
    int transitionRoadCount = 10;
    // The current level's road strings, laid whole by RestartRoad in level mode.
    LevelRoadStrings levelRoads;
    // The best score to mark with the best-score line; read from the user data when negative.
    float bestScoreOverride = -1;

    // ---- queries ----
    const std::vector<RoadObject*>& ActiveRoads() const { return activeRoads; }
    RoadObject* LastEnteredRoad() const { return lastEnteredRoad; }
    int SpawnedRoadCount() const { return spawnedRoadCount; }
    int PointCount() const { return pointCount; }
    int CurrentColorLevel() const { return currentColorLevel; }
    bool IsInTransition() const { return isInTransition; }
    bool IsRoadHigh() const { return isRoadHigh; }
    int TurnCount() const { return turnCount; }
    int ReverseTurnCount() const { return reverseTurnCount; }
    int StraightCount() const { return straightCount; }
    bool CanAddBackTurn() const { return canAddBackTurn; }
    int ForceToSpawnStraightCount() const { return forceToSpawnStraightCount; }
    int SpawnedAfterTransitionStart() const { return spawnedAfterTransitionStart; }
    int SpawnedAfterTransitionEnd() const { return spawnedAfterTransitionEnd; }

    // ---- laying ----
    void RestartRoad();
    void SpawnWithType(RoadTypes type, bool isEndLine, bool isShowCoin, int position, int obstaclePosition);
    void PickARandomRoad();
    void IncreaseAddedCount(RoadTypes type);
    RoadObject* SpawnStraightRoad(bool isEndLine, bool isShowCoin, int position, int obstaclePosition);
    RoadObject* SpawnTurnRoad(bool isLeft, bool isShowCoin, int position);
    RoadObject* SpawnFullTurnRoad(bool isLeft, bool isShowCoin, int position);
    RoadObject* SpawnBackRoad(bool isLeft, bool isShowCoin, int position);
    void SetupRoad(RoadObject* road);
    // The candidate types of the next random pick (before the straight forcing), given the
    // one-in-three back-turn draw.
    void CandidateTypes(bool backTurnDraw, std::vector<RoadTypes>& out) const;

    // ---- cars and pins ----
    void CarEntered(RoadObject* road, RoadRider* car);
    void UpdateActivePin();
    void UpdateActivePin(int carId);
    void UpdateLastEnterRoads(RoadObject* road, RoadRider* car);
    Pin* GetActivePin() const;
    Pin* GetActivePin(int carId) const;
    RoadObject* GetActiveRoad() const { return lastActivePinRoad; }
    RoadObject* GetActiveRoad(int carId) const;
    RoadObject* GetNextStraightRoad() const;
    int GetIndexOfCurrentRoad(const RoadObject* road) const;

    // ---- whole track ----
    void CleanAllRoads();
    void HandlePerfectRoads();
    void SetBackgroundColor();
    td::Color GetCurrentLevelColor() const;
    void ShowLevelFinishFireworks();

    // For tests and tools: a counter state to pick from.
    void SetChoiceCounters(int turn, int reverseTurn, int straight, bool backTurnAllowed, int forceStraight);

protected:
    void Awake() override; // own creation handler
    void Start() override;
    void OnDestroy() override;

private:
    static bool IsTurn(RoadTypes t) { return t != RoadTypes::Straight; }
    int IndexOf(const RoadObject* road) const;
    template <class T> T* TakePiece(const char* key);
    void Subscribe(RoadObject* road);
    void Unsubscribe(RoadObject* road);
    float BestScore() const;
    float DefaultBestScore() const;

    std::vector<RoadObject*> activeRoads;
    RoadObject* lastEnteredRoad = nullptr;
    RoadObject* lastActivePinRoad = nullptr;
    std::vector<RoadObject*> lastEnterRoads = std::vector<RoadObject*>(kCarSlots, nullptr);
    std::vector<RoadObject*> lastActivePinRoads = std::vector<RoadObject*>(kCarSlots, nullptr);
    td::SceneObject* lastRoad = nullptr;
    DirectRoad* lastDirectRoad = nullptr;
    DirectRoad* endLineDirectRoad = nullptr;
    int spawnedRoadCount = 0;
    int pointCount = 0;
    int currentColorLevel = 0;
    bool isInTransition = false;
    int spawnedAfterTransitionStart = 0;
    int spawnedAfterTransitionEnd = 0;
    int forceToSpawnStraightCount = 0;
    int turnCount = 0;
    int reverseTurnCount = 0;
    int straightCount = 0;
    bool canAddBackTurn = false;
    bool isRoadHigh = false;
    // Kept between picks so laying a piece in play allocates nothing.
    std::vector<RoadTypes> candidates_ = std::vector<RoadTypes>(8);
};
