/*
 * Keeps a control's look in step with its state. Pointer and focus callbacks set flags; LateUpdate
 * picks the wanted tint, scale and offset from them and eases toward those, while ApplyLookNow
 * jumps there at once when the control is enabled. The tint is pushed to the target graphic, but
 * scale and offset are only stored, for the drawing pass to read.
 */
#include "engine/ui/UiSelectable.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"
#include <cmath>

namespace td {

bool UiSelectable::IsInteractable() const {
    if (!interactable_ || !IsActiveAndEnabled()) return false;
    return UiGroup::Resolve(Object()).interactable;
}

UiGraphic* UiSelectable::TargetGraphic() const {
    if (target_ && target_->IsDestroyed()) target_ = nullptr;
    if (!target_) target_ = GetComponent<UiGraphic>();
    return target_;
}

UiRect* UiSelectable::GetRect() const {
    return GetComponent<UiRect>();
}

void UiSelectable::OnPointerDown(const PointerEvent&) {
    held_ = true;
}

void UiSelectable::OnPointerUp(const PointerEvent&) {
    held_ = false;
}

void UiSelectable::OnEnable() {
    // Shown again (a pooled row, a reopened panel): no fade from whatever it looked like before.
    ApplyLookNow();
}

void UiSelectable::OnDisable() {
    held_ = false;
}

void UiSelectable::ApplyLookNow() {
    // Not IsInteractable(): this also runs while the control is becoming active.
    const bool on = interactable_ && UiGroup::Resolve(Object()).interactable;
    tint_ = !on ? look_.disabled : held_ ? look_.pressed : selected_ ? look_.selected : look_.normal;
    visualScale_ = on && held_ ? look_.pressedScale : 1;
    visualOffset_ = on && held_ ? look_.pressedOffset : Vec2{};
    if (UiGraphic* g = TargetGraphic()) g->SetTint(tint_);
}

void UiSelectable::LateUpdate() {
    const bool on = IsInteractable();
    const Color want = !on         ? look_.disabled
                       : held_     ? look_.pressed
                       : selected_ ? look_.selected
                                   : look_.normal;
    const float wantScale = on && held_ ? look_.pressedScale : 1;
    const float dt = Time::unscaledDeltaTime();
    // An exponential ease, independent of the frame rate: with fadeTime 0.08 and dt 0.016 the step
    // is 1 - e^-0.5, about 0.39 of the remaining gap. A fadeTime of zero jumps at once.
    const float k = look_.fadeTime > 0 ? 1 - std::exp(-dt / look_.fadeTime * 2.5f) : 1;
    tint_ = Color::Lerp(tint_, want, k);
    const Vec2 wantOffset = on && held_ ? look_.pressedOffset : Vec2{};
    visualScale_ += (wantScale - visualScale_) * k;
    visualOffset_ += (wantOffset - visualOffset_) * k;
    // The ease never quite arrives, and UiSystem skips its press transform only at exactly scale 1
    // and zero offset, so close values snap.
    if (std::fabs(visualScale_ - wantScale) < 1e-3f) visualScale_ = wantScale;
    if ((visualOffset_ - wantOffset).SqrLength() < 1e-4f) visualOffset_ = wantOffset;
    if (UiGraphic* g = TargetGraphic()) g->SetTint(tint_);
}

void UiButton::OnPointerDown(const PointerEvent& e) {
    UiSelectable::OnPointerDown(e);
    onPointerDown.Invoke();
}

void UiButton::OnPointerClick(const PointerEvent&) {
    onClick.Invoke();
}

} // namespace td
