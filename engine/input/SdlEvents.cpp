/*
 * Turns SDL events into PlatformEvents. Poll takes one event from SDL's queue and hands it to
 * FromSdlEvent, which fills in fields according to the event type, using the lookup functions for
 * keys, editing keys and window changes. Events it does not translate keep the default type and
 * are still delivered. The hints and the checks for synthesized mouse and touch events work
 * together so that one press arrives once.
 */
#include "engine/input/SdlEvents.h"
#include <SDL.h>
#include <cstring>

namespace td {

Key KeyFromSdl(std::int32_t code) {
    // Letters keep their distance from the first: SDLK_c is 2 past SDLK_a and becomes Key::A + 2.
    // The letters, digits and F1 to F12 in Key must therefore stay consecutive and in this order.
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

void ApplySdlInputHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

namespace {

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
    // These four all become Submit, while KeyFromSdl still tells Return, Escape and Back apart.
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return EditKey::Submit;
    default:
        return EditKey::None;
    }
}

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
    // Changes not listed still arrive as a Window event, marked Other.
    default:
        return WindowChange::Other;
    }
}

// SDL's text fields and ours hold the same 32 bytes; ours always end in a zero.
template <std::size_t N> void CopyText(char (&to)[32], const char (&from)[N]) {
    // Stops the build if the source is not 32 bytes, since the copy below would then overrun or
    // leave bytes unset.
    static_assert(N == 32, "SDL's text field size changed");
    std::memcpy(to, from, N);
    to[N - 1] = '\0';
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
        // Breaking out here leaves the event as constructed, with no position set.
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
        // SDL gives finger positions as fractions from 0 to 1, while the mouse positions above are
        // in window coordinates.
        out.position = {ev.tfinger.x, ev.tfinger.y};
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.type = ev.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
        // One press fills both fields: Backspace sets key and editKey, while a letter leaves
        // editKey at None.
        out.key = KeyFromSdl(ev.key.keysym.sym);
        out.editKey = EditKeyFromSdl(ev.key.keysym.sym);
        // A held key sends further KeyDown events, told from the first by this flag.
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
        // A flipped wheel reports the opposite sign, so a y of 1 becomes -1. Without vertical
        // movement the horizontal one is used, negated: x = 2 gives a scroll of -2.
        float y = static_cast<float>(ev.wheel.y);
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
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
    default:
        break;
    }
    return out;
}

// Returns false only when the queue is empty, leaving out untouched. An untranslated event still
// returns true, so a loop that drains the queue does not stop at it.
bool SdlEventSource::Poll(PlatformEvent& out) {
    SDL_Event ev;
    if (!SDL_PollEvent(&ev)) return false;
    out = FromSdlEvent(ev);
    return true;
}

} // namespace td
