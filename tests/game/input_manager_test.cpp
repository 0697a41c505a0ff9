/*
 * Feeds simulated touches through the input system and reads the static queries of InputManager.
 * An injected touch is seen once the engine has ticked, so each step is an inject, a Frame and
 * then the checks. The viewport is 540 wide, which puts the border between left and right at x =
 * 270.
 */
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/InputManager.h"
#include <gtest/gtest.h>

using namespace td;

namespace {

struct InputManagerTest : ::testing::Test {
    Engine engine;
    InputSystem input;
    Rect button{0, 0, 100, 100}; // a UI element in the bottom-left corner
    void SetUp() override {
        engine.AddSystem(&input);
        input.SetViewport(0, 0, 540, 960, 540, 960);
        // The hit test stands in for a real UI: points inside the button count as being over an
        // element.
        input.SetUiHitTest([this](Vec2 p) { return button.Contains(p); });
        engine.CreateObject("input")->AddComponent<InputManager>();
        engine.Tick(1.0f / 60);
    }
    void Frame() { engine.Tick(1.0f / 60); }
};

} // namespace

TEST_F(InputManagerTest, TouchDownIsOneFrameAndTouchingLastsUntilLift) {
    input.InjectTouchBegin(3, {300, 500});
    Frame();
    EXPECT_TRUE(InputManager::ScreenTouchDown());
    EXPECT_TRUE(InputManager::RightSideTouching());
    Frame();
    EXPECT_FALSE(InputManager::ScreenTouchDown());
    EXPECT_TRUE(InputManager::ScreenTouching());
    input.InjectTouchEnd(3, {300, 500});
    Frame();
    Frame();
    EXPECT_FALSE(InputManager::ScreenTouching());
}

TEST_F(InputManagerTest, TouchesOverUiDoNotCountAndSlidingOntoUiLetsGo) {
    input.InjectTouchBegin(1, {50, 50});
    Frame();
    EXPECT_FALSE(InputManager::ScreenTouching()) << "a finger held on a button";
    input.InjectTouchEnd(1, {50, 50});
    Frame();
    input.InjectTouchBegin(2, {200, 300});
    Frame();
    EXPECT_TRUE(InputManager::LeftSideTouching());
    // The finger went down on free screen, so this shows that UI is checked while a touch lasts,
    // not just when it begins.
    input.InjectTouchMove(2, {60, 60});
    Frame();
    EXPECT_FALSE(InputManager::ScreenTouching());
}

TEST_F(InputManagerTest, BothHalvesAndTheMiddleCountsAsLeft) {
    input.InjectTouchBegin(1, {270, 500}); // exactly mid-screen
    input.InjectTouchBegin(2, {500, 500});
    Frame();
    EXPECT_TRUE(InputManager::LeftSideTouching());
    EXPECT_TRUE(InputManager::RightSideTouching());
    EXPECT_TRUE(InputManager::LeftSideTouchDown());
    EXPECT_TRUE(InputManager::RightSideTouchDown());
}
