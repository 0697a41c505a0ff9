// A whole endless track driven through the physics world: scripted holds hook
// the car onto each curve's pin, it circles at a steady radius, lets go near the
// perfect point, passes the index points and never touches a wall; without any
// hold it drives straight into the first curve's wall.
#include "GameplayFixture.h"
#include "engine/physics/RigidBody2D.h"
#include "track/Pin.h"
#include <algorithm>
#include <cmath>

using namespace gameplay_test;

namespace {

struct DriveTest : ::testing::Test {
    TrackWorld w;
    td::InputSystem input;
    bool touching = false;

    void SetUp() override {
        td::Random::InitState(11);
        w.engine.AddSystem(&input);
        w.Build(20);
        w.engine.CreateObject("InputManager")->AddComponent<InputManager>();
        w.AddGameManager();
        w.Tick();
        w.gm->StartGame();
    }
    void TearDown() override { w.engine.RemoveSystem(&input); }

    void Touch(bool down) {
        if (down == touching) return;
        if (down)
            input.InjectTouchBegin(1, {360, 640});
        else
            input.InjectTouchEnd(1, {360, 640});
        touching = down;
    }
};

TEST_F(DriveTest, ScriptedHoldsCircleEachPinAtASteadyRadiusAndPassTheIndexPoints) {
    RoadFactory& f = w.Factory();
    Car& car = w.PlayerCar();
    const RoadObject* released = nullptr;
    const RoadObject* circled = nullptr;
    float minR = 0, maxR = 0;
    int drifts = 0, scoreRises = 0, lastScore = 0;
    float worstSpread = 0;
    float previousOff = 999;

    for (int frame = 0; frame < 60 * 45 && !w.gm->IsFinished(); ++frame) {
        RoadObject* road = f.GetActiveRoad();
        Pin* pin = f.GetActivePin();
        if (!touching && pin && road != released) Touch(true);
        if (touching && road && car.IsRotationStarted) {
            // Let go as the car's course comes round onto the exit direction (or just passes it).
            const float off =
                td::Vec2::SignedAngle(car.Body()->Velocity().Normalized(), road->GetPerfectPoint()->Up());
            const bool passed = std::fabs(previousOff) < 30 && (previousOff > 0) != (off > 0);
            previousOff = off;
            if (std::fabs(off) < 2.0f || passed) {
                Touch(false);
                released = road;
                previousOff = 999;
            }
        } else {
            previousOff = 999;
        }
        w.Tick();

        if (car.IsRotationStarted && pin) {
            const float r = td::Vec2::Distance(car.Object().Position().xy(), pin->Object().Position().xy());
            if (road != circled) {
                circled = road;
                minR = maxR = r;
                ++drifts;
            }
            minR = std::min(minR, r);
            maxR = std::max(maxR, r);
            worstSpread = std::max(worstSpread, maxR - minR);
        }
        if (w.gm->Score() > lastScore) {
            ++scoreRises;
            lastScore = w.gm->Score();
        }
    }
    EXPECT_FALSE(w.gm->IsFinished()) << "crashed at score " << w.gm->Score();
    EXPECT_GE(drifts, 10);
    EXPECT_GE(scoreRises, 10);
    EXPECT_GE(w.gm->Score(), 10);
    EXPECT_LT(worstSpread, 0.05f) << "the hinge keeps the radius while circling";
    EXPECT_GE(w.gm->PerfectStreak(), 5) << "released on the ideal circle near the perfect point";
}

TEST_F(DriveTest, TheRopeIsThrownInTheFrameThatReadsTheTouch) {
    // The car was built before the input manager, yet reads the touch of the frame it drives in.
    Car& car = w.PlayerCar();
    for (int i = 0; i < 600 && !w.Factory().GetActivePin(); ++i)
        w.Tick();
    ASSERT_TRUE(w.Factory().GetActivePin());
    ASSERT_FALSE(car.HasActiveRopeConnection);
    Touch(true); // delivered before the frame, as the window and the autopilot deliver touches
    w.Tick();
    EXPECT_TRUE(InputManager::ScreenTouchDown());
    EXPECT_TRUE(car.HasActiveRopeConnection) << "the rope flies in the same frame";
}

TEST_F(DriveTest, NeverHoldingDrivesIntoTheFirstCurvesWall) {
    RoadObject* firstTurn = w.Road(5);
    int frames = 0;
    while (!w.gm->IsFinished() && frames < 60 * 10) {
        w.Tick();
        ++frames;
    }
    ASSERT_TRUE(w.gm->IsFinished());
    EXPECT_EQ(w.PlayerCar().currentRoad, firstTurn);
    EXPECT_FLOAT_EQ(w.PlayerCar().Body()->Velocity().Length(), 0.0f);
    // From the start of piece 2 to a little way into piece 5, at 5 units a second.
    const float seconds = frames / 60.0f;
    EXPECT_GT(seconds, 3 * 4.25f / 5.0f);
    EXPECT_LT(seconds, 4 * 4.25f / 5.0f + 1.0f);
}

} // namespace
