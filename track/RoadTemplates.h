#pragma once
// The templates of the four road pieces, as prefab builders for the pool.
//
// Geometry (unmirrored; left turns are the same pieces with x scale -1). Every
// piece starts at its origin heading +y; the road is 3 wide with a wall along
// each side that is switched on when the car enters.
//   straight   4.25 long; EndPoint (0, 4.25) heading +y
//   quarter    pivot (4.575, 0); EndPoint (4.575, 4.575) heading +x; index point at 45 deg
//   U-turn     pivot (3.305, 0); EndPoint (6.61, 0) heading -y; index point at the top
//   back turn  entry leg up to the pivot's height 5.4315, pivot (3.305, 5.4315), a loop of
//              270 degrees to (3.305, 2.1265), then an exit leg heading -x over the entry leg
//              (crossing centred on (0, 2.1265)) to EndPoint (-2.1265, 2.1265). Perfect and
//              out point at the loop's end; the sort-changing index point halfway round the
//              loop (45 deg from the pivot), between the two crossings. Entry-leg and first
//              half-loop walls lie on the piece's layer, second half-loop and exit-leg walls
//              on the other one.
#include "engine/core/Engine.h"
#include "track/TrackArt.h"
#include <memory>

namespace RoadTemplates {

constexpr float kRoadWidth = 3.0f;
constexpr float kHalfWidth = kRoadWidth / 2;
constexpr float kWallThickness = 0.12f;
constexpr float kStraightLength = 4.25f;
constexpr float kQuarterRadius = 4.575f;
constexpr float kCircleRadius = 3.305f;
constexpr float kBackTurnPivotHeight = 4.25f * 1.278f;
constexpr float kBackTurnCrossingY = kBackTurnPivotHeight - kCircleRadius;
constexpr float kBackTurnSortChangerDeg = 45.0f;
// Depth of the entry trigger and of the index-point zones along the road.
constexpr float kTriggerDepth = 0.6f;
// Longest wall box along an arc.
constexpr float kWallSegment = 0.6f;

// Each builds one piece under `parent`; art may be null (no pictures, for tests and tools).
td::SceneObject* BuildDirectRoad(td::SceneObject* parent, const TrackArt* art);
td::SceneObject* BuildCurvedRoad(td::SceneObject* parent, const TrackArt* art);
td::SceneObject* BuildWholeCircleRoad(td::SceneObject* parent, const TrackArt* art);
td::SceneObject* BuildHalfTurnRoad(td::SceneObject* parent, const TrackArt* art);

// The same as prefabs that keep the art alive.
td::Prefab DirectRoadPrefab(std::shared_ptr<const TrackArt> art);
td::Prefab CurvedRoadPrefab(std::shared_ptr<const TrackArt> art);
td::Prefab WholeCircleRoadPrefab(std::shared_ptr<const TrackArt> art);
td::Prefab HalfTurnRoadPrefab(std::shared_ptr<const TrackArt> art);

} // namespace RoadTemplates
