// The ground of laid pieces and the overlap test between them.
#include "GameplayFixture.h"
#include "engine/core/SceneObject.h"
#include "track/RoadFootprint.h"
#include "track/RoadTemplates.h"
#include <algorithm>
#include <cmath>

namespace {

using gameplay_test::TrackWorld;
using td::Vec2;

float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float t = std::clamp(Vec2::Dot(p - a, ab) / std::max(ab.SqrLength(), 1e-9f), 0.0f, 1.0f);
    return Vec2::Distance(p, a + ab * t);
}

// How far the point is from lying half the road's width from some stretch of the centre line
// (the legs of a back turn cross, so the nearest stretch is not always the wall's own).
float OffEdge(const RoadFootprint& f, Vec2 p) {
    float best = 1e9f;
    for (std::size_t k = 1; k < f.centre.size(); ++k)
        best = std::min(
            best, std::fabs(DistanceToSegment(p, f.centre[k - 1], f.centre[k]) - RoadTemplates::kHalfWidth));
    return best;
}

std::vector<RoadFootprint> Footprints(const RoadFactory& f) {
    std::vector<RoadFootprint> out;
    for (RoadObject* r : f.ActiveRoads())
        out.push_back(RoadFootprints::Of(*r));
    return out;
}

// Every kind, both ways, laid the way a level is.
constexpr const char* kEveryKind = "2 2 2 0 2 2 1 2 2 3 2 2 4 2 2 2 6 2 2 2 2 2 2 2 5 2 2 2 2";

TEST(RoadFootprint, EdgesRunAlongTheWallsTheFactoryLaid) {
    TrackWorld w;
    w.BuildFixed(kEveryKind);
    w.Tick();
    ASSERT_EQ(w.Factory().ActiveRoads().size(), 29u);
    int walls = 0;
    for (RoadObject* road : w.Factory().ActiveRoads()) {
        const RoadFootprint f = RoadFootprints::Of(*road);
        ASSERT_FALSE(f.quads.empty());
        // The centre line starts where the piece was put and ends where the next one starts.
        EXPECT_LT(Vec2::Distance(f.centre.front(), road->Object().Position().xy()), 1e-3f);
        EXPECT_LT(Vec2::Distance(f.centre.back(), road->GetEndPoint()->Position().xy()), 1e-3f);
        for (td::SceneObject* group : road->Walls)
            for (td::SceneObject* wall : group->Children()) {
                ++walls;
                // A wall box sits on the road's edge: half the road's width from the centre line,
                // less the sag of its chord where it follows an arc.
                EXPECT_LT(OffEdge(f, wall->Position().xy()), 0.04f)
                    << RoadFootprints::TypeName(road->GetRoadStyle()) << " wall at " << wall->Position().x
                    << ", " << wall->Position().y;
            }
    }
    EXPECT_GT(walls, 100);
}

TEST(RoadFootprint, NeighboursMeetAtTheirSeamOnly) {
    TrackWorld w;
    w.BuildFixed(kEveryKind);
    w.Tick();
    std::vector<RoadOverlap> overlaps;
    RoadFootprints::FindOverlaps(Footprints(w.Factory()), overlaps);
    EXPECT_TRUE(overlaps.empty()) << overlaps.size() << " overlaps, first " << overlaps[0].first << "/"
                                  << overlaps[0].second;
}

TEST(RoadFootprint, TheBackTurnCrossesOnlyItself) {
    TrackWorld w;
    w.BuildFixed("2 2 2 6 2 2 2");
    w.Tick();
    const RoadFootprint back = RoadFootprints::Of(*w.Road(3));
    // Its exit leg lies across its entry leg...
    RoadFootprint entry, exit;
    entry.quads = {back.quads.front()};
    exit.quads = {back.quads.back()};
    for (RoadFootprint* f : {&entry, &exit}) {
        f->min = f->quads[0].min;
        f->max = f->quads[0].max;
    }
    EXPECT_GT(RoadFootprints::OverlapDepth(entry, exit), 1.0f);
    // ...and that crossing is the only one on the track.
    std::vector<RoadOverlap> overlaps;
    RoadFootprints::FindOverlaps(Footprints(w.Factory()), overlaps);
    EXPECT_TRUE(overlaps.empty());
}

TEST(RoadFootprint, StraightsLaidOverEachOtherOverlap) {
    struct Case {
        Vec2 offset; // of the second straight from the first, side by side
        bool overlap;
    } cases[] = {
        {{0.5f, 1.0f}, true},   // mostly on top
        {{2.9f, 0.0f}, true},   // edges 0.1 into each other
        {{3.0f, 0.0f}, false},  // edge to edge
        {{0.0f, 4.25f}, false}, // end to end, as laid
        {{0.0f, 4.15f}, true},  // end into entry
        {{3.2f, 2.0f}, false},  // beside it
    };
    for (const Case& c : cases) {
        TrackWorld w;
        w.BuildFixed("2 2 2 2");
        w.Tick();
        RoadObject* a = w.Road(0);
        RoadObject* b = w.Road(3);
        b->SetPosition(a->Object().Position() + td::Vec3{c.offset, 0});
        Vec2 at;
        const bool overlap = RoadFootprints::Overlap(RoadFootprints::Of(*a), RoadFootprints::Of(*b), &at);
        EXPECT_EQ(overlap, c.overlap) << c.offset.x << ", " << c.offset.y;
        if (overlap) {
            EXPECT_NEAR(at.x, a->Object().Position().x + c.offset.x * 0.5f, 1.6f);
        }
    }
}

TEST(RoadFootprint, ATrackThatCurlsBackOntoItselfIsFound) {
    TrackWorld w;
    // Two right U-turns in a row close a circle round one pin: the second comes back up over the
    // straight before the first, and the straight after them runs over the first.
    w.BuildFixed("2 2 3 3 2 2");
    w.Tick();
    std::vector<RoadOverlap> overlaps;
    RoadFootprints::FindOverlaps(Footprints(w.Factory()), overlaps);
    auto has = [&](int i, int j) {
        return std::any_of(overlaps.begin(), overlaps.end(),
                           [&](const RoadOverlap& o) { return o.first == i && o.second == j; });
    };
    EXPECT_TRUE(has(1, 3));
    EXPECT_FALSE(has(2, 3)); // the two halves of the circle only meet at their seams
    EXPECT_TRUE(has(2, 4));
    EXPECT_FALSE(has(1, 4)); // end to end only
    EXPECT_FALSE(has(0, 1));
}

} // namespace
