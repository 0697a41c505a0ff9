/*
 * Keeps the clip state for drawing and gives graphics their rectangle, colour and hit test. Clips
 * nest: PushClip narrows the current clip and returns the old state, which the caller must hand
 * back to PopClip in reverse order.
 */
#include "engine/ui/UiGraphic.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/UiRect.h"

namespace td {

namespace {
Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Clamping at 0 turns disjoint clips into an empty rectangle instead of one with negative
    // size.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
} // namespace

UiDrawContext::ClipState UiDrawContext::PushClip(Rect local) {
    ClipState prev{clipped, clip};
    const Rect r = toScreen.Bounds(local);
    clip = clipped ? Intersect(clip, r) : r;
    clipped = true;
    ApplyClip();
    return prev;
}

void UiDrawContext::PopClip(const ClipState& previous) {
    clipped = previous.clipped;
    clip = previous.clip;
    ApplyClip();
}

void UiDrawContext::ApplyClip() {
    // The clip is held in screen pixels, so it is set under the screen transform; the graphic's
    // own transform is then put back for later drawing.
    const Affine2D keep = device.Transform();
    device.SetTransform(screenToTarget);
    if (clipped)
        device.SetClip(clip);
    else
        device.ClearClip();
    device.SetTransform(keep);
}

void UiGraphic::Awake() {
    rect_ = UiRect::Of(&Object());
}

UiRect* UiGraphic::GetRect() const {
    // A destroyed rectangle is looked up again; the result can still be null, which HitTest treats
    // as a miss.
    if (!rect_ || rect_->IsDestroyed()) rect_ = Object().GetComponent<UiRect>();
    return rect_;
}

void UiGraphic::SetShadow(Color color, Vec2 offset, float softness) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowSoftness_ = softness > 0 ? softness : 0;
}

Color UiGraphic::DrawColor(float groupAlpha) const {
    Color c = color_ * tint_;
    c.a *= groupAlpha;
    return c;
}

bool UiGraphic::HitTest(Vec2 local) const {
    const UiRect* r = GetRect();
    return r && r->LocalRect().Contains(local);
}

} // namespace td
