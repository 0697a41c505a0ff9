/*
 * Moves a content rectangle behind a viewport by drag, wheel or code, and lets it glide or spring
 * back afterwards. Bounds brings both rectangles into the viewport's local space, and Offset uses
 * the static helpers to tell how far a planned move would leave the content past its ends. While a
 * finger drags, OnDrag places the content and LateUpdate measures its velocity; after release
 * LateUpdate spends that velocity. Listeners hear of changes through Notify.
 */
#include "engine/ui/ScrollView.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"
#include <cmath>

namespace td {

namespace {
float Get(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
void Put(Vec2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}
} // namespace

// Without a live viewport the view's own rectangle serves as one.
UiRect* ScrollView::Viewport() const {
    if (viewport_ && !viewport_->IsDestroyed()) return viewport_;
    return GetComponent<UiRect>();
}

// For a view at 0 of size 100 and content at -50 of size 300, 200 units are hidden and the result
// is 50 / 200 = 0.25.
float ScrollView::NormalizedFromBounds(float viewMin, float viewSize, float contentMin, float contentSize,
                                       bool verticalAxis) {
    const float hidden = contentSize - viewSize;
    // Content that fits has nothing to divide by; it reports the top or the left end.
    if (hidden <= 1e-3f) return verticalAxis ? 1.0f : 0.0f;
    return (viewMin - contentMin) / hidden;
}

// The inverse of NormalizedFromBounds: 0.25 with 200 hidden units gives 0 - 50 = -50. Content that
// fits is placed against the top or left edge whatever the value.
float ScrollView::ContentMinFor(float normalized, float viewMin, float viewSize, float contentSize,
                                bool verticalAxis) {
    const float hidden = contentSize - viewSize;
    if (hidden <= 1e-3f) return verticalAxis ? viewMin + viewSize - contentSize : viewMin;
    return viewMin - normalized * hidden;
}

// The signed shift that brings the content back, 0 when it covers the view. Content of size 300 at
// -250 ends at 50 in a view reaching to 100, so the shift is +50.
float ScrollView::OutOfBounds(float viewMin, float viewSize, float contentMin, float contentSize,
                              bool verticalAxis) {
    if (contentSize <= viewSize)
        return ContentMinFor(0, viewMin, viewSize, contentSize, verticalAxis) - contentMin;
    if (contentMin > viewMin) return viewMin - contentMin;
    if (contentMin + contentSize < viewMin + viewSize) return viewMin + viewSize - (contentMin + contentSize);
    return 0;
}

// Resistance beyond the end: the result keeps the sign of the pull and approaches viewSize without
// reaching it. In a view of 100, a pull of 100 shows as about 35.5.
float ScrollView::RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    const float a = std::fabs(over);
    const float d = (1 - 1 / (a * 0.55f / viewSize + 1)) * viewSize;
    return over < 0 ? -d : d;
}

bool ScrollView::Bounds(Rect& view, Rect& content) const {
    const UiRect* vp = Viewport();
    if (!vp || !content_ || content_->IsDestroyed()) return false;
    view = vp->LocalRect();
    const Affine2D m = vp->LocalToScreen().Inverse() * content_->LocalToScreen();
    const Rect c = content_->LocalRect();
    // Two opposite corners describe the box as long as the content is not rotated against the
    // view; the minimum and absolute values cope with mirrored axes.
    const Vec2 p0 = m.Apply({c.x, c.y}), p1 = m.Apply({c.x + c.w, c.y + c.h});
    content = {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
    return true;
}

// The correction needed if the content were moved by delta. It moves nothing itself, and an axis
// that does not scroll gets none.
Vec2 ScrollView::Offset(Vec2 delta) const {
    Rect v, c;
    if (!Bounds(v, c) || movement == Movement::Unrestricted) return {};
    c.x += delta.x;
    c.y += delta.y;
    Vec2 off;
    if (horizontal) off.x = OutOfBounds(v.x, v.w, c.x, c.w, false);
    if (vertical) off.y = OutOfBounds(v.y, v.h, c.y, c.h, true);
    return off;
}

Vec2 ScrollView::NormalizedPosition() const {
    Rect v, c;
    if (!Bounds(v, c)) return {0, 1};
    return {NormalizedFromBounds(v.x, v.w, c.x, c.w, false), NormalizedFromBounds(v.y, v.h, c.y, c.h, true)};
}

void ScrollView::MoveContent(Vec2 delta) {
    if (!content_ || (delta.x == 0 && delta.y == 0)) return;
    content_->SetAnchoredPosition(content_->AnchoredPosition() + delta);
}

void ScrollView::SetNormalizedPosition(Vec2 p) {
    Rect v, c;
    if (!Bounds(v, c)) return;
    Vec2 delta;
    if (horizontal) delta.x = ContentMinFor(p.x, v.x, v.w, c.w, false) - c.x;
    if (vertical) delta.y = ContentMinFor(p.y, v.y, v.h, c.h, true) - c.y;
    MoveContent(delta);
    // A glide still under way would carry the content off the position just set.
    velocity_ = {};
    Notify();
}

void ScrollView::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedPosition({value, NormalizedPosition().y});
}

void ScrollView::SetVerticalNormalizedPosition(float value) {
    SetNormalizedPosition({NormalizedPosition().x, value});
}

// Starts at the root canvas when there is one, so that sizes coming from above the view are
// settled too.
void ScrollView::RebuildLayout() {
    if (const UiRect* vp = Viewport())
        if (Canvas* canvas = vp->RootCanvas()) {
            UiLayout::Rebuild(canvas->Object());
            return;
        }
    UiLayout::Rebuild(Object());
}

Vec2 ScrollView::PointerInView(Vec2 screen) const {
    const UiRect* vp = Viewport();
    return vp ? vp->ScreenToLocal(screen) : screen;
}

void ScrollView::OnInitializePotentialDrag(const PointerEvent&) {
    // Pressing down stops a running glide before any drag begins.
    velocity_ = {};
}

void ScrollView::OnBeginDrag(const PointerEvent& e) {
    // While one finger drags, a second one cannot take over.
    if (!IsActiveAndEnabled() || !content_ || dragging_) return;
    dragging_ = true;
    dragFinger_ = e.fingerId;
    pointerStart_ = PointerInView(e.position);
    contentStart_ = content_->AnchoredPosition();
}

void ScrollView::OnDrag(const PointerEvent& e) {
    if (!dragging_ || e.fingerId != dragFinger_ || !content_) return;
    const Vec2 delta = PointerInView(e.position) - pointerStart_;
    // Worked out from the start of the drag, not from the last event, so rounding does not build
    // up and the content meets the finger again after being pulled past an end.
    Vec2 pos = contentStart_;
    if (horizontal) pos.x += delta.x;
    if (vertical) pos.y += delta.y;
    const Vec2 cur = content_->AnchoredPosition();
    const Vec2 off = Offset(pos - cur);
    // This puts the content exactly on the end; elastic movement then gives back part of the
    // excess. An overshoot of 100 in a view of 100 has off -100, and subtracting about -35.5
    // leaves the content 35.5 past the end.
    pos += off;
    if (movement == Movement::Elastic) {
        Rect v, c;
        if (Bounds(v, c)) {
            if (off.x != 0) pos.x -= RubberDelta(off.x, v.w);
            if (off.y != 0) pos.y -= RubberDelta(off.y, v.h);
        }
    }
    MoveContent(pos - cur);
}

void ScrollView::OnEndDrag(const PointerEvent& e) {
    if (e.fingerId != dragFinger_) return;
    dragging_ = false;
    dragFinger_ = -1;
}

void ScrollView::OnScroll(const PointerEvent& e) {
    if (!IsActiveAndEnabled() || !content_) return;
    Vec2 delta;
    // The wheel moves one axis, and the vertical one has priority.
    if (vertical)
        delta.y = -e.scrollDelta * scrollSensitivity;
    else if (horizontal)
        delta.x = e.scrollDelta * scrollSensitivity;
    // Elastic views are held at the ends here as well, so the wheel does not start a spring back.
    if (movement != Movement::Unrestricted) delta += Offset(delta);
    velocity_ = {};
    MoveContent(delta);
    Notify();
}

void ScrollView::OnDisable() {
    dragging_ = false;
    dragFinger_ = -1;
    velocity_ = {};
    havePrev_ = false;
}

void ScrollView::LateUpdate() {
    if (!content_ || content_->IsDestroyed()) return;
    const float dt = Time::unscaledDeltaTime();
    // dt divides the distance moved further down.
    if (dt <= 0) return;
    const Vec2 start = content_->AnchoredPosition();
    if (!dragging_) {
        const Vec2 off = Offset({});
        Vec2 pos = start;
        for (int axis = 0; axis < 2; ++axis) {
            if (!(axis == 0 ? horizontal : vertical)) {
                Put(velocity_, axis, 0);
                continue;
            }
            float speed = Get(velocity_, axis);
            if (movement == Movement::Elastic && Get(off, axis) != 0) {
                const float p = Get(pos, axis);
                // The spring takes over the speed left from the drag or glide and updates it in
                // place.
                Put(pos, axis, math::SmoothDamp(p, p + Get(off, axis), speed, elasticity, dt));
                if (std::fabs(speed) < 1) speed = 0;
                // Close enough: land exactly on the end.
                if (std::fabs(Get(pos, axis) - (p + Get(off, axis))) < 0.01f) {
                    Put(pos, axis, p + Get(off, axis));
                    speed = 0;
                }
            } else if (inertia) {
                // The rate is the share of speed kept per second, which makes the glide
                // independent of the frame rate: at 0.25, half a second keeps 0.5, in one step or
                // in several.
                speed *= std::pow(decelerationRate, dt);
                if (std::fabs(speed) < 1) speed = 0;
                Put(pos, axis, Get(pos, axis) + speed * dt);
            } else {
                speed = 0;
            }
            Put(velocity_, axis, speed);
        }
        // The glide above ignores the ends, so a clamped view is brought back before the content
        // really moves.
        if (movement == Movement::Clamped) pos += Offset(pos - start);
        MoveContent(pos - start);
    } else if (inertia && havePrev_) {
        // Velocity comes from how the content moved, so resistance past an end slows it too.
        // Blending evens out jerky input: a frame of 0.02 seconds moves it a fifth of the way to
        // the new value.
        const Vec2 now = (start - prevContentPos_) / dt;
        velocity_ = Vec2::Lerp(velocity_, now, std::min(1.0f, dt * 10));
    }
    // Stored after the move, so the next frame's difference covers only what happens from now on.
    prevContentPos_ = content_->AnchoredPosition();
    havePrev_ = true;
    Notify();
}

void ScrollView::Notify() {
    const Vec2 n = NormalizedPosition();
    if (std::fabs(n.x - lastNotified_.x) < 1e-5f && std::fabs(n.y - lastNotified_.y) < 1e-5f) return;
    // Stored before the listeners run, so one that sets the position again is compared with the
    // value it was just told.
    lastNotified_ = n;
    onValueChanged.Invoke(n);
}

} // namespace td
