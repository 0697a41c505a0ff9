/*
 * Turns a track piece into a flat strip of world-space quads and measures how deeply two such
 * strips overlap. Of() samples the piece's centre line in its own frame through AddStraight and
 * AddArc, moves the samples to world space and joins neighbours into quads with bounding boxes.
 * OverlapDepth takes two finished footprints, rejects by box first and runs the exact quad test on
 * what remains; FindOverlaps goes through a whole track pair by pair. Footprints are snapshots, so
 * a piece that moves needs Of() again before it is compared.
 */
#include "track/RoadFootprint.h"
#include "engine/core/SceneObject.h"
#include "track/RoadObject.h"
#include "track/RoadTemplates.h"
#include <algorithm>
#include <cmath>

namespace RoadFootprints {

namespace {

using td::Vec2;

// Edge points of the road at one sample of the centre line, in the piece's own frame.
struct Sample {
    Vec2 centre, left, right;
};

// `from` is stored only when the list is empty. Later legs join onto the last sample already
// there, so `from` then supplies just the direction and has to match that sample.
void AddStraight(std::vector<Sample>& s, Vec2 from, Vec2 to) {
    const Vec2 dir = (to - from).Normalized();
    const Vec2 side{-dir.y * RoadTemplates::kHalfWidth, dir.x * RoadTemplates::kHalfWidth};
    if (s.empty()) s.push_back({from, from + side, from - side});
    s.push_back({to, to + side, to - side});
}

// Clockwise round `pivot` (unmirrored pieces turn right) from `fromDeg` by `sweepDeg`.
void AddArc(std::vector<Sample>& s, Vec2 pivot, float radius, float fromDeg, float sweepDeg) {
    // Rounding up keeps each step at or below kArcStepDeg, and at least one step is taken so the
    // arc always reaches its end.
    const int n = std::max(1, static_cast<int>(std::ceil(sweepDeg / kArcStepDeg)));
    for (int k = s.empty() ? 0 : 1; k <= n; ++k) {
        const float a = (fromDeg - sweepDeg * static_cast<float>(k) / static_cast<float>(n)) * td::kDeg2Rad;
        const Vec2 dir{std::cos(a), std::sin(a)};
        // Driving clockwise, the left edge is the outer one.
        s.push_back({pivot + dir * radius, pivot + dir * (radius + RoadTemplates::kHalfWidth),
                     pivot + dir * (radius - RoadTemplates::kHalfWidth)});
    }
}

// Degrees clockwise from the entry (180 degrees round the pivot) to `end`, in (0, 360].
float SweepTo(Vec2 pivot, Vec2 end) {
    const Vec2 d = end - pivot;
    // An end straight above the pivot is at 90 degrees and gives a sweep of 90; one straight below
    // is at -90 and gives 270.
    float deg = 180.0f - std::atan2(d.y, d.x) * td::kRad2Deg;
    // An end that coincides with the entry gives about 0 and means a full lap, so rounding noise
    // up to half a degree is also lifted by 360.
    while (deg <= 0.5f)
        deg += 360.0f;
    while (deg > 360.5f)
        deg -= 360.0f;
    return deg;
}

// The position is relative to the node's parent, so it is in the piece's frame only if that parent
// shares the frame. A null node counts as the piece's origin.
Vec2 LocalOf(const td::SceneObject* node) {
    return node ? node->LocalPosition().xy() : Vec2{};
}

void Grow(Vec2& min, Vec2& max, Vec2 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
}

// Overlap of two convex quads along the edge normals of both: the least over the axes.
float QuadDepth(const RoadQuad& a, const RoadQuad& b) {
    float least = 1e9f;
    for (const RoadQuad* q : {&a, &b}) {
        for (int e = 0; e < 4; ++e) {
            const Vec2 edge = q->p[(e + 1) % 4] - q->p[e];
            const float len = edge.Length();
            // A zero-length edge, as where the inner side of a tight arc shrinks to a point, has
            // no normal to test.
            if (len < 1e-6f) continue;
            const Vec2 axis{-edge.y / len, edge.x / len};
            float a0 = 1e9f, a1 = -1e9f, b0 = 1e9f, b1 = -1e9f;
            for (int i = 0; i < 4; ++i) {
                const float pa = Vec2::Dot(a.p[i], axis), pb = Vec2::Dot(b.p[i], axis);
                a0 = std::min(a0, pa);
                a1 = std::max(a1, pa);
                b0 = std::min(b0, pb);
                b1 = std::max(b1, pb);
            }
            // Spans 0..4 and 3..7 share 4 - 3 = 1. One axis without shared length proves the quads
            // apart, so touching edges count as no overlap.
            const float depth = std::min(a1, b1) - std::max(a0, b0);
            if (depth <= 0) return 0;
            least = std::min(least, depth);
        }
    }
    return least;
}

// Strict comparisons make boxes that only touch miss each other, in line with QuadDepth.
bool BoxesMeet(Vec2 amin, Vec2 amax, Vec2 bmin, Vec2 bmax) {
    return amin.x < bmax.x && bmin.x < amax.x && amin.y < bmax.y && bmin.y < amax.y;
}

} // namespace

void Of(const RoadObject& road, RoadFootprint& out) {
    // Kept per thread so that repeated calls reuse the storage; it must be cleared first because
    // the Add functions append.
    thread_local std::vector<Sample> samples;
    samples.clear();
    out.type = road.GetRoadStyle();
    // Stays in the piece's own units, unlike the pivot, points and boxes, which end up in world
    // space.
    out.radius = road.GetBaseScope();
    const Vec2 end = LocalOf(road.GetEndPoint());
    const Vec2 pivot = LocalOf(road.GetPivotPoint());
    switch (out.type) {
    case RoadTypes::Straight:
        AddStraight(samples, {0, 0}, end);
        break;
    case RoadTypes::RightHalfTurn:
    case RoadTypes::LeftHalfTurn:
    case RoadTypes::RightFullTurn:
    case RoadTypes::LeftFullTurn:
        AddArc(samples, pivot, out.radius, 180, SweepTo(pivot, end));
        break;
    case RoadTypes::LeftBackTurn:
    case RoadTypes::RightBackTurn: {
        // Up the entry leg to the pivot's height, round the loop to its out point, then the exit
        // leg across the entry leg to the end point.
        const Vec2 loopEnd = LocalOf(road.GetPerfectPoint());
        AddStraight(samples, {0, 0}, {0, pivot.y});
        AddArc(samples, pivot, out.radius, 180, SweepTo(pivot, loopEnd));
        AddStraight(samples, loopEnd, end);
        break;
    }
    }

    const td::Affine2D toWorld = road.Object().LocalToWorld();
    out.pivot = toWorld.Apply(pivot);
    out.centre.clear();
    out.quads.clear();
    // Inverted bounds let the first point set both corners.
    out.min = {1e9f, 1e9f};
    out.max = {-1e9f, -1e9f};
    for (std::size_t k = 0; k < samples.size(); ++k) {
        Sample& s = samples[k];
        // Written back in place, so the previous sample read below is already in world space.
        s = {toWorld.Apply(s.centre), toWorld.Apply(s.left), toWorld.Apply(s.right)};
        out.centre.push_back(s.centre);
        if (k == 0) continue;
        const Sample& p = samples[k - 1];
        // Corners run round the outline, since QuadDepth takes consecutive corners as edges.
        RoadQuad q{{p.left, p.right, s.right, s.left}, {1e9f, 1e9f}, {-1e9f, -1e9f}};
        for (const Vec2& c : q.p) {
            Grow(q.min, q.max, c);
            Grow(out.min, out.max, c);
        }
        out.quads.push_back(q);
    }
}

RoadFootprint Of(const RoadObject& road) {
    RoadFootprint f;
    Of(road, f);
    return f;
}

// The result is the deepest single quad pair, not a sum. `at` may be null and is written only when
// there is an overlap.
float OverlapDepth(const RoadFootprint& a, const RoadFootprint& b, td::Vec2* at) {
    if (!BoxesMeet(a.min, a.max, b.min, b.max)) return 0;
    float deepest = 0;
    for (const RoadQuad& qa : a.quads) {
        if (!BoxesMeet(qa.min, qa.max, b.min, b.max)) continue;
        for (const RoadQuad& qb : b.quads) {
            if (!BoxesMeet(qa.min, qa.max, qb.min, qb.max)) continue;
            const float d = QuadDepth(qa, qb);
            if (d > deepest) {
                deepest = d;
                if (at) *at = (qa.Centre() + qb.Centre()) * 0.5f;
            }
        }
    }
    return deepest;
}

void FindOverlaps(const std::vector<RoadFootprint>& track, std::vector<RoadOverlap>& out) {
    out.clear();
    // Three pieces are compared as (0,1), (0,2), (1,2): each pair once, earlier piece first.
    for (std::size_t j = 1; j < track.size(); ++j)
        for (std::size_t i = 0; i < j; ++i) {
            td::Vec2 at;
            if (Overlap(track[i], track[j], &at))
                out.push_back({static_cast<int>(i), static_cast<int>(j), at});
        }
}

const char* TypeName(RoadTypes type) {
    switch (type) {
    case RoadTypes::RightHalfTurn:
        return "RightHalfTurn";
    case RoadTypes::LeftHalfTurn:
        return "LeftHalfTurn";
    case RoadTypes::Straight:
        return "Straight";
    case RoadTypes::RightFullTurn:
        return "RightFullTurn";
    case RoadTypes::LeftFullTurn:
        return "LeftFullTurn";
    case RoadTypes::LeftBackTurn:
        return "LeftBackTurn";
    case RoadTypes::RightBackTurn:
        return "RightBackTurn";
    }
    // Reached only by a value outside the listed types.
    return "Straight";
}

} // namespace RoadFootprints
