#pragma once
// The trail effects around the car that live outside the car's own object:
// the pooled tyre marks, the speed lines of a road-level transition and the
// speed gauge of level mode.
namespace td {
class Engine;
class SceneObject;
} // namespace td
namespace CorvidGames {
class ObjectPooler;
}
class CarTachometer;
class SpeedParticle;

// Adds the tyre marks to a pool (a drift takes two; they come back after their fade).
void AddWheelTrailPoolEntry(CorvidGames::ObjectPooler& pooler, int count = 12);

// Speed lines hung under the game camera, idle until a transition starts them.
SpeedParticle* BuildSpeedLines(td::Engine& engine, td::SceneObject* camObj);

// The gauge on its own canvas at the bottom of the screen, built invisible.
CarTachometer* BuildCarTachometer(td::Engine& engine, int sortOrder = 5);
