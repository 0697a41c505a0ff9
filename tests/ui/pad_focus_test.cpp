// A game controller on menus: the D-pad moves a visible focus between the buttons of the top-most
// screen, south presses the focused one, and with no button under the screen's centre south is
// the game's (a touch at the centre, the rope). Events come from SDL's virtual joystick.
#include "UiFixture.h"
#include "engine/input/SdlEvents.h"
#include <SDL.h>

using namespace td;

namespace {

PlatformEvent Pad(bool down, PadButton b) {
    PlatformEvent e;
    e.type = down ? PlatformEventType::PadDown : PlatformEventType::PadUp;
    e.pad = b;
    return e;
}

class PadFocusTest : public UiFixture {
protected:
    // Three buttons: a wide one at the bottom, two small ones side by side above it.
    UiButton* wide = nullptr;
    UiButton* left = nullptr;
    UiButton* right = nullptr;
    int clicks[3] = {};

    void SetUp() override {
        wide = UiBuild::NewButton(root, "Wide", "", {700, 160}, Color::White());
        wide->GetRect()->SetAnchoredPosition({0, -600});
        left = UiBuild::NewButton(root, "Left", "", {300, 120}, Color::White());
        left->GetRect()->SetAnchoredPosition({-250, 600});
        right = UiBuild::NewButton(root, "Right", "", {300, 120}, Color::White());
        right->GetRect()->SetAnchoredPosition({250, 600});
        wide->onClick.Add([this] { ++clicks[0]; });
        left->onClick.Add([this] { ++clicks[1]; });
        right->onClick.Add([this] { ++clicks[2]; });
        ui.LayoutNow();
        input.SetViewport(0, 0, 540, 960, 540, 960);
    }
    // As the app routes them: the UI first, then the input system.
    void Send(const PlatformEvent& e) {
        if (!ui.HandleEvent(e)) input.HandleEvent(e);
    }
    void Press(PadButton b) {
        Send(Pad(true, b));
        Frame();
        Send(Pad(false, b));
        Frame();
    }
};

TEST_F(PadFocusTest, DpadShowsTheMainButtonThenMovesBetweenButtonsAndSouthPressesIt) {
    EXPECT_EQ(ui.PadFocus(), nullptr);
    Press(PadButton::Up);
    EXPECT_EQ(ui.PadFocus(), wide) << "the first step lands on the largest button";
    Press(PadButton::Up);
    EXPECT_TRUE(ui.PadFocus() == left || ui.PadFocus() == right);
    Press(PadButton::Right);
    EXPECT_EQ(ui.PadFocus(), right);
    Press(PadButton::Right);
    EXPECT_EQ(ui.PadFocus(), right) << "nothing further right: the focus stays";
    Press(PadButton::Left);
    EXPECT_EQ(ui.PadFocus(), left);
    const Rect r = ui.PadFocusRect();
    EXPECT_GT(r.w, 100);
    Press(PadButton::South);
    EXPECT_EQ(clicks[0] + clicks[1] + clicks[2], 1);
    EXPECT_EQ(clicks[1], 1);
    Press(PadButton::Down);
    EXPECT_EQ(ui.PadFocus(), wide);
    Press(PadButton::South);
    EXPECT_EQ(clicks[0], 1);
}

TEST_F(PadFocusTest, ATouchHidesTheFocusAndSouthOffTheButtonsIsATouchAtTheCentre) {
    Press(PadButton::Down);
    ASSERT_EQ(ui.PadFocus(), wide);
    PlatformEvent touch;
    touch.type = PlatformEventType::FingerDown;
    Send(touch);
    EXPECT_EQ(ui.PadFocus(), nullptr);
    // The centre of this screen is empty: south holds a touch there, as the rope needs.
    Send(Pad(true, PadButton::South));
    Frame();
    const Touch* t = input.FindTouch(InputSystem::kPadFingerId);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->position.x, 270, 1);
    EXPECT_NEAR(t->position.y, 480, 1);
    Send(Pad(false, PadButton::South));
    Frame();
    Frame();
    EXPECT_EQ(input.FindTouch(InputSystem::kPadFingerId), nullptr);
    EXPECT_EQ(clicks[0] + clicks[1] + clicks[2], 0);
}

TEST_F(PadFocusTest, EastIsBackAndStartIsPauseAndUnpluggingLetsGo) {
    Send(Pad(true, PadButton::East));
    Frame();
    EXPECT_TRUE(input.GetKeyDown(Key::Back));
    Send(Pad(true, PadButton::Start));
    Send(Pad(true, PadButton::South));
    Frame();
    EXPECT_TRUE(input.GetKeyDown(Key::Escape));
    EXPECT_NE(input.FindTouch(InputSystem::kPadFingerId), nullptr);
    PlatformEvent gone;
    gone.type = PlatformEventType::PadRemoved;
    Send(gone);
    Frame();
    EXPECT_FALSE(input.GetKey(Key::Back));
    EXPECT_FALSE(input.GetKey(Key::Escape));
    Frame();
    EXPECT_EQ(input.FindTouch(InputSystem::kPadFingerId), nullptr);
}

// SDL's own virtual controller, plugged in and out through SDL's queue.
TEST(SdlPads, AVirtualControllerIsOpenedReadAndClosedAsItComesAndGoes) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    {
        SdlEventSource source;
        ASSERT_TRUE(source.OpenControllers());
        std::vector<PlatformEvent> seen;
        auto drain = [&] {
            seen.clear();
            PlatformEvent e;
            for (int i = 0; i < 200 && source.Poll(e); ++i)
                if (e.type != PlatformEventType::None) seen.push_back(e);
        };
        auto has = [&](PlatformEventType t, PadButton b = PadButton::None) {
            for (const PlatformEvent& e : seen)
                if (e.type == t && (b == PadButton::None || e.pad == b)) return true;
            return false;
        };
        drain();
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        drain();
        EXPECT_TRUE(has(PlatformEventType::PadAdded));
        EXPECT_EQ(source.OpenControllerCount(), 1);

        SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        ASSERT_NE(j, nullptr);
        SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
        drain();
        EXPECT_TRUE(has(PlatformEventType::PadDown, PadButton::South));
        SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 0);
        SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_B, 1);
        drain();
        EXPECT_TRUE(has(PlatformEventType::PadUp, PadButton::South));
        EXPECT_TRUE(has(PlatformEventType::PadDown, PadButton::East));
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 30000);
        drain();
        EXPECT_TRUE(has(PlatformEventType::PadDown, PadButton::Right));
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 2000);
        drain();
        EXPECT_TRUE(has(PlatformEventType::PadUp, PadButton::Right));

        ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
        drain();
        EXPECT_TRUE(has(PlatformEventType::PadRemoved));
        EXPECT_EQ(source.OpenControllerCount(), 0);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

} // namespace
