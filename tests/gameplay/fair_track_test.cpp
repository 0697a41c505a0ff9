// A fair endless track: laid piece by piece over many seeds, recycled the way a
// driving car recycles it, no piece on the ground lies on another (the back
// turn's crossing of its own entry leg aside), and every turn can be driven on
// the autopilot's line at every difficulty.
#include "GameplayFixture.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "track/RoadFootprint.h"
#include "track/RoadTemplates.h"
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

namespace {

using gameplay_test::TrackWorld;
using td::Vec2;

// The arc walls of a turn as radii round its pivot: wall boxes that run across the line to the
// pivot (the legs of a back turn do not).
void ArcWallRadii(const RoadObject& road, float& inner, float& outer) {
    const Vec2 pivot = road.GetPivotPoint()->Position().xy();
    inner = 1e9f;
    outer = 0;
    for (td::SceneObject* group : road.Walls)
        for (td::SceneObject* wall : group->Children()) {
            const Vec2 radial = wall->Position().xy() - pivot;
            const float r = radial.Length();
            if (std::fabs(Vec2::Dot(wall->Right(), radial / r)) > 0.2f) continue;
            inner = std::min(inner, r);
            outer = std::max(outer, r);
        }
}

struct Drivability {
    // The car's reach from its centre: half its capsule's length (it circles nose into the curve).
    float carReach = 0;
    float baseSpeed = 0;
    int checked = 0;
    std::map<RoadTypes, int> turns;

    // The autopilot grabs the pin once the rotation window opens and the car is at least the ideal
    // radius less 0.05 from it; coming in along the centre line that is where the entry crosses the
    // pin's line, and the car then hooks after at most two frames. The hinge keeps that distance
    // all the way round, so the line is a circle between these two radii.
    void Check(const RoadObject& road) {
        float inner = 0, outer = 0;
        ArcWallRadii(road, inner, outer);
        ASSERT_LT(inner, outer) << RoadFootprints::TypeName(road.GetRoadStyle());
        const float r = road.GetBaseScope();
        const float half = RoadTemplates::kWallThickness / 2;
        for (float difficulty : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            const float speed = baseSpeed * td::math::Lerp(1.0f, 1.4f, difficulty);
            const float overshoot = 2 * speed / 60.0f;
            const float lowest = r - 0.05f, highest = std::sqrt(r * r + overshoot * overshoot);
            EXPECT_GT(lowest - carReach, inner + half)
                << RoadFootprints::TypeName(road.GetRoadStyle()) << " at difficulty " << difficulty;
            EXPECT_LT(highest + carReach, outer - half)
                << RoadFootprints::TypeName(road.GetRoadStyle()) << " at difficulty " << difficulty;
        }
        ++checked;
        ++turns[road.GetRoadStyle()];
    }
};

struct Seeded {
    std::uint64_t seed;
    int pieces;
};

// Fifty seeds, each a run long enough to pass every colour level and lay hundreds of pieces on the
// last, where back turns come.
std::vector<Seeded> Runs() {
    std::vector<Seeded> out;
    for (std::uint64_t seed = 1; seed <= 50; ++seed)
        out.push_back({seed * 7919, 2000});
    return out;
}

TEST(FairTrack, NoLivePieceOverlapsAnotherAndEveryTurnIsDrivable) {
    Drivability drive;
    long laid = 0;
    for (const Seeded& run : Runs()) {
        td::Random::InitState(run.seed);
        TrackWorld w;
        RoadFactory& f = w.Build();
        w.Tick(); // the pool fills and the factory lays the opening
        drive.carReach = w.PlayerCar().carClider->Size().y / 2;
        drive.baseSpeed = w.PlayerCar().defaultVelocity;

        std::deque<RoadFootprint> live;
        for (RoadObject* r : f.ActiveRoads())
            live.push_back(RoadFootprints::Of(*r));
        std::vector<RoadFootprint> opening(live.begin(), live.end());
        std::vector<RoadOverlap> overlaps;
        RoadFootprints::FindOverlaps(opening, overlaps);
        ASSERT_TRUE(overlaps.empty()) << "seed " << run.seed << ": the opening overlaps itself";
        for (RoadObject* r : f.ActiveRoads())
            if (r->GetRoadStyle() != RoadTypes::Straight) drive.Check(*r);
        laid += static_cast<long>(live.size());

        for (int n = static_cast<int>(live.size()); n < run.pieces;) {
            // The car drives onto the next piece; once it is far enough along, the factory recycles
            // the oldest piece and lays one.
            const std::vector<RoadObject*>& roads = f.ActiveRoads();
            const auto at = std::find(roads.begin(), roads.end(), f.LastEnteredRoad());
            ASSERT_NE(at, roads.end());
            ASSERT_NE(at + 1, roads.end()) << "seed " << run.seed << ": the car ran out of road";
            const RoadObject* oldest = roads.front();
            f.CarEntered(*(at + 1), nullptr);
            if (roads.front() == oldest) continue;
            // One piece went back to the pool; one was laid, or two where a transition run starts.
            live.pop_front();
            ASSERT_GE(roads.size(), live.size() + 1) << "seed " << run.seed;
            for (std::size_t k = live.size(); k < roads.size(); ++k) {
                live.push_back(RoadFootprints::Of(*roads[k]));
                ++laid;
                ++n;
                const RoadFootprint& fresh = live.back();
                for (std::size_t i = 0; i + 1 < live.size(); ++i) {
                    Vec2 where;
                    ASSERT_FALSE(RoadFootprints::Overlap(live[i], fresh, &where))
                        << "seed " << run.seed << ", piece "
                        << f.SpawnedRoadCount() - static_cast<int>(roads.size() - k) << " ("
                        << RoadFootprints::TypeName(fresh.type) << ") lies on a live "
                        << RoadFootprints::TypeName(live[i].type) << " at " << where.x << ", " << where.y;
                }
                if (roads[k]->GetRoadStyle() != RoadTypes::Straight) drive.Check(*roads[k]);
            }
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GE(laid, 100000);
    // Every kind of turn came up, back turns included.
    for (RoadTypes t : {RoadTypes::RightHalfTurn, RoadTypes::LeftHalfTurn, RoadTypes::RightFullTurn,
                        RoadTypes::LeftFullTurn, RoadTypes::RightBackTurn, RoadTypes::LeftBackTurn})
        EXPECT_GT(drive.turns[t], 100) << RoadFootprints::TypeName(t);
}

} // namespace
