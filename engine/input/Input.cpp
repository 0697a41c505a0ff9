/*
 * Turns platform events and injected input into touch and key state that holds still for a whole
 * frame. Events are mapped to screen coordinates and queued in a fixed ring, and BeforeFrame,
 * meant to run once per frame before the state is read, applies them. An event that would hide a
 * phase nobody has seen yet stays queued, so a press and release within one frame show up in two
 * successive frames. Mouse, gamepad and space bar act as extra pointers beside the fingers.
 */
#include "engine/input/Input.h"
#include "engine/core/Log.h"

namespace td {

InputSystem::InputSystem() = default;

// An empty view or window is refused and the earlier one kept, because WindowToScreen divides by
// the view's size. An empty screen size falls back to the view's, giving a scale of 1.
void InputSystem::SetViewport(Rect viewInWindow, Vec2 windowSize, Vec2 screenSize) {
    if (viewInWindow.w <= 0 || viewInWindow.h <= 0 || windowSize.x <= 0 || windowSize.y <= 0) {
        Log::Warning("InputSystem: ignoring an empty viewport");
        return;
    }
    view_ = viewInWindow;
    window_ = windowSize;
    screen_ = (screenSize.x > 0 && screenSize.y > 0) ? screenSize : Vec2{viewInWindow.w, viewInWindow.h};
}

// Scales from the view to the screen and flips y, which runs down in the window and up on the
// screen. With an 800x600 view at the origin and a 1600x1200 screen, (200, 150) becomes (400,
// 900). Points outside the view are not clamped.
Vec2 InputSystem::WindowToScreen(Vec2 p) const {
    return {(p.x - view_.x) * screen_.x / view_.w, (view_.y + view_.h - p.y) * screen_.y / view_.h};
}

// Maps a platform finger id to a small slot number, which serves as the touch's fingerId. Returns
// -1 for an unknown finger, or when all slots are taken.
int InputSystem::FingerSlot(std::int64_t platformFinger, bool allocate) {
    for (int i = 0; i < kMaxTouches; ++i)
        if (fingerUsed_[i] && fingers_[i] == platformFinger) return i;
    if (!allocate) return -1;
    for (int i = 0; i < kMaxTouches; ++i)
        if (!fingerUsed_[i]) {
            fingerUsed_[i] = true;
            fingers_[i] = platformFinger;
            return i;
        }
    return -1;
}

bool InputSystem::HandleEvent(const PlatformEvent& ev) {
    using T = PlatformEventType;
    switch (ev.type) {
    case T::MouseDown:
    case T::MouseUp: {
        Vec2 p = WindowToScreen(ev.position);
        Push({ev.type == T::MouseDown ? Op::Begin : Op::End, Key::None, kMouseFingerId, p});
        return true;
    }
    case T::MouseMove: {
        Vec2 p = WindowToScreen(ev.position);
        Push({Op::Move, Key::None, kMouseFingerId, p});
        return true;
    }
    case T::FingerDown:
    case T::FingerMove:
    case T::FingerUp: {
        // Just a press may claim a slot, so moves and lifts of a finger forgotten by CancelAll are
        // turned away until it is pressed again.
        int slot = FingerSlot(ev.fingerId, ev.type == T::FingerDown);
        if (slot < 0) return false;
        // Finger coordinates are normalised to the window.
        Vec2 p = WindowToScreen({ev.position.x * window_.x, ev.position.y * window_.y});
        Op op = ev.type == T::FingerDown ? Op::Begin : ev.type == T::FingerUp ? Op::End : Op::Move;
        // The slot is free before the queued End is applied. A new finger may take it at once; its
        // Begin then waits in the queue until the old touch has shown its end.
        if (op == Op::End) fingerUsed_[slot] = false;
        Push({op, Key::None, slot, p});
        return true;
    }
    case T::KeyDown:
    case T::KeyUp: {
        if (ev.key == Key::None) return false;
        // Auto-repeat counts as handled but queues nothing, so holding a key gives a single press.
        if (ev.repeat) return true;
        InjectKey(ev.key, ev.type == T::KeyDown);
        return true;
    }
    case T::PadDown:
    case T::PadUp: {
        const bool down = ev.type == T::PadDown;
        // The South button acts as a finger at the centre of the screen. padTouch_ makes a
        // repeated press or a stray release harmless, and the end reuses the stored position so
        // that it adds no movement.
        if (ev.pad == PadButton::South) {
            if (down && !padTouch_) {
                InjectPadTouch(screen_ * 0.5f);
            } else if (!down && padTouch_) {
                padTouch_ = false;
                Push({Op::End, Key::None, kPadFingerId, padTouchAt_});
            }
            return true;
        }
        // East is back, Start pauses: the keys the game already reads for both.
        const int k = ev.pad == PadButton::East ? 0 : ev.pad == PadButton::Start ? 1 : -1;
        // Other buttons, and a state the key already has, are reported as unhandled.
        if (k < 0 || padKeys_[k] == down) return false;
        padKeys_[k] = down;
        InjectKey(k == 0 ? Key::Back : Key::Escape, down);
        return true;
    }
    case T::PadRemoved:
        // Whatever it held is let go.
        if (padTouch_) {
            padTouch_ = false;
            Push({Op::End, Key::None, kPadFingerId, padTouchAt_});
        }
        for (int k = 0; k < 2; ++k)
            if (padKeys_[k]) {
                padKeys_[k] = false;
                InjectKey(k == 0 ? Key::Back : Key::Escape, false);
            }
        return true;
    case T::Window:
        if (ev.window != WindowChange::FocusLost) return false;
        // Releases made while another window has the focus may not arrive here, so everything held
        // is let go now.
        CancelAll();
        return true;
    case T::AppBackground:
        CancelAll();
        return true;
    default:
        return false;
    }
}

void InputSystem::InjectTouchBegin(int fingerId, Vec2 position) {
    Push({Op::Begin, Key::None, fingerId, position});
}
void InputSystem::InjectTouchMove(int fingerId, Vec2 position) {
    Push({Op::Move, Key::None, fingerId, position});
}
void InputSystem::InjectTouchEnd(int fingerId, Vec2 position) {
    Push({Op::End, Key::None, fingerId, position});
}
void InputSystem::InjectTouchCancel(int fingerId) {
    Push({Op::Cancel, Key::None, fingerId, {}});
}
void InputSystem::InjectPadTouch(Vec2 position) {
    padTouch_ = true;
    padTouchAt_ = position;
    Push({Op::Begin, Key::None, kPadFingerId, position});
}

void InputSystem::InjectKey(Key key, bool down) {
    // Count is not a key and would index past the key arrays.
    if (key == Key::None || key == Key::Count) return;
    Push({down ? Op::KeyDown : Op::KeyUp, key, -1, {}});
}
void InputSystem::CancelAll() {
    // Slots are freed right away, while the touches and keys themselves change when the queued
    // event is applied.
    fingerUsed_.fill(false);
    Push({Op::CancelAll, Key::None, -1, {}});
}

void InputSystem::Push(const Pending& p) {
    // Consecutive moves of one pointer collapse into the last, which keeps hover from filling the queue.
    if (p.op == Op::Move && size_ > 0) {
        // Just the newest entry is compared, so a move never jumps over a press or a lift. No
        // distance is lost, since Apply measures from the touch's last position.
        Pending& last = queue_[(head_ + size_ - 1) % kQueueCapacity];
        if (last.op == Op::Move && last.fingerId == p.fingerId) {
            last.position = p.position;
            return;
        }
    }
    // When the queue is full the new event is dropped. The warning is logged once, and again only
    // after the queue has fallen below half.
    if (size_ == kQueueCapacity) {
        if (!overflowLogged_) Log::Warning("InputSystem: event queue full, dropping input");
        overflowLogged_ = true;
        return;
    }
    queue_[(head_ + size_) % kQueueCapacity] = p;
    ++size_;
}

Touch* InputSystem::Find(int fingerId) {
    for (int i = 0; i < count_; ++i)
        if (touches_[i].fingerId == fingerId) return &touches_[i];
    return nullptr;
}

const Touch* InputSystem::FindTouch(int fingerId) const {
    return const_cast<InputSystem*>(this)->Find(fingerId);
}

static bool Finished(const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
}

// Returns false when the event has to wait for a later frame, and true when it is used up, even if
// it was ignored.
bool InputSystem::Apply(const Pending& p) {
    const int k = static_cast<int>(p.key);
    switch (p.op) {
    case Op::Begin: {
        if (Touch* t = Find(p.fingerId)) {
            // The id lifted earlier this frame: show its end first, begin again next frame.
            if (Finished(*t)) return false;
            return true; // already down
        }
        if (p.fingerId == kMouseFingerId) mouse_ = p.position;
        if (count_ == kMaxTouches) {
            Log::Warning("InputSystem: too many touches, ignoring one");
            return true;
        }
        touches_[count_++] = Touch{p.fingerId, p.position, {}, TouchPhase::Began};
        return true;
    }
    case Op::Move: {
        if (p.fingerId == kMouseFingerId) mouse_ = p.position;
        Touch* t = Find(p.fingerId);
        if (!t || Finished(*t)) return true;
        // Movement adds up over the frame: from 10 to 14 to 20 gives a delta of 10. A touch that
        // began this frame keeps Began, so its first frame is not lost.
        t->deltaPosition += p.position - t->position;
        t->position = p.position;
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        return true;
    }
    case Op::End:
    case Op::Cancel: {
        if (p.op == Op::End && p.fingerId == kMouseFingerId) mouse_ = p.position;
        Touch* t = Find(p.fingerId);
        if (!t || Finished(*t)) return true;
        // A tap shorter than a frame still shows one frame of Began.
        if (t->phase == TouchPhase::Began) return false;
        if (p.op == Op::End) {
            t->deltaPosition += p.position - t->position;
            t->position = p.position;
        }
        t->phase = p.op == Op::End ? TouchPhase::Ended : TouchPhase::Canceled;
        return true;
    }
    case Op::KeyDown:
        if (held_[k]) return true;
        // The key was released this frame; pressing it now would show both edges at once, so the
        // press waits.
        if (up_[k]) return false;
        // Space also touches the centre of the screen. If that touch cannot begin yet, the key
        // waits with it, so both start in the same frame.
        if (p.key == Key::Space && !Apply({Op::Begin, Key::None, kSpaceFingerId, screen_ * 0.5f}))
            return false;
        held_[k] = down_[k] = true;
        return true;
    case Op::KeyUp:
        if (!held_[k]) return true;
        if (down_[k]) return false;
        if (p.key == Key::Space) Apply({Op::End, Key::None, kSpaceFingerId, screen_ * 0.5f});
        held_[k] = false;
        up_[k] = true;
        return true;
    case Op::CancelAll:
        // Waits while a touch or key is in its first frame. The checks come before any change, so
        // the cancel happens as a whole or not at all.
        for (int i = 0; i < count_; ++i)
            if (touches_[i].phase == TouchPhase::Began) return false;
        for (int i = 0; i < kKeys; ++i)
            if (down_[i]) return false;
        for (int i = 0; i < count_; ++i)
            if (!Finished(touches_[i])) touches_[i].phase = TouchPhase::Canceled;
        for (int i = 0; i < kKeys; ++i)
            if (held_[i]) {
                held_[i] = false;
                up_[i] = true;
            }
        return true;
    }
    return true;
}

// Drops the touches that ended last frame, makes the rest stationary and clears the key edges,
// then applies the queue. Down, up, Began and Ended therefore last one frame each.
void InputSystem::BeforeFrame() {
    int w = 0;
    for (int r = 0; r < count_; ++r) {
        if (Finished(touches_[r])) continue;
        Touch t = touches_[r];
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        touches_[w++] = t;
    }
    count_ = w;
    down_.fill(false);
    up_.fill(false);

    // An event that must wait holds back the later events of its finger or key, in order;
    // the others still apply. What waits is packed at the front of the queue.
    // Only the first heldCount entries are ever read: left uninitialised, the frame does not clear
    // two kilobytes it almost never uses.
    std::array<long long, kQueueCapacity> held;
    int heldCount = 0;
    auto source = [](const Pending& p) -> long long {
        // Keys are numbered from 2^32 upwards, out of reach of any int finger id, so a waiting key
        // never holds back a finger.
        if (p.op == Op::KeyDown || p.op == Op::KeyUp) return (1LL << 32) + static_cast<int>(p.key);
        return p.fingerId;
    };
    int kept = 0;
    bool barrier = false;
    for (int i = 0; i < size_; ++i) {
        const Pending p = queue_[(head_ + i) % kQueueCapacity];
        // A cancel waits for every earlier event still held, or it would miss the touches these
        // are about to begin or end. Once it waits, the barrier holds back all later events, so
        // that it does not cancel input that came after it.
        bool wait = barrier || (p.op == Op::CancelAll && kept > 0);
        for (int h = 0; h < heldCount && !wait; ++h)
            wait = held[h] == source(p);
        if (wait || !Apply(p)) {
            if (p.op == Op::CancelAll) barrier = true;
            held[heldCount++] = source(p);
            // Writing into the queue being read works because kept never exceeds i. For a press,
            // lift and press of one finger, the first applies, the lift waits for Began to be
            // seen, and the second press waits behind it.
            queue_[(head_ + kept++) % kQueueCapacity] = p;
        }
    }
    size_ = kept;
    if (size_ < kQueueCapacity / 2) overflowLogged_ = false;
}

Touch InputSystem::GetTouch(int i) const {
    // An index out of range gives a default touch instead of reading a stale entry.
    if (i < 0 || i >= count_) return Touch{};
    return touches_[i];
}

bool InputSystem::GetKey(Key key) const {
    int k = static_cast<int>(key);
    // The range test covers None and Count, so any Key value can be asked about.
    return k > 0 && k < kKeys && held_[k];
}
bool InputSystem::GetKeyDown(Key key) const {
    int k = static_cast<int>(key);
    return k > 0 && k < kKeys && down_[k];
}
bool InputSystem::GetKeyUp(Key key) const {
    int k = static_cast<int>(key);
    return k > 0 && k < kKeys && up_[k];
}

bool InputSystem::IsPointerOverUi(int fingerId) const {
    if (const Touch* t = FindTouch(fingerId)) return IsOverUi(t->position);
    // With no button down the mouse has no touch, so its last known position is used, which makes
    // hovering work. Any other pointer without a touch is over nothing.
    if (fingerId == kMouseFingerId) return IsOverUi(mouse_);
    return false;
}

} // namespace td
