#pragma once
// A scrolling list: the content (a child of the viewport, usually with a
// layout group that fits its size to its rows) is dragged inside the viewport,
// keeps gliding after release, and springs back when pulled past an end. All
// of it runs on real time, so lists scroll while the game is paused.
//
// Normalized position: horizontal 0 = left end, 1 = right end; vertical
// 1 = top, 0 = bottom. Content no larger than the viewport rests at the top
// (left) and reads 1 (0). Snapping to items is left to callers (tween the position).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/UiEvents.h"
#include <cstdint>

namespace td {

class UiRect;

class ScrollView : public Component, public IDragHandler, public IScrollHandler {
public:
    enum class Movement : std::uint8_t { Elastic, Clamped, Unrestricted };

    UiRect* Content() const { return content_; }
    void SetContent(UiRect* r) { content_ = r; }
    // The clipping window; its own rectangle when not set.
    UiRect* Viewport() const;
    void SetViewport(UiRect* r) { viewport_ = r; }

    bool horizontal = false;
    bool vertical = true;
    Movement movement = Movement::Elastic;
    float elasticity = 0.1f; // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f; // share of the speed kept per second
    float scrollSensitivity = 60;    // canvas units per wheel notch

    // Raised with the normalized position whenever the content moves.
    Event<Vec2> onValueChanged;

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);

    Vec2 Velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }

    // Lays out the viewport and the content now (after adding or removing rows).
    void RebuildLayout();

    // ---- the math, on rectangles in the viewport's space ----
    // Reading for one axis: where the content's low edge sits between its two end positions.
    static float NormalizedFromBounds(float viewMin, float viewSize, float contentMin, float contentSize,
                                      bool verticalAxis);
    // Content low edge for a reading.
    static float ContentMinFor(float normalized, float viewMin, float viewSize, float contentSize,
                               bool verticalAxis);
    // How far the content must move along one axis to be back inside its range (0 inside).
    static float OutOfBounds(float viewMin, float viewSize, float contentMin, float contentSize,
                             bool verticalAxis);
    // The damped pull past an end: what is shown for an overshoot of `over`.
    static float RubberDelta(float over, float viewSize);

    void OnInitializePotentialDrag(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void OnScroll(const PointerEvent& e) override;

    void LateUpdate() override;
    void OnDisable() override;

private:
    // Content and viewport rectangles in the viewport's space.
    bool Bounds(Rect& view, Rect& content) const;
    // Moves the content by delta (viewport space).
    void MoveContent(Vec2 delta);
    Vec2 Offset(Vec2 delta) const;
    Vec2 PointerInView(Vec2 screen) const;
    void Notify();

    UiRect* content_ = nullptr;
    UiRect* viewport_ = nullptr;
    Vec2 velocity_{};
    bool dragging_ = false;
    int dragFinger_ = -1;
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    Vec2 prevContentPos_{};
    bool havePrev_ = false;
    Vec2 lastNotified_{-1e9f, -1e9f};
};

} // namespace td
