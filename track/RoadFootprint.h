#pragma once
// The ground a laid piece of road covers, in world space, and the test for
// pieces that lie on top of one another.
//
// A footprint is read from the piece as the factory laid it: its placement and
// mirroring, its end point, pivot and out point; the road is the template's
// width around the centre line those give. Arcs are cut into short convex
// quads, so two footprints overlap when any quad of one reaches into a quad of
// the other by more than a small tolerance.
//
// What may touch: two pieces laid one after the other share their seam (the
// end edge of one is the entry edge of the next) and nothing more. A back turn
// crosses itself on purpose: its exit leg passes over its own entry leg. That
// crossing lies inside the one piece, and a piece is never tested against
// itself; its neighbours get no allowance, so the pieces before and after a
// back turn must keep clear of it like any other two pieces.
#include "common/SharedTypes.h"
#include "engine/core/Math.h"
#include <vector>

class RoadObject;

// A stretch of road surface: a convex quad, corners in order round it.
struct RoadQuad {
    td::Vec2 p[4];
    td::Vec2 min, max;
    td::Vec2 Centre() const { return (p[0] + p[1] + p[2] + p[3]) * 0.25f; }
};

struct RoadFootprint {
    RoadTypes type = RoadTypes::Straight;
    // The centre line in driving order, from the entry to the end point; quads[k] covers the
    // road from centre[k] to centre[k + 1].
    std::vector<td::Vec2> centre;
    std::vector<RoadQuad> quads;
    td::Vec2 min, max;
    // Turning pieces: the pin's place and the radius of the drift circle.
    td::Vec2 pivot;
    float radius = 0;
};

// Where two pieces overlap: their indices in the track and a point inside the overlap.
struct RoadOverlap {
    int first = 0, second = 0;
    td::Vec2 at;
};

namespace RoadFootprints {

// Deeper than this counts as an overlap; seams and rounding stay below it.
constexpr float kTolerance = 0.05f;
// Most degrees of arc one quad covers.
constexpr float kArcStepDeg = 7.5f;

// The footprint of a laid piece (`out` keeps its storage between calls).
void Of(const RoadObject& road, RoadFootprint& out);
RoadFootprint Of(const RoadObject& road);

// How far two footprints reach into each other (0 when apart or only touching), with a
// point of the deepest overlap.
float OverlapDepth(const RoadFootprint& a, const RoadFootprint& b, td::Vec2* at = nullptr);
inline bool Overlap(const RoadFootprint& a, const RoadFootprint& b, td::Vec2* at = nullptr) {
    return OverlapDepth(a, b, at) > kTolerance;
}

// Every pair of pieces of a track (in laying order) that overlap, first < second.
void FindOverlaps(const std::vector<RoadFootprint>& track, std::vector<RoadOverlap>& out);

// The piece's name as in the level strings' types: "Straight", "LeftHalfTurn", ...
const char* TypeName(RoadTypes type);

} // namespace RoadFootprints
