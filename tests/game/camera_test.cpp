/*
 * Checks the camera's follow, shake and zoom, two start screens, and the arithmetic that frames
 * pins in the view. Tests with moving parts build their own Engine, hang components on its objects
 * and advance them only through Tick, so every duration is a count of frames times a fixed step.
 * The two framing tests need no engine: they call static functions of Camera2DFollow with tables
 * of positions and compare the returned shift.
 */
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/PostEffects.h"
#include "engine/render/TextRenderer.h"
#include "feedback/Shake.h"
#include "game/Camera2DFollow.h"
#include "game/LevelChangerUIHandler.h"
#include <gtest/gtest.h>
#include <vector>

using namespace td;

TEST(CameraFollowTest, LookAheadJumpsOnSidewaysMovesAndDecaysWhenStill) {
    Engine engine;
    auto* target = engine.CreateObject("car");
    auto* camObj = engine.CreateObject("cam");
    auto* follow = camObj->AddComponent<Camera2DFollow>();
    follow->target = target;
    follow->SetInitialPosition(target->Position());
    follow->StartFollowing();
    engine.Tick(0.02f);
    // The jump is judged on the step between two frames, so the tick before this move matters: it
    // lets the follower run once with the target at rest.
    target->SetPosition(Vec3{-0.2f, 0, 0}); // more than 0.1 left in one step
    engine.Tick(0.02f);
    EXPECT_FLOAT_EQ(follow->LookAhead().x, -3.0f);
    // Standing still, it returns at 0.5 units per second.
    for (int i = 0; i < 50; ++i)
        engine.Tick(0.02f);
    // Fifty ticks of 0.02 make one second, so 0.5 of the 3 units has been given back.
    EXPECT_NEAR(follow->LookAhead().x, -2.5f, 1e-3);
    // Six more seconds, though the 2.5 units left need only five: the extra second shows that the
    // value stops at zero and does not swing past it.
    for (int i = 0; i < 300; ++i)
        engine.Tick(0.02f);
    EXPECT_FLOAT_EQ(follow->LookAhead().x, 0.0f);
    // A vertical move gives no look-ahead; the camera just trails it.
    target->SetPosition(Vec3{-0.2f, 5, 0});
    // The target kept x at -0.2, so the sideways step is zero however large the vertical one is.
    engine.Tick(0.02f);
    EXPECT_FLOAT_EQ(follow->LookAhead().x, 0.0f);
    EXPECT_GT(camObj->Position().y, 0.0f);
}

TEST(ShakeTest, RunsOnRealTimeAndSettlesAtRest) {
    Engine engine;
    auto* cam = engine.CreateObject("cam");
    cam->SetLocalPosition({1, 2, -10});
    auto* shake = cam->AddComponent<Shake>();
    // One idle frame with no shake duration set, which puts the amount at its resting value before
    // the shake begins.
    engine.Tick(1.0f / 60);
    Time::SetTimeScale(0); // a paused game still shakes for its real duration
    shake->shakeDuration = 0.2f;
    engine.Tick(0.1f);
    EXPECT_NE(cam->LocalPosition(), (Vec3{1, 2, -10}));
    EXPECT_LE(Vec3::Distance(cam->LocalPosition(), {1, 2, -10}), 0.1f + 1e-5f)
        << "idle frames reset the amount to 0.1";
    // The first tick used 0.1 of the 0.2 seconds. These three cover the rest with time to spare,
    // and the position must then equal the starting one exactly, with no drift left over.
    engine.Tick(0.1f);
    engine.Tick(0.1f);
    engine.Tick(0.1f);
    EXPECT_EQ(cam->LocalPosition(), (Vec3{1, 2, -10}));
    EXPECT_FLOAT_EQ(shake->shakeDuration, 0.0f);
}

TEST(ZoomTest, EndOfRunZoomIsReplacedByContinueZoomFromWhereItGot) {
    Engine engine;
    auto* camObj = engine.CreateObject("cam");
    auto* cam = camObj->AddComponent<Camera>();
    cam->SetOrthographicSize(8.5f);
    PostEffects post;
    auto* zoom = engine.CreateObject("zoom")->AddComponent<LevelChangerUIHandler>();
    zoom->currentCamera = cam;
    zoom->postProcessing = &post;
    zoom->AnimateToZoom(10);
    for (int i = 0; i < 30; ++i)
        engine.Tick(1.0f / 60);
    // Half a second in, the size must lie strictly between both ends; otherwise the next call
    // would not be interrupting a running zoom.
    float reached = cam->OrthographicSize();
    EXPECT_GT(reached, 8.5f);
    EXPECT_LT(reached, 10.0f);
    zoom->AnimateToZoom(8.5f);
    engine.Tick(1.0f / 60);
    // If both zooms ran together, the first could still push the size up towards 10.
    EXPECT_LT(cam->OrthographicSize(), reached + 1e-4f) << "the earlier zoom stopped";
    for (int i = 0; i < 150; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_NEAR(cam->OrthographicSize(), 8.5f, 1e-4);

    zoom->TransitionStart();
    EXPECT_TRUE(post.motionBlur);
    for (int i = 0; i < 70; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_NEAR(cam->OrthographicSize(), 10.5f, 1e-4);
    zoom->TransitionEnd();
    // Ten frames are about 0.17 seconds, still inside the quarter second; the 70 that follow take
    // the total to about 1.33, enough for the blur to end and the size to return from 10.5 to 8.5.
    for (int i = 0; i < 10; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_TRUE(post.motionBlur) << "blur stays for a quarter second";
    for (int i = 0; i < 70; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_FALSE(post.motionBlur);
    EXPECT_NEAR(cam->OrthographicSize(), 8.5f, 1e-4);
}

#include "engine/input/Input.h"
#include "game/TapToRestart.h"
#include "ui/StartMenu.h"

TEST(StartScreensTest, TapToStartPulsesOnlyTheAlphaAndTapToRestartAnswersT) {
    Engine engine;
    InputSystem input;
    engine.AddSystem(&input);
    auto* prompt = engine.CreateObject("prompt");
    auto* text = prompt->AddComponent<TextRenderer>("TAP TO START", 1.0f);
    text->SetColor(Color{1, 0.5f, 0.25f, 1});
    prompt->AddComponent<TapToStart>();
    for (int i = 0; i < 60; ++i)
        engine.Tick(1.0f / 60); // one second of the two-second swing
    Color c = text->GetColor();
    // Red, green and blue are compared with the values set above, so a pulse that rewrote the
    // whole colour would fail here.
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.25f);
    EXPECT_LT(c.a, 1.0f);
    EXPECT_GT(c.a, 0.3f);

    auto* slide = engine.CreateObject("restart");
    auto* shown = engine.CreateObject("text");
    shown->SetActive(false);
    auto* restart = slide->AddComponent<TapToRestart>();
    restart->restartText = shown;
    engine.Tick(1.0f / 60);
    // The key goes in before the tick, so that same frame must show the text and start the first
    // tween.
    input.InjectKey(Key::T, true);
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(shown->ActiveSelf());
    EXPECT_TRUE(Tween::IsTweening(slide, "Appear"));
    for (int i = 0; i < 20; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_TRUE(Tween::IsTweening(slide, "Show")) << "the slide goes on once it has appeared";
}

TEST(PinFraming, LeansJustEnoughToShowThePinAndNeverLosesTheCar) {
    // A view 9 x 16 around the aim; the pin wants 1 unit of room, the car 1.6.
    struct Case {
        const char* what;
        td::Vec2 pin, car, shift;
    };
    const Case cases[] = {
        {"pin inside: no lean", {2, 3}, {0, 0}, {0, 0}},
        {"pin past the right edge", {4.8f, 0}, {0, 0}, {1.3f, 0}},
        {"pin below the bottom", {0, -7.5f}, {0, 0}, {0, -0.5f}},
        {"car near the left edge limits the lean", {5.5f, 0}, {-2.5f, 0}, {0.4f, 0}},
        {"car already past the margin: no lean", {5.5f, 0}, {-3.5f, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Half the view is 4.5 by 8. A pin at x 4.8 needs 4.8 + 1 - 4.5 = 1.3. With the pin at 5.5
        // the wish is 2, but a car at -2.5 needs the left edge no further right than -4.1, which
        // allows only 0.4. At -3.5 that limit is negative, and the lean stays at zero instead of
        // turning back.
        const td::Vec2 s = Camera2DFollow::PinFraming({0, 0}, {4.5f, 8}, c.pin, c.car, 1.0f, 1.6f);
        EXPECT_NEAR(s.x, c.shift.x, 1e-4f) << c.what;
        EXPECT_NEAR(s.y, c.shift.y, 1e-4f) << c.what;
    }
}

TEST(RestFraming, MovesTheLeastThatLeavesNoPinCutByTheEdge) {
    // A view 9 x 16 around the origin; a pin is 1.2 across.
    struct Case {
        const char* what;
        std::vector<td::Vec2> pins;
        td::Vec2 shift;
    };
    // With radius 0.6, a pin at 4.3 reaches 4.9: showing it takes 0.4, hiding it 0.8. At 4.8,
    // hiding takes 0.3 and showing 0.9. In the last case a move of 0.4 would leave the pin at -4.1
    // cut by the left edge, so -0.8 wins: it hides the right pin and shows the left one whole.
    const Case cases[] = {
        {"no pins: no move", {}, {0, 0}},
        {"pins whole inside or wholly outside: no move", {{2, 3}, {6, 0}, {0, -9}}, {0, 0}},
        {"mostly inside the right edge: moves to show it whole", {{4.3f, 2}}, {0.4f, 0}},
        {"mostly past the right edge: moves to leave it out", {{4.8f, 2}}, {-0.3f, 0}},
        {"cut by the top: the shorter way", {{1, 7.9f}}, {0, 0.5f}},
        {"showing one whole would cut another: the other way", {{4.3f, 2}, {-4.1f, -3}}, {-0.8f, 0}},
    };
    for (const Case& c : cases) {
        const td::Vec2 s = Camera2DFollow::RestFraming({0, 0}, {4.5f, 8}, c.pins.data(),
                                                       static_cast<int>(c.pins.size()), 0.6f);
        EXPECT_NEAR(s.x, c.shift.x, 1e-4f) << c.what;
        EXPECT_NEAR(s.y, c.shift.y, 1e-4f) << c.what;
    }
}
