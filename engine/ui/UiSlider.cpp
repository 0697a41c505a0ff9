/*
 * Turns a clamped value into anchors for the fill and the handle, leaving their actual size and
 * position to the next layout.
 */
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiRect.h"

namespace td {

void UiSlider::SetValue(float v) {
    v = math::Clamp01(v);
    if (v == value_) return;
    // Value and anchors are updated before the event, so a listener sees the new state.
    value_ = v;
    Apply();
    onValueChanged.Invoke(value_);
}

void UiSlider::SetValueWithoutNotify(float v) {
    value_ = math::Clamp01(v);
    Apply();
}

void UiSlider::Apply() {
    const bool horizontal = dir_ == Direction::LeftToRight || dir_ == Direction::RightToLeft;
    const bool reversed = dir_ == Direction::RightToLeft || dir_ == Direction::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    if (fill_ && !fill_->IsDestroyed()) {
        Vec2 mn = fill_->AnchorMin(), mx = fill_->AnchorMax();
        float& lo = axis == 0 ? mn.x : mn.y;
        float& hi = axis == 0 ? mx.x : mx.y;
        // At 0.3 from right to left the fill spans 0.7 to 1 and the handle sits at 0.7.
        lo = reversed ? 1 - value_ : 0;
        hi = reversed ? 1 : value_;
        fill_->SetAnchors(mn, mx);
    }
    if (handle_ && !handle_->IsDestroyed()) {
        Vec2 mn = handle_->AnchorMin(), mx = handle_->AnchorMax();
        const float at = reversed ? 1 - value_ : value_;
        (axis == 0 ? mn.x : mn.y) = at;
        (axis == 0 ? mx.x : mx.y) = at;
        handle_->SetAnchors(mn, mx);
    }
}

} // namespace td
