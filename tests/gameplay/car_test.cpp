/*
 * Tests the car's handling of turns, from the pure rotation window and rope speed formulas up to a
 * car on a fixed track. The first tests call static functions with tables of values. The others
 * share a fixture that lays a track with one quarter turn and makes that turn the active road.
 * They then place the car by hand and either tick the engine to let it circle the pin or call a
 * single handler and compare the state before and after.
 */
#include "GameplayFixture.h"
#include "common/GameLayers.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "feedback/PointCollider.h"
#include "framework/Helpers.h"
#include "track/CurvedRoad.h"
#include "track/Pin.h"
#include <cmath>

using namespace gameplay_test;

namespace {

// ---------------------------------------------------------------- rotation window

struct WindowCase {
    td::Vec2 car, pin;
    float rotation, scaleX;
    bool open;
    const char* what;
};

class RotationWindowTest : public ::testing::TestWithParam<WindowCase> {};

// Only the car's position relative to the pin, its heading and the mirroring go in, so no engine
// is needed.
TEST_P(RotationWindowTest, OpensOncePastThePinsLine) {
    const WindowCase& c = GetParam();
    EXPECT_EQ(Car::RotationWindowOpen(c.car, c.pin, c.rotation, c.scaleX), c.open) << c.what;
}

// Headings grow counter-clockwise from +y: 90 is -x, 180 is -y, and 270 or -90 is +x. Each heading
// has a case before and one past the line through the pin, for both signs of scaleX, so a wrap at
// 360 degrees or a wrong sign shows up as a named case.
INSTANTIATE_TEST_SUITE_P(
    Table, RotationWindowTest,
    ::testing::Values(
        // Right turns (pin on the right of the entry), for the four headings.
        WindowCase{{0, -1}, {4.575f, 0}, 0, 1, false, "heading +y, before the pin's line"},
        WindowCase{{0, 0}, {4.575f, 0}, 0, 1, true, "heading +y, on the line (inclusive)"},
        WindowCase{{0, 2}, {4.575f, 0}, 0, 1, true, "heading +y, past the line"},
        WindowCase{{1, 0}, {0, 4.575f}, 90, 1, false, "heading -x, before"},
        WindowCase{{-1, 0}, {0, 4.575f}, 90, 1, true, "heading -x, past"},
        WindowCase{{0, 1}, {-4.575f, 0}, 180, 1, false, "heading -y, before"},
        WindowCase{{0, -1}, {-4.575f, 0}, 180, 1, true, "heading -y, past"},
        WindowCase{{-1, 0}, {0, -4.575f}, 270, 1, false, "heading +x (270), before"},
        WindowCase{{1, 0}, {0, -4.575f}, -90, 1, true, "heading +x (-90), past"},
        // Left turns (mirrored): the pin on the left, strict bounds on the plain angle.
        WindowCase{{0, -1}, {-4.575f, 0}, 0, -1, false, "left, heading +y, before"},
        WindowCase{{0, 1}, {-4.575f, 0}, 0, -1, true, "left, heading +y, past"},
        WindowCase{{1, 0}, {0, -4.575f}, 90, -1, false, "left, heading -x, before"},
        WindowCase{{-1, 0}, {0, -4.575f}, 90, -1, true, "left, heading -x, past"},
        WindowCase{{-1, 0}, {0, 4.575f}, 270, -1, false, "left, heading +x, before"},
        WindowCase{{1, 0}, {0, 4.575f}, 270, -1, true, "left, heading +x, past"},
        WindowCase{{0, 1}, {4.575f, 0}, 180, -1, false, "left, heading -y, before"},
        WindowCase{{0, -1}, {4.575f, 0}, 180, -1, true, "left, heading -y, past"},
        WindowCase{{0, 0}, {std::nanf(""), 0}, 0, 1, false, "an undefined angle counts as closed"}));

TEST(RopeSpeedTest, ShortRopesCircleAtBaseSpeedLongOnesAtOneAndAHalf) {
    EXPECT_FLOAT_EQ(Car::RopeSpeedFactor(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(Car::RopeSpeedFactor(1.5f), 1.0f);
    // The factor rises evenly from 1 at length 1.5 to 1.5 at 4.5, and is clamped outside. Halfway,
    // at 3.0, it is 1 + 0.5 * 1.5 / 3 = 1.25.
    EXPECT_FLOAT_EQ(Car::RopeSpeedFactor(3.0f), 1.25f);
    EXPECT_FLOAT_EQ(Car::RopeSpeedFactor(4.5f), 1.5f);
    EXPECT_FLOAT_EQ(Car::RopeSpeedFactor(9.0f), 1.5f);
}

// ---------------------------------------------------------------- a car on a fixed track

// 0..3 straights, 4 a right quarter turn (pivot at the entry's +x), then straights.
struct CarOnTrack : ::testing::Test {
    TrackWorld w;
    Car* car = nullptr;
    CurvedRoad* turn = nullptr;

    void SetUp() override {
        w.BuildFixed("2 2 2 2 0 2 2 2 2 2");
        // This has to follow BuildFixed, because the manager is handed the player car that
        // building the track creates.
        w.AddGameManager();
        w.Tick();
        car = &w.PlayerCar();
        turn = dynamic_cast<CurvedRoad*>(w.Road(4));
        ASSERT_NE(turn, nullptr);
        // Entering the last straight makes the piece after it the active one, so the turn is
        // already the target while the car is still in front of it.
        w.Factory().CarEntered(w.Road(3), car);
        ASSERT_EQ(w.Factory().GetActiveRoad(), turn);
    }
    td::Vec2 Pivot() const { return turn->GetPivotPoint()->Position().xy(); }
    td::Vec2 End() const { return turn->GetEndPoint()->Position().xy(); }
    td::RigidBody2D& Body() const { return *car->Body(); }
    void Place(td::Vec2 at, float rotation = 0) {
        car->Object().SetPosition(at);
        car->Object().SetRotation(rotation);
    }
};

TEST_F(CarOnTrack, CirclingAtAShortRopeGoesAtBaseSpeedAndAtALongOneAtOneAndAHalf) {
    w.gm->StartGame();
    for (float r : {1.2f, 4.8f}) {
        // Just past the pin's line, heading up: the window is open and the car hooks on.
        Place(Pivot() + td::Vec2{-r, 0.01f});
        Body().SetVelocity({0, 5});
        // The flag takes the place of a held touch; clearing it further down acts as the release,
        // and the next tick must drop the rope from both the car and the pin. That also leaves the
        // second rope length a clean start.
        car->isTutorialInProgress = true; // holds without a finger
        for (int i = 0; i < 45; ++i)
            w.engine.Tick(0.02f);
        ASSERT_TRUE(car->IsRotationStarted) << "rope " << r;
        // The target speed, less what the discrete steps lose turning the velocity round the pin.
        const float expected = car->defaultVelocity * (r <= 1.5f ? 1.0f : 1.5f);
        // 1.2 and 4.8 lie outside the 1.5 to 4.5 ramp, so the factor is exactly 1 or 1.5. The
        // distance check next to it makes sure the car really circles at that radius and does not
        // just move at the right speed.
        EXPECT_NEAR(Body().Velocity().Length(), expected, 0.04f * expected) << "rope " << r;
        EXPECT_NEAR(td::Vec2::Distance(car->Object().Position().xy(), Pivot()), r, 0.02f) << "rope " << r;
        car->isTutorialInProgress = false;
        w.engine.Tick(0.02f);
        EXPECT_FALSE(car->HasActiveRopeConnection);
        EXPECT_EQ(turn->pin->AttachedBody(), nullptr);
    }
}

TEST_F(CarOnTrack, AnUnmirroredTurnIsCircledClockwise) {
    w.gm->StartGame();
    Place(Pivot() + td::Vec2{-4.575f, 0.01f});
    Body().SetVelocity({0, 5});
    car->isTutorialInProgress = true;
    w.engine.Tick(0.02f);
    const float before = CorvidGames::Helper::AngleBetweenVector2(Pivot(), car->Object().Position().xy());
    for (int i = 0; i < 20; ++i)
        w.engine.Tick(0.02f);
    const float after = CorvidGames::Helper::AngleBetweenVector2(Pivot(), car->Object().Position().xy());
    // DeltaAngle takes the shortest signed way round, so the result stays right if the angle
    // crosses the 360 degree wrap between the two readings.
    EXPECT_LT(td::math::DeltaAngle(before, after), -5.0f) << "the angle round the pin falls: clockwise";
}

struct PushCase {
    // NaN works as a marker here: the test then uses the exit's own direction, which avoids the
    // rounding of a converted angle in the case where c has to be 0.
    float velocityDeg; // direction of travel at the release (NaN: exactly along the exit)
    float difficulty;  // the game manager's global difficulty
    bool pushed;       // a side push and the heading correction
    float side;        // expected push along the car's own x axis
};

class PushbackTest : public CarOnTrack, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushbackTest, PushInsideTheWindowOnly) {
    const PushCase& p = GetParam();
    // The score that gives this difficulty: 6 + 59 * difficulty.
    w.gm->SetScore(static_cast<int>(std::lround(6 + 59 * p.difficulty)));
    // The score is a rounded whole number, so this confirms that it gives the wanted difficulty: 0
    // needs 6 and 1 needs 65.
    ASSERT_NEAR(w.gm->GlobalDifficulty(), p.difficulty, 1e-4f);
    // With rotation 0 the car's own x axis is the world's x axis, so the side push can be read
    // straight from dv.x.
    Place(End(), 0);
    const td::Vec2 v = std::isnan(p.velocityDeg)
                           ? turn->GetEndPoint()->Up() * 5.0f
                           : CorvidGames::Helper::DegreeToDirection(p.velocityDeg) * 5.0f;
    Body().SetVelocity(v);
    car->IsDrifting = false;
    // Called directly, without a tick, so the change in velocity is the work of this call and not
    // of physics or steering.
    car->HandlePushback();
    EXPECT_EQ(car->IsDrifting, p.pushed);
    const td::Vec2 dv = Body().Velocity() - v;
    EXPECT_NEAR(dv.x, p.side, 1e-5f);
    EXPECT_NEAR(dv.y, 0.0f, 1e-5f);
    if (p.pushed) {
        // The exit of the quarter turn heads +x.
        EXPECT_NEAR(car->driftCorrectionDirection.x, 1.0f, 1e-4f);
        EXPECT_NEAR(car->driftCorrectionDirection.y, 0.0f, 1e-4f);
    }
}

// The exit heads +x (0 deg): c = -velocity angle. c > 0 pushes to the car's right.
INSTANTIATE_TEST_SUITE_P(
    Table, PushbackTest,
    ::testing::Values(PushCase{std::nanf(""), 0, true, 0.0f}, // c = 0: no push, correction
                      PushCase{-30, 0, true, 0.1f * 0.15f},   // c = 30
                      PushCase{30, 0, true, -0.1f * 0.15f},   // c = -30
                      PushCase{-30, 1, true, 0.1f * 0.25f}, PushCase{-44.5f, 0, true, 0.1f * 0.15f},
                      PushCase{-45.5f, 0, false, 0.0f}, // just above 45 at difficulty 0
                      PushCase{-40.5f, 1, false, 0.0f}, // just above 40 at difficulty 1
                      PushCase{-39.5f, 1, true, 0.1f * 0.25f}));

struct PerfectCase {
    float threshold, endDistance;
    // The two limits are tested apart. An offset of 1.0 breaks the 0.9 ring but is within 1.6 of
    // the end; 1.7 fits a ring widened to 2.0 but is too far from the end. Because the comparisons
    // are strict, a limit of 0 rejects even a car exactly on the end point.
    td::Vec2 offsetFromEnd; // radial offset is along +y at the quarter turn's exit
    bool perfect;
};

class PerfectTest : public CarOnTrack, public ::testing::WithParamInterface<PerfectCase> {};

TEST_P(PerfectTest, StrictBandsAroundTheIdealCircleAndThePerfectPoint) {
    const PerfectCase& p = GetParam();
    w.settings.PerfectDistanceThreshold = p.threshold;
    w.settings.PerfectEndPointDistance = p.endDistance;
    Place(End() + p.offsetFromEnd);
    car->CheckForPerfect();
    // The streak starts at 0 in a fresh fixture, so 1 means that this single check was counted as
    // perfect.
    EXPECT_EQ(w.gm->PerfectStreak(), p.perfect ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PerfectTest,
                         ::testing::Values(PerfectCase{0.9f, 1.6f, {0, 0}, true},
                                           PerfectCase{0.9f, 1.6f, {0, 0.8f}, true},
                                           PerfectCase{0.9f, 1.6f, {0, -0.8f}, true},
                                           PerfectCase{0.9f, 1.6f, {0, 1.0f}, false}, // outside the ring
                                           PerfectCase{2.0f, 1.6f, {0, 1.7f}, false}, // too far from the end
                                           PerfectCase{0.0f, 1.6f, {0, 0}, false},    // no band: never
                                           PerfectCase{0.9f, 0.0f, {0, 0}, false})); // no end distance: never

// ---------------------------------------------------------------- contacts and layers

TEST_F(CarOnTrack, IndexPointsSetTheScoreAndTheSpeedFactorAndSortChangersSwapLayers) {
    PointCollider* point = turn->indexPoint;
    ASSERT_NE(point, nullptr);
    point->Index = 65;
    // The handler is called with the point's collider, so no physical contact has to be staged.
    car->OnTriggerEnter2D(*point->Object().GetComponent<td::Collider2D>());
    EXPECT_EQ(w.gm->Score(), 65);
    EXPECT_FLOAT_EQ(car->gameMultiplayer, 1.4f);
    point->Index = 6;
    car->OnTriggerEnter2D(*point->Object().GetComponent<td::Collider2D>());
    EXPECT_FLOAT_EQ(car->gameMultiplayer, 1.0f);
    EXPECT_EQ(car->SortingLayer(), "Car");

    point->IsSortChanger = true;
    car->OnTriggerEnter2D(*point->Object().GetComponent<td::Collider2D>());
    EXPECT_EQ(car->SortingLayer(), "OverCar");
    EXPECT_EQ(car->Object().Layer(), GameLayers::kOverCar);
    // Meeting the same sort changer again swaps back, so the layer is a toggle and depends on how
    // many have been passed.
    car->OnTriggerEnter2D(*point->Object().GetComponent<td::Collider2D>());
    EXPECT_EQ(car->Object().Layer(), GameLayers::kCar);
}

TEST_F(CarOnTrack, PinChangeDropsAHeldRopeAndTransitionsCarryTheCarAlongThePiece) {
    w.gm->StartGame();
    // A held rope is made up of two flags on the car and the body attached to the pin. They are
    // set by hand here, and PinChanged has to clear all three.
    car->HasActiveRopeConnection = true;
    car->IsRotationStarted = true;
    turn->pin->AttachToJoint(car->Body());
    car->PinChanged();
    EXPECT_FALSE(car->HasActiveRopeConnection);
    EXPECT_FALSE(car->IsRotationStarted);
    EXPECT_EQ(turn->pin->AttachedBody(), nullptr);

    RoadObject* run = w.Road(6);
    // The expected speed is 3, the y component of this velocity, not its full length of about
    // 3.35; the direction is replaced by that of the road piece.
    Body().SetVelocity({1.5f, 3});
    car->TransitionStart(run);
    EXPECT_TRUE(car->isInTransition);
    EXPECT_FLOAT_EQ(car->additionalVelocity, 4.0f);
    const td::Vec2 along = run->Object().Up();
    EXPECT_NEAR(Body().Velocity().x, along.x * 3, 1e-4f);
    EXPECT_NEAR(Body().Velocity().y, along.y * 3, 1e-4f);
    // The three calls form a sequence: the start raises the extra velocity to 4, the middle puts
    // it back to 1 and doubles the extra turn, and the end returns the turn to 1.
    car->TransitionMid();
    EXPECT_FLOAT_EQ(car->additionalVelocity, 1.0f);
    EXPECT_FLOAT_EQ(car->additionalTurn, 2.0f);
    car->TransitionEnd();
    EXPECT_FALSE(car->isInTransition);
    EXPECT_FLOAT_EQ(car->additionalTurn, 1.0f);
}

} // namespace
