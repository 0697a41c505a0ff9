/*
 * Feeds the input system hand-made SDL events and direct injections, then checks the touches and
 * keys that one frame of game code would see. Small builders fill an SDL_Event and pass it through
 * FromSdlEvent, so the conversion is exercised as well as the system behind it. Events and
 * injections only queue state. BeforeFrame publishes it, so each check follows the order feed,
 * BeforeFrame, read. The last test leaves that step to Engine::Tick and watches the result from a
 * component.
 */
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/SdlEvents.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

using namespace td;

namespace {

// Pass SDL_TOUCH_MOUSEID as which to get the mouse event SDL makes up from a touch; the default 0
// stands for a real mouse.
PlatformEvent MouseButton(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return FromSdlEvent(e);
}

PlatformEvent MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return FromSdlEvent(e);
}

// nx and ny are fractions of the window from 0 to 1, with y pointing down, as SDL reports fingers.
// The default device is an arbitrary id that must differ from SDL_MOUSE_TOUCHID, which marks
// touches made up from the mouse.
PlatformEvent Finger(Uint32 type, SDL_FingerID finger, float nx, float ny, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return FromSdlEvent(e);
}

PlatformEvent KeyEvent(bool down, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return FromSdlEvent(e);
}

// The tolerance absorbs float rounding, for instance when a window point is divided by the window
// size and scaled back.
void ExpectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// An 800x1000 window with the game view letterboxed at (100, 50), 600x900.
struct InputTest : ::testing::Test {
    InputSystem input;
    // No screen size is given here, so touch positions come out in pixels of the 600x900 view.
    void SetUp() override { input.SetViewport(100, 50, 600, 900, 800, 1000); }
    // Also asserts that the system used the event. Events that should be ignored must go to
    // HandleEvent directly.
    void Feed(const PlatformEvent& e) { EXPECT_TRUE(input.HandleEvent(e)); }
};

} // namespace

// The rows share one InputSystem and run in order, each continuing from the state the last one
// left. Two motions in one frame merge into a single Moved touch: (260, 760) maps to (160, 190),
// and the delta (100, 100) is measured from the previous frame's (60, 90), not from the motion in
// between. The release carries its own position, so Ended still has a delta.
TEST_F(InputTest, MouseBecomesATouchThroughItsPhases) {
    struct Frame {
        std::vector<PlatformEvent> events;
        int count;
        TouchPhase phase;
        Vec2 position, delta;
    };
    // Window point (wx, wy) maps to screen (wx - 100, 950 - wy).
    const Frame frames[] = {
        {{MouseButton(true, 160, 860)}, 1, TouchPhase::Began, {60, 90}, {0, 0}},
        {{MouseMotion(200, 820), MouseMotion(260, 760)}, 1, TouchPhase::Moved, {160, 190}, {100, 100}},
        {{}, 1, TouchPhase::Stationary, {160, 190}, {0, 0}},
        {{MouseButton(false, 300, 650)}, 1, TouchPhase::Ended, {200, 300}, {40, 110}},
        {{}, 0, TouchPhase::Canceled, {}, {}},
    };
    int n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(n++);
        for (const PlatformEvent& e : f.events)
            Feed(e);
        input.BeforeFrame();
        ASSERT_EQ(input.TouchCount(), f.count);
        // The row with no touch has a phase only to fill the struct; there is nothing to compare.
        if (f.count == 0) continue;
        Touch t = input.GetTouch(0);
        EXPECT_EQ(t.fingerId, InputSystem::kMouseFingerId);
        EXPECT_EQ(t.phase, f.phase);
        ExpectNear(t.position, f.position);
        ExpectNear(t.deltaPosition, f.delta);
    }
}

// The scaled case shows the whole formula: the view is 600x900 but its screen is 1200x1800, a
// factor of 2, so window point (400, 500) gives x = (400 - 100) * 2 = 600 and y = (950 - 500) * 2
// = 900. Cases that leave the screen size empty expect plain view pixels.
TEST(InputMapping, WindowPointsMapToGameViewPixels) {
    struct Case {
        const char* name;
        Rect view;
        Vec2 window, screen;
        Vec2 windowPoint, want;
    };
    const Case cases[] = {
        {"no letterbox", {0, 0, 720, 1280}, {720, 1280}, {}, {0, 0}, {0, 1280}},
        {"bottom-left corner", {0, 0, 720, 1280}, {720, 1280}, {}, {0, 1280}, {0, 0}},
        {"side bars", {140, 0, 720, 1280}, {1000, 1280}, {}, {500, 640}, {360, 640}},
        {"top and bottom bars", {0, 100, 720, 1280}, {720, 1480}, {}, {720, 100}, {720, 1280}},
        {"view scaled to its screen size",
         {100, 50, 600, 900},
         {800, 1000},
         {1200, 1800},
         {400, 500},
         {600, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new system for each case keeps the touches of the last one out of the count below.
        InputSystem in;
        in.SetViewport(c.view, c.window, c.screen);
        ExpectNear(in.WindowToScreen(c.windowPoint), c.want);
        // The same point through a mouse press and through a finger (normalised to the window).
        in.HandleEvent(
            MouseButton(true, static_cast<int>(c.windowPoint.x), static_cast<int>(c.windowPoint.y)));
        in.HandleEvent(
            Finger(SDL_FINGERDOWN, 42, c.windowPoint.x / c.window.x, c.windowPoint.y / c.window.y));
        in.BeforeFrame();
        // Mouse and finger at the same point stay two separate touches, listed in the order they
        // went down.
        ASSERT_EQ(in.TouchCount(), 2);
        ExpectNear(in.GetTouch(0).position, c.want);
        ExpectNear(in.GetTouch(1).position, c.want);
    }
}

// SDL can report one press twice, as a touch and as a mouse event, so the made-up copy has to be
// dropped or a tap would count double.
TEST_F(InputTest, SynthesizedAndUnusedEventsAreIgnored) {
    const PlatformEvent ignored[] = {
        MouseButton(true, 300, 300, SDL_TOUCH_MOUSEID),
        MouseMotion(310, 310, SDL_TOUCH_MOUSEID),
        MouseButton(true, 300, 300, 0, SDL_BUTTON_RIGHT),
        Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
        Finger(SDL_FINGERUP, 9, 0.5f, 0.5f), // a finger that never went down
        KeyEvent(true, SDLK_CAPSLOCK),
    };
    for (const PlatformEvent& e : ignored)
        EXPECT_FALSE(input.HandleEvent(e));
    // Touches appear only after this call, so a count read before it would be 0 even if an event
    // had been accepted.
    input.BeforeFrame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, SpaceBarIsATouchAtTheCentreAndKeyEdgesLastOneFrame) {
    Feed(KeyEvent(true, SDLK_SPACE));
    input.BeforeFrame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, InputSystem::kSpaceFingerId);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    // Half of the 600x900 view.
    ExpectNear(input.GetTouch(0).position, {300, 450});
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    EXPECT_TRUE(input.GetKey(Key::Space));

    // The repeat is accepted as an event but raises no second key-down edge and does not restart
    // the touch.
    Feed(KeyEvent(true, SDLK_SPACE, /*repeat*/ true));
    input.BeforeFrame();
    EXPECT_FALSE(input.GetKeyDown(Key::Space)) << "key down is true only in the frame it was pressed";
    EXPECT_TRUE(input.GetKey(Key::Space));
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);

    Feed(KeyEvent(false, SDLK_SPACE));
    input.BeforeFrame();
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    EXPECT_FALSE(input.GetKey(Key::Space));
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);

    input.BeforeFrame();
    EXPECT_FALSE(input.GetKeyUp(Key::Space));
    EXPECT_EQ(input.TouchCount(), 0);
}

// A tap shorter than a frame must not vanish: the press is published first and the release is held
// back one frame, for keys and touches alike.
TEST_F(InputTest, PressAndReleaseBetweenTwoFramesIsSeenInBoth) {
    Feed(KeyEvent(true, SDLK_t));
    Feed(KeyEvent(false, SDLK_t));
    input.InjectTouchBegin(3, {10, 10});
    input.InjectTouchEnd(3, {10, 10});
    input.BeforeFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::T));
    EXPECT_FALSE(input.GetKeyUp(Key::T));
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);

    input.BeforeFrame();
    EXPECT_FALSE(input.GetKeyDown(Key::T));
    EXPECT_TRUE(input.GetKeyUp(Key::T));
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);

    input.BeforeFrame();
    EXPECT_EQ(input.TouchCount(), 0);
}

// SDL finger ids are arbitrary numbers, here 9001 and 77. The system renames them 0 and 1 in the
// order they go down.
TEST_F(InputTest, RealFingersGetSmallIdsInOrder) {
    Feed(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f));
    Feed(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f));
    input.BeforeFrame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);

    Feed(Finger(SDL_FINGERUP, 9001, 0.5f, 0.5f));
    Feed(Finger(SDL_FINGERMOTION, 77, 0.25f, 0.4f));
    input.BeforeFrame();
    // FindTouch looks up by finger id while GetTouch takes a list index. The two differ once a
    // freed id is reused.
    EXPECT_EQ(input.FindTouch(0)->phase, TouchPhase::Ended);
    EXPECT_EQ(input.FindTouch(1)->phase, TouchPhase::Moved);
    ExpectNear(input.FindTouch(1)->deltaPosition, {0, 100}); // 0.1 of a 1000-high window, y up

    Feed(Finger(SDL_FINGERDOWN, 555, 0.5f, 0.5f)); // takes the freed id 0, listed after finger 1
    input.BeforeFrame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);
    EXPECT_EQ(input.GetTouch(1).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
    // An index past the end gives a touch with id -1 instead of failing.
    EXPECT_EQ(input.GetTouch(5).fingerId, -1);
}

// One touch comes from the mouse and one from the space bar. Neither gets a release event, so the
// focus loss alone has to end them, as Canceled rather than Ended, and raise the key-up edge.
TEST_F(InputTest, LosingFocusCancelsTouchesAndReleasesKeys) {
    Feed(MouseButton(true, 300, 300));
    Feed(KeyEvent(true, SDLK_SPACE));
    input.BeforeFrame();
    ASSERT_EQ(input.TouchCount(), 2);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Feed(FromSdlEvent(focus));
    input.BeforeFrame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Canceled);
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    EXPECT_FALSE(input.GetKey(Key::Space));
    input.BeforeFrame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, UiHitTestRoutesPointers) {
    EXPECT_FALSE(input.IsOverUi({300, 880})) << "no toolkit installed: nothing is UI";
    // A top bar 100 pixels high is UI.
    input.SetUiHitTest([](Vec2 p) { return p.y > 800; });
    input.InjectTouchBegin(0, {300, 880});
    input.InjectTouchBegin(1, {300, 200});
    Feed(MouseMotion(400, 100)); // hovering over the bar: screen y 850
    input.BeforeFrame();
    EXPECT_TRUE(input.IsPointerOverUi(0));
    EXPECT_FALSE(input.IsPointerOverUi(1));
    // The mouse answers without a button held, from its hover position.
    EXPECT_TRUE(input.IsPointerOverUi(InputSystem::kMouseFingerId));
    EXPECT_FALSE(input.IsPointerOverUi(7)) << "unknown finger";

    // A finger that slides onto the bar counts as over the UI from that frame.
    input.InjectTouchMove(1, {300, 820});
    input.BeforeFrame();
    EXPECT_TRUE(input.IsPointerOverUi(1));
}

namespace {
// Notes the frame number and phase of each touch during Update, so a frame without touches leaves
// no entry. The input pointer is not owned and must be set before the first Tick, because Update
// uses it unchecked.
struct TouchRecorder : Component {
    InputSystem* input = nullptr;
    std::vector<std::pair<long long, TouchPhase>> seen;
    void Update() override {
        for (int i = 0; i < input->TouchCount(); ++i)
            seen.emplace_back(Time::frameCount(), input->GetTouch(i).phase);
    }
};
} // namespace

TEST(InputEngine, InjectedTouchesShowUpAtTheNextFrame) {
    Engine engine;
    InputSystem input;
    engine.AddSystem(&input);
    auto* rec = engine.CreateObject("rec")->AddComponent<TouchRecorder>();
    rec->input = &input;
    engine.Tick(1.0f / 60);
    input.InjectTouchBegin(0, {100, 100});
    EXPECT_EQ(input.TouchCount(), 0) << "queued until the next frame";
    engine.Tick(1.0f / 60);
    input.InjectTouchEnd(0, {100, 100});
    engine.Tick(1.0f / 60);
    engine.Tick(1.0f / 60);
    // The first Tick is frame 1 and has no touch. The begin shows in frame 2, the end in frame 3,
    // and frame 4 adds nothing.
    std::vector<std::pair<long long, TouchPhase>> want = {{2, TouchPhase::Began}, {3, TouchPhase::Ended}};
    EXPECT_EQ(rec->seen, want);
    // input is declared after engine and so destroyed first; unregistering it keeps the engine
    // from holding a pointer to a dead object.
    engine.RemoveSystem(&input);
}
