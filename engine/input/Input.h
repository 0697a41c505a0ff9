#pragma once
// Touches, the mouse and the space bar as touches, and keys.
//
// Every source (platform events, injected events from tests, the headless runner or
// the autopilot) goes through one queue; BeforeFrame() applies the queue, so a
// frame sees one consistent set of touches and key edges. Positions are screen
// pixels of the game view: origin bottom-left, y up. A press and release
// between two frames shows as Began in one frame and Ended in the next (keys:
// down, then up); only that finger's or key's later events wait with it.
//
// Wiring in the app:
//   ApplySdlInputHints();                   // before SDL_Init (engine/input/SdlEvents.h)
//   InputSystem input; engine.AddSystem(&input);
//   input.SetViewport(view, windowSize);    // at start and on every resize
//   while (events.Poll(ev)) input.HandleEvent(ev); // an SdlEventSource or a HeadlessEventSource
//   engine.Tick(dt);                        // BeforeFrame() applies what was queued
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/PlatformEvent.h"
#include "engine/core/SmallFunction.h"
#include <array>
#include <cstdint>

namespace td {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vec2 position;
    Vec2 deltaPosition; // movement since the previous frame
    TouchPhase phase = TouchPhase::Canceled;
};

class InputSystem : public EngineSystem {
public:
    static constexpr int kMaxTouches = 10;
    // Real fingers take the smallest free id from 0; these two never clash with them.
    static constexpr int kMouseFingerId = 100;
    static constexpr int kSpaceFingerId = 101;
    // A game controller's south button: a touch at the centre of the screen (the rope), or,
    // when the UI gave it a place (a focused button), a touch there.
    static constexpr int kPadFingerId = 102;
    static constexpr int kQueueCapacity = 256;

    InputSystem();

    // Where the game view lies in the window. viewInWindow is in the units of
    // SDL's mouse events with SDL's top-left origin; screenSize is the game
    // view's size in screen pixels (zero: the viewport's own size). With
    // SDL_RenderSetLogicalSize, SDL already maps events to logical coordinates:
    // pass {0, 0, logicalW, logicalH} and the logical size as the window size.
    void SetViewport(Rect viewInWindow, Vec2 windowSize, Vec2 screenSize = {});
    void SetViewport(float x, float y, float w, float h, float windowW, float windowH) {
        SetViewport(Rect{x, y, w, h}, Vec2{windowW, windowH});
    }
    Vec2 ScreenSize() const { return screen_; }
    // From SDL window coordinates (top-left origin) to game-view screen pixels.
    Vec2 WindowToScreen(Vec2 windowPoint) const;

    // Queues what a platform event means for input; true when it was used.
    // The drivers drop mouse events synthesized from touches and touches
    // synthesized from the mouse. Text input is left to the UI toolkit.
    bool HandleEvent(const PlatformEvent& ev);

    // Injection for headless runs, tests and the autopilot; positions are screen
    // pixels. Visible at the next BeforeFrame, like real events.
    void InjectTouchBegin(int fingerId, Vec2 position);
    void InjectTouchMove(int fingerId, Vec2 position);
    void InjectTouchEnd(int fingerId, Vec2 position);
    void InjectTouchCancel(int fingerId);
    void InjectKey(Key key, bool down);
    // The controller's south button goes down as a touch at a point (the UI's focused button);
    // its release ends that touch.
    void InjectPadTouch(Vec2 position);
    bool PadTouchDown() const { return padTouch_; }
    // Cancels every touch and releases every key (focus lost, app paused).
    void CancelAll();

    void BeforeFrame() override;

    // ---- touches of this frame, in the order they began ----
    int TouchCount() const { return count_; }
    // A touch with fingerId -1 when i is out of range.
    Touch GetTouch(int i) const;
    const Touch* FindTouch(int fingerId) const;

    // ---- keys ----
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const; // went down this frame
    bool GetKeyUp(Key key) const;   // went up this frame

    // The last known mouse position, pressed or not.
    Vec2 MousePosition() const { return mouse_; }

    // ---- "is this over the UI" ----
    // Installed by the UI toolkit: true when an interactive element lies under a point.
    void SetUiHitTest(SmallFunction<bool(Vec2)> hitTest) { uiHitTest_ = std::move(hitTest); }
    bool IsOverUi(Vec2 screenPoint) const { return uiHitTest_ && uiHitTest_(screenPoint); }
    // For a current touch; for the mouse also while hovering. False for unknown ids.
    bool IsPointerOverUi(int fingerId) const;

private:
    enum class Op : std::uint8_t { Begin, Move, End, Cancel, KeyDown, KeyUp, CancelAll };
    struct Pending {
        Op op;
        Key key;
        int fingerId;
        Vec2 position;
    };

    void Push(const Pending& p);
    // False when the event must wait for the next frame.
    bool Apply(const Pending& p);
    Touch* Find(int fingerId);
    int FingerSlot(std::int64_t platformFinger, bool allocate);

    std::array<Touch, kMaxTouches> touches_{};
    int count_ = 0;

    std::array<Pending, kQueueCapacity> queue_{};
    int head_ = 0, size_ = 0;
    bool overflowLogged_ = false;

    static constexpr int kKeys = static_cast<int>(Key::Count);
    std::array<bool, kKeys> held_{}, down_{}, up_{};

    // Platform finger ids are arbitrary 64-bit values; real fingers get small ids.
    std::array<std::int64_t, kMaxTouches> fingers_{};
    std::array<bool, kMaxTouches> fingerUsed_{};

    Rect view_{0, 0, 720, 1280};
    Vec2 window_{720, 1280};
    Vec2 screen_{720, 1280};
    Vec2 mouse_{};
    bool padTouch_ = false;
    Vec2 padTouchAt_{};
    bool padKeys_[2] = {}; // Back (east) and Escape (start) held by a controller
    SmallFunction<bool(Vec2)> uiHitTest_;
};

} // namespace td
