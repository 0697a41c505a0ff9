/*
 * Turns SDL events into PlatformEvent values and feeds them to the caller one at a time. Poll
 * takes one SDL event per call and passes it through FromSdlEvent, which keeps no state and uses
 * the small switch functions to map keys, window changes and buttons. Controllers need state, so
 * Poll itself opens and closes them in pads_, and Stick compares each axis motion with the
 * directions already held in a slot. One motion can yield two events; the second waits in
 * pending_, which Poll empties before it reads SDL again.
 */
#include "engine/input/SdlEvents.h"
#include <SDL.h>
#include <cstring>

namespace td {

// Letters, digits and F1 to F12 are mapped by offset, so those runs in Key must stay consecutive
// and in SDL's order: SDLK_c is SDLK_a + 2 and becomes Key::A + 2. Keypad digits have codes of
// their own and come out as None.
Key KeyFromSdl(std::int32_t code) {
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    switch (code) {
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Return;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_LSHIFT:
        return Key::LeftShift;
    case SDLK_RSHIFT:
        return Key::RightShift;
    case SDLK_LCTRL:
        return Key::LeftCtrl;
    case SDLK_RCTRL:
        return Key::RightCtrl;
    case SDLK_AC_BACK:
        return Key::Back;
    default:
        return Key::None;
    }
}

// FromSdlEvent also drops synthesized events by their device id, so a press stays single even
// where a hint has no effect.
void ApplySdlInputHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

namespace {

// The meaning of a key while text is edited, separate from its Key. Return, keypad Enter, Escape
// and the Android back key all give Submit here, though KeyFromSdl keeps Return, Escape and Back
// apart.
EditKey EditKeyFromSdl(std::int32_t code) {
    switch (code) {
    case SDLK_BACKSPACE:
        return EditKey::Backspace;
    case SDLK_DELETE:
        return EditKey::Delete;
    case SDLK_LEFT:
        return EditKey::Left;
    case SDLK_RIGHT:
        return EditKey::Right;
    case SDLK_HOME:
        return EditKey::Home;
    case SDLK_END:
        return EditKey::End;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return EditKey::Submit;
    default:
        return EditKey::None;
    }
}

// A change with no case here becomes Other, so the event still reaches the caller as a Window
// event.
WindowChange WindowChangeFromSdl(std::uint8_t e) {
    switch (e) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        return WindowChange::FocusLost;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        return WindowChange::FocusGained;
    case SDL_WINDOWEVENT_MINIMIZED:
        return WindowChange::Minimized;
    case SDL_WINDOWEVENT_HIDDEN:
        return WindowChange::Hidden;
    case SDL_WINDOWEVENT_SHOWN:
        return WindowChange::Shown;
    case SDL_WINDOWEVENT_RESTORED:
        return WindowChange::Restored;
    case SDL_WINDOWEVENT_MAXIMIZED:
        return WindowChange::Maximized;
    case SDL_WINDOWEVENT_RESIZED:
        return WindowChange::Resized;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        return WindowChange::SizeChanged;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        return WindowChange::DisplayChanged;
    default:
        return WindowChange::Other;
    }
}

// SDL's text fields and ours hold the same 32 bytes; ours always end in a zero.
template <std::size_t N> void CopyText(char (&to)[32], const char (&from)[N]) {
    // The copy takes N bytes into a fixed 32-byte target, so a larger SDL field would write past
    // its end; this stops the build instead.
    static_assert(N == 32, "SDL's text field size changed");
    std::memcpy(to, from, N);
    to[N - 1] = '\0';
}

// SDL names the face buttons by their Xbox letters, the engine by position: A is the bottom one, B
// the right, X the left and Y the top.
PadButton PadFromSdl(std::uint8_t button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B:
        return PadButton::East;
    case SDL_CONTROLLER_BUTTON_X:
        return PadButton::West;
    case SDL_CONTROLLER_BUTTON_Y:
        return PadButton::North;
    case SDL_CONTROLLER_BUTTON_START:
        return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadButton::Right;
    default:
        return PadButton::None;
    }
}

} // namespace

PlatformEvent FromSdlEvent(const SDL_Event& ev) {
    using T = PlatformEventType;
    PlatformEvent out;
    switch (ev.type) {
    case SDL_QUIT:
        out.type = T::Quit;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Leaving before the type is set returns the event as None; the finger and controller
        // cases below drop events the same way.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        out.type = ev.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp;
        out.position = {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)};
        break;
    case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        out.type = T::MouseMove;
        out.position = {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)};
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        out.type = ev.type == SDL_FINGERDOWN ? T::FingerDown
                   : ev.type == SDL_FINGERUP ? T::FingerUp
                                             : T::FingerMove;
        out.fingerId = ev.tfinger.fingerId;
        // SDL gives finger positions as fractions of the window, 0 to 1, while the mouse positions
        // above are in window coordinates. The receiver has to scale the two differently.
        out.position = {ev.tfinger.x, ev.tfinger.y};
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.type = ev.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
        // One key press carries both meanings, so Left can be a game key and a cursor step; the
        // receiver picks the one it needs.
        out.key = KeyFromSdl(ev.key.keysym.sym);
        out.editKey = EditKeyFromSdl(ev.key.keysym.sym);
        out.repeat = ev.key.repeat != 0;
        break;
    case SDL_TEXTINPUT:
        out.type = T::TextInput;
        CopyText(out.text, ev.text.text);
        break;
    case SDL_TEXTEDITING:
        out.type = T::TextEditing;
        CopyText(out.text, ev.edit.text);
        break;
    case SDL_MOUSEWHEEL: {
        float y = static_cast<float>(ev.wheel.y);
        // A flipped wheel reports reversed values; negating y gives the same sign on every system.
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        // A purely sideways scroll stands in for a vertical one with its sign turned: x = 1, y = 0
        // gives -1. Any vertical movement takes precedence.
        if (y == 0) y = static_cast<float>(-ev.wheel.x);
        out.type = T::Scroll;
        out.scroll = y;
        break;
    }
    case SDL_WINDOWEVENT:
        out.type = T::Window;
        out.window = WindowChangeFromSdl(ev.window.event);
        out.windowId = ev.window.windowID;
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        out.type = T::AppBackground;
        break;
    case SDL_RENDER_TARGETS_RESET:
        out.type = T::RenderTargetsReset;
        break;
    case SDL_RENDER_DEVICE_RESET:
        out.type = T::RenderDeviceReset;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        out.pad = PadFromSdl(ev.cbutton.button);
        // Buttons without a PadButton, such as the shoulders, leave the type unset and come out as
        // None.
        if (out.pad == PadButton::None) break;
        out.type = ev.type == SDL_CONTROLLERBUTTONDOWN ? T::PadDown : T::PadUp;
        out.padId = ev.cbutton.which;
        break;
    case SDL_CONTROLLERDEVICEADDED:
        out.type = T::PadAdded;
        out.padId = ev.cdevice.which; // the device index, until it is opened
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        out.type = T::PadRemoved;
        out.padId = ev.cdevice.which;
        break;
    default:
        break;
    }
    return out;
}

// Controllers are closed while their subsystem still runs, so this object must go before SDL_Quit.
// The subsystem is counted by SDL, hence it is quit only if this object started it.
SdlEventSource::~SdlEventSource() {
    for (Pad& p : pads_)
        if (p.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Tries once: either outcome is remembered and later calls just report it. After a failure Poll
// goes on delivering the other events.
bool SdlEventSource::OpenControllers() {
    if (started_ || failed_) return started_;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        failed_ = true;
        return false;
    }
    started_ = true;
    return true;
}

int SdlEventSource::OpenControllerCount() const {
    int n = 0;
    for (const Pad& p : pads_)
        n += p.controller != nullptr;
    return n;
}

// Empty slots have id -1, the same value Poll uses for a controller that failed to open, so the
// controller pointer must be checked as well.
SdlEventSource::Pad* SdlEventSource::PadOf(std::int32_t id) {
    for (Pad& p : pads_)
        if (p.controller && p.id == id) return &p;
    return nullptr;
}

// Turns one left-stick motion into direction presses and releases. Returns false, with out
// untouched, for other axes, unknown controllers and motions that change no direction.
bool SdlEventSource::Stick(const SDL_Event& ev, PlatformEvent& out) {
    Pad* pad = PadOf(ev.caxis.which);
    if (!pad || (ev.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && ev.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY))
        return false;
    const float v = static_cast<float>(ev.caxis.value) / 32767.0f;
    const bool x = ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
    // Index into dir: up, down, left, right. SDL's y grows downwards.
    const int neg = x ? 2 : 0, pos = x ? 3 : 1;
    static constexpr PadButton kDir[4] = {PadButton::Up, PadButton::Down, PadButton::Left, PadButton::Right};
    auto change = [&](int d, bool on) {
        // Only a change of state makes an event, so a stick held over sends one PadDown however
        // many motions arrive.
        if (pad->dir[d] == on || pendingCount_ >= 4) return;
        pad->dir[d] = on;
        PlatformEvent e;
        e.type = on ? PlatformEventType::PadDown : PlatformEventType::PadUp;
        e.pad = kDir[d];
        e.padId = pad->id;
        pending_[pendingCount_++] = e;
    };
    // Releases come before presses, so a jump from full left to full right gives Left up, then
    // Right down. Between the two thresholds the state stays: 20000 is about 0.61 and presses
    // Right, 12000 (0.37) keeps it, 9000 (0.27) lets go. Without that gap a stick resting near one
    // threshold would flicker.
    if (v > -0.3f) change(neg, false);
    if (v < 0.3f) change(pos, false);
    if (v < -0.5f) change(neg, true);
    if (v > 0.5f) change(pos, true);
    if (pendingCount_ == 0) return false;
    out = pending_[0];
    for (int i = 1; i < pendingCount_; ++i)
        pending_[i - 1] = pending_[i];
    --pendingCount_;
    return true;
}

bool SdlEventSource::Poll(PlatformEvent& out) {
    // Waiting stick events go out before newer SDL events, which keeps the order and means Stick
    // always starts with an empty list.
    if (pendingCount_ > 0) {
        out = pending_[0];
        for (int i = 1; i < pendingCount_; ++i)
            pending_[i - 1] = pending_[i];
        --pendingCount_;
        return true;
    }
    // Started before the first read, so that controllers already plugged in can show up in SDL's
    // queue.
    if (!started_ && !failed_) OpenControllers();
    SDL_Event ev;
    if (!SDL_PollEvent(&ev)) return false;
    if (ev.type == SDL_CONTROLLERAXISMOTION) {
        // A motion that changes nothing is still returned as a blank event with true. False would
        // end the caller's polling loop with events left in the queue.
        out = PlatformEvent{};
        Stick(ev, out);
        return true;
    }
    out = FromSdlEvent(ev);
    if (out.type == PlatformEventType::PadAdded) {
        // Here padId is a device index, good only for opening. It is replaced below by the
        // instance id, which button, axis and removal events carry, or by -1 if opening failed.
        SDL_GameController* c = SDL_GameControllerOpen(out.padId);
        const std::int32_t id = c ? SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) : -1;
        if (c && PadOf(id)) {
            // SDL counts opens of the same controller, so this close only gives back the extra one
            // and the slot's handle stays valid.
            SDL_GameControllerClose(c); // already open: SDL tells of some controllers twice
        } else if (c) {
            for (Pad& p : pads_)
                if (!p.controller) {
                    p = Pad{c, id, {}};
                    // The slot owns the controller now; a null c keeps the close after the loop
                    // from taking it away.
                    c = nullptr;
                    break;
                }
            if (c) SDL_GameControllerClose(c); // more than we keep
        }
        out.padId = id;
    } else if (out.type == PlatformEventType::PadRemoved) {
        // A controller that never got a slot has nothing to close, but its removal is still passed
        // on.
        if (Pad* p = PadOf(out.padId)) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(p->controller));
            *p = Pad{};
        }
    }
    return true;
}

} // namespace td
