#pragma once
// One event from the platform (window, pointer, fingers, keys, text, app life),
// in the engine's own words. The SDL driver translates SDL's events into it;
// the headless driver hands out the ones queued into it. Window positions use
// the window's coordinates with a top-left origin; finger positions are
// normalised to the window (0..1).
#include "engine/core/Math.h"
#include <cstddef>
#include <cstdint>
#include <vector>

namespace td {

// The keys the game and its tools use; anything else is ignored.
// clang-format off
enum class Key : std::uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Return, Escape, Backspace, Tab,
    Left, Right, Up, Down,
    LeftShift, RightShift, LeftCtrl, RightCtrl,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Back, // the phone's back button
    Count
};
// clang-format on

// The buttons of a game controller by place: South is A / cross, East is B / circle. The left
// stick arrives as the four directions, like the D-pad.
// clang-format off
enum class PadButton : std::uint8_t {
    None, South, East, West, North, Start, Back, Up, Down, Left, Right, Count
};
// clang-format on

enum class PlatformEventType : std::uint8_t {
    None, // an event the engine does not read
    Quit,
    MouseDown, // the left button of a real mouse (not one made from a touch)
    MouseUp,
    MouseMove,
    FingerDown, // a real finger (not one made from the mouse)
    FingerMove,
    FingerUp,
    KeyDown,
    KeyUp,
    TextInput,   // text typed, in `text`
    TextEditing, // text being composed by an input method
    Scroll,      // the mouse wheel: `scroll` steps, positive away from the user
    Window,      // a change of the window, in `window`
    AppBackground,
    RenderTargetsReset,
    RenderDeviceReset,
    PadDown, // a game controller's button (or stick direction) went down, in `pad`
    PadUp,
    PadAdded,   // a game controller was plugged in
    PadRemoved, // and taken out again: its buttons are up
};

enum class WindowChange : std::uint8_t {
    Other,
    FocusLost,
    FocusGained,
    Minimized,
    Hidden,
    Shown,
    Restored,
    Maximized,
    Resized,
    SizeChanged,
    DisplayChanged,
};

// Keys a focused text field edits with.
enum class EditKey : std::uint8_t { None, Backspace, Delete, Left, Right, Home, End, Submit };

struct PlatformEvent {
    PlatformEventType type = PlatformEventType::None;
    WindowChange window = WindowChange::Other;
    std::uint32_t windowId = 0;
    Vec2 position;             // mouse: window coordinates; finger: normalised
    std::int64_t fingerId = 0; // the platform's finger id
    Key key = Key::None;       // the game's key (None when unmapped)
    EditKey editKey = EditKey::None;
    bool repeat = false; // a key held down repeating
    float scroll = 0;
    char text[32] = {}; // UTF-8, zero-terminated
    PadButton pad = PadButton::None;
    std::int32_t padId = 0; // the platform's controller id
};

// Where the app loop reads platform events from.
class PlatformEventSource {
public:
    virtual ~PlatformEventSource() = default;
    // The next event; false when none is waiting.
    virtual bool Poll(PlatformEvent& out) = 0;
};

// The headless driver: hands out the events queued into it (tests, scripted runs), in order.
class HeadlessEventSource : public PlatformEventSource {
public:
    void Push(const PlatformEvent& ev) { queue_.push_back(ev); }
    bool Poll(PlatformEvent& out) override {
        if (next_ >= queue_.size()) {
            queue_.clear();
            next_ = 0;
            return false;
        }
        out = queue_[next_++];
        return true;
    }

private:
    std::vector<PlatformEvent> queue_;
    std::size_t next_ = 0;
};

} // namespace td
