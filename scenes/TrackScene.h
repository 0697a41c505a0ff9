#pragma once
// Builds the driving part of a game scene: the pool entries of the four road
// pieces, the road factory with its colour levels, the player's car and four
// opponent car slots (inactive; racing levels show them).
//
// Call it while building the scene, before the pooler's first frame (the pool
// fills itself then). The game manager takes playerCar as its car (cars[0] and
// any type without an object of its own) and aiCars as its opponent slots.
#include "common/SharedTypes.h"
#include "market/RoadLook.h"
#include <memory>
#include <string>
#include <vector>

namespace td {
class Engine;
class SceneObject;
} // namespace td
namespace CorvidGames {
class ObjectPooler;
}
class Car;
class RoadFactory;
class StandartVaryGroup;
class TrackArt;

struct TrackSetup {
    // Road skins in catalogue order; empty paints the default look as skin 0.
    std::vector<RoadLook> roadLooks;
    int poolCount = 20;
    // The colour levels, already loaded and checked (the game loads them with its other
    // content); without them BuildTrack reads roadLevelsPath (empty: assets/data/road_levels.json).
    const StandartVaryGroup* roadLevels = nullptr;
    std::string roadLevelsPath;
    // The pool to add the road entries to; none makes one.
    CorvidGames::ObjectPooler* pooler = nullptr;
    // A pool that outlives the scene already holds the road entries: give its art and skip them.
    std::shared_ptr<const TrackArt> art;
    bool addPoolEntries = true;
    // Without pictures the track is physics and logic only (tests, tools).
    bool withArt = true;
    int opponentSlots = 4;
};

struct TrackScene {
    CorvidGames::ObjectPooler* pooler = nullptr;
    RoadFactory* factory = nullptr;
    td::SceneObject* roads = nullptr;
    td::SceneObject* highScoreLine = nullptr;
    Car* playerCar = nullptr;
    std::vector<Car*> aiCars;
    std::shared_ptr<const TrackArt> art;
};

// Where the player's car starts: on the third piece laid, a little past its entry.
constexpr float kCarStartY = 0.6f;

TrackScene BuildTrack(td::Engine& engine, const TrackSetup& setup = {});

// One car: a dynamic body without gravity, a capsule trigger, its picture, shadow, rope,
// smoke, crash and transition emitters and light trail. Opponents are tagged "AICar".
// `type` picks the car's own class (PoliceCar, BatCar, PinkCar, RainbowCar; the others are a
// plain Car); DressSpecialCar adds the looks of its type.
Car* BuildCar(td::Engine& engine, const char* name, bool opponent, int carId, const TrackArt* art,
              td::SceneObject* parent = nullptr, CarTypes type = CarTypes::NormalCar);

// Adds the four road kinds to a pool that has not filled itself yet.
void AddRoadPoolEntries(CorvidGames::ObjectPooler& pooler, const std::shared_ptr<const TrackArt>& art,
                        int roadsOnGround);
