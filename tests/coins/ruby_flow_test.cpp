/*
 * Checks how a payout is divided into flying icons and how those icons travel. The first two tests
 * call the static arithmetic directly; the others launch flows through the fixture, collect landed
 * values through a listener and step frames until the icons are home. Both launch laws run through
 * one table, so they must agree on counts and shares.
 */
#include "CoinFixture.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiBuild.h"
#include <algorithm>
#include <numeric>

using namespace coins_test;

namespace {

class RubyFlowTest : public CoinFixture {
protected:
    std::vector<std::uint64_t> arrivals;
    td::SceneObject* start = nullptr;

    RubyFlowTest() {
        flow().AddOnRubyReach([this](std::uint64_t v) { arrivals.push_back(v); });
        // A reward button low on the screen.
        td::UiRect* r = td::UiBuild::NewRect(&hud.canvas->Object(), "Button", {200, 100});
        r->SetAnchoredPosition({150, -600});
        start = &r->Object();
        // The button's position is read before any frame has run, so its layout has to be settled
        // here.
        ui.LayoutNow();
    }
    td::SceneObject* icon() { return counter().rubyIconTransform; }
};

std::vector<std::uint64_t> Sorted(std::vector<std::uint64_t> v) {
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(RubyFlowSplit, IconCountIsPointsButNeverLessThanOne) {
    struct Case {
        std::uint64_t total, perPoint;
        std::uint32_t icons;
    };
    // The count is the total divided by the size of a point, rounded down and raised to at least
    // one: 1000 / 15 gives 66, while 3 / 10 gives 0 and becomes 1. A zero size also gives one
    // icon.
    const Case cases[] = {{7, 2, 3},     {1000, 15, 66}, {3, 10, 1},  {5, 0, 1}, {0, 15, 1},
                          {149, 14, 10}, {150, 15, 10},  {20, 1, 20}, {1, 1, 1}, {19, 10, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(RubyFlowHandler::VariableRubyAmount(c.total, c.perPoint), c.icons)
            << c.total << " by " << c.perPoint;
}

TEST(RubyFlowSplit, ValuesGiveTheRemainderToTheFirstIconsAndAddUp) {
    struct Case {
        std::uint64_t total;
        std::uint32_t icons;
        std::vector<std::uint64_t> values;
    };
    // Shares differ by at most one: 149 over 10 is 14 with 9 left over, so nine icons carry 15 and
    // the last carries 14. With fewer coins than icons, as in 2 over 4, the tail carries nothing.
    const std::vector<Case> cases = {{7, 3, {3, 2, 2}},
                                     {3, 1, {3}},
                                     {149, 10, {15, 15, 15, 15, 15, 15, 15, 15, 15, 14}},
                                     {2, 4, {1, 1, 0, 0}}};
    for (const Case& c : cases) {
        std::vector<std::uint64_t> got;
        for (std::uint32_t k = 0; k < c.icons; ++k)
            got.push_back(RubyFlowHandler::RubyValueOf(c.total, c.icons, k));
        EXPECT_EQ(got, c.values) << c.total << " over " << c.icons;
    }
}

// Every payout lands in full, icon by icon, by either law, and every icon goes back to the pool.
TEST_F(RubyFlowTest, EachIconArrivesOnceWithItsShareOfThePayout) {
    struct Case {
        std::uint64_t total, perPoint;
        std::uint32_t maxRuby;
        std::vector<std::uint64_t> values; // sorted
    };
    // The last two rows reach the icon limit. 1000 / 15 would be 66 icons, held to 50 with 20
    // each; 100 / 1 would be 100, held to 7, and 100 = 7 x 14 + 2 makes two of them carry 15.
    const std::vector<Case> cases = {
        {7, 2, 50, {2, 2, 3}},
        {3, 10, 50, {3}},
        {149, 14, 50, {14, 15, 15, 15, 15, 15, 15, 15, 15, 15}},
        {1000, 15, 50, std::vector<std::uint64_t>(50, 20)},
        {100, 1, 7, {14, 14, 14, 14, 14, 15, 15}},
    };
    for (bool distorted : {true, false}) {
        for (const Case& c : cases) {
            arrivals.clear();
            if (distorted)
                flow().SpawnRubyFlowDistorted(c.total, c.perPoint, c.maxRuby, start, icon());
            else
                flow().SpawnRubyFlowTwoStep(c.total, c.perPoint, c.maxRuby, start, icon());
            EXPECT_EQ(RubiesOut().size(), c.values.size());
            EXPECT_TRUE(arrivals.empty()) << "nothing lands at launch";
            UntilLanded();
            const std::string what = (distorted ? "curved " : "burst ") + std::to_string(c.total);
            // Sorting keeps the check free of the order in which icons land.
            EXPECT_EQ(Sorted(arrivals), c.values) << what;
            EXPECT_EQ(std::accumulate(arrivals.begin(), arrivals.end(), std::uint64_t{0}), c.total) << what;
            for (CorvidGames::PoolableObject* p : *pool->GetList(CorvidGames::QualifiedTypeNameOf<Ruby>()))
                EXPECT_EQ(p->Object().Parent(), &pool->Object()) << what;
        }
    }
}

TEST_F(RubyFlowTest, LaunchesAreStaggeredOverTheFlowTimeWithTheHandlersSettings) {
    flow().Time = 0.6f;
    flow().TwoStepTime = 0.9f;
    flow().Speed = 1234;
    flow().SpreadMaxSpeed = 77;
    flow().SpawnRubyFlowDistorted(7, 2, 50, start, icon());
    std::vector<Ruby*> out = RubiesOut();
    ASSERT_EQ(out.size(), 3u);
    // Icon k of n waits k x Time / n: 0.6 / 3 is 0.2 s between launches, so the last one leaves
    // before the whole flow time has passed.
    const float curved[] = {0, 0.2f, 0.4f};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(out[k]->DistortedSettings.Delay, curved[k], 1e-5f);
        EXPECT_FLOAT_EQ(out[k]->DistortedSettings.Speed, 1234);
        EXPECT_LE(out[k]->DistortedSettings.DistortionDirection.Length(), 1.0f + 1e-5f);
        EXPECT_EQ(out[k]->MoveTarget, flow().TransformToScreenPosition(icon()));
    }
    EXPECT_EQ(out[0]->RubyValue, 3u);
    EXPECT_EQ(out[2]->RubyValue, 2u);
    // The first three icons must be home before the next launch, or RubiesOut() would return them
    // as well.
    UntilLanded();

    flow().SpawnRubyFlowTwoStep(7, 2, 50, start, icon());
    out = RubiesOut();
    ASSERT_EQ(out.size(), 3u);
    const float burst[] = {0, 0.3f, 0.6f};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(out[k]->TwoStepSettings.Delay, burst[k], 1e-5f);
        EXPECT_FLOAT_EQ(out[k]->TwoStepSettings.SpreadMaxSpeed, 77);
    }
    // The last icon waits its turn: it is still at the start, unseen, while the first is under way.
    Frame(6);
    EXPECT_EQ(out[2]->Object().LocalPosition().xy(), flow().TransformToScreenPosition(start));
    EXPECT_FALSE(out[2]->icon->Object().ActiveSelf());
    EXPECT_TRUE(out[0]->icon->Object().ActiveSelf());
}

TEST_F(RubyFlowTest, AnIconStartingOnItsTargetArrivesAtOnceAndShrinksAway) {
    // The two points are about 2.2 units apart, close enough to count as arrived within the launch
    // call itself: no frame runs before the value is checked.
    flow().SpawnRubyFlowDistorted(5, 1u, td::Vec2{40, 40}, td::Vec2{41, 42});
    ASSERT_EQ(arrivals, std::vector<std::uint64_t>{5});
    std::vector<Ruby*> out = RubiesOut();
    ASSERT_EQ(out.size(), 1u);
    // The coins are already paid, yet the icon stays out of the pool until this tween has ended.
    EXPECT_TRUE(td::Tween::IsTweening(&out[0]->Object(), "FadeOut"));
    Frame(15);
    EXPECT_TRUE(RubiesOut().empty()) << "back in the pool once it has shrunk";
}

TEST_F(RubyFlowTest, TheSingleCoinStartsAtThePickupsOwnLocalPositionAndCarriesNothing) {
    td::SceneObject* piece = engine.CreateObject("Piece");
    // The parent is moved so that local and world positions differ: the pickup is at (30, 42.5) in
    // the world, far from the expected (0, 2.5).
    piece->SetPosition({30, 40, 0});
    td::SceneObject* pickup = engine.CreateObject("Pickup", piece);
    pickup->SetLocalPosition({0, 2.5f, 0});
    flow().SingleCoinMoveAnim(pickup, icon());
    std::vector<Ruby*> out = RubiesOut();
    ASSERT_EQ(out.size(), 1u);
    // Taken as it is, not placed through the camera; the first step of the flight has already been made.
    EXPECT_LT(td::Vec2::Distance(out[0]->Object().LocalPosition().xy(), {0, 2.5f}),
              flow().SlowlySpeed / 60 * 1.6f);
    EXPECT_FLOAT_EQ(out[0]->DistortedSettings.Speed, flow().SlowlySpeed);
    EXPECT_FLOAT_EQ(out[0]->DistortedSettings.Delay, 0);
    UntilLanded();
    // A zero value is still reported, so listeners hear of one arrival that adds nothing.
    EXPECT_EQ(arrivals, std::vector<std::uint64_t>{0});
}

TEST_F(RubyFlowTest, PositionsAreRelativeToTheLayerCentreInCanvasUnits) {
    // World nodes through the camera (half height 5 units over 960 canvas units).
    td::SceneObject* world = engine.CreateObject("World");
    // One world unit is 960 / 5 = 192 canvas units, so a height of 5 maps to 960 and -2.5 maps to
    // -480 on either axis.
    world->SetPosition({0, 0, 0});
    EXPECT_LT(flow().TransformToScreenPosition(world).Length(), 0.01f);
    world->SetPosition({0, 5, 0});
    EXPECT_NEAR(flow().TransformToScreenPosition(world).y, 960, 0.01f);
    world->SetPosition({-2.5f, -2.5f, 0});
    EXPECT_NEAR(flow().TransformToScreenPosition(world).x, -480, 0.01f);
    EXPECT_NEAR(flow().TransformToScreenPosition(world).y, -480, 0.01f);
    // UI nodes through their canvas.
    const td::Vec2 at = flow().TransformToScreenPosition(start);
    EXPECT_NEAR(at.x, 150, 0.01f);
    EXPECT_NEAR(at.y, -600, 0.01f);
}
