/*
 * Fits a canvas to the screen and keeps the list of enabled canvases. OnEnable and OnDisable
 * maintain that list through slot_, each canvas's index in it, or -1 when it is not listed.
 * UpdateScale derives scale_ and size_ from the screen, then passes them to the UiRect and, for an
 * object without a parent, to its transform.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include <cmath>

namespace td {

namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> r;
    return r;
}
std::uint32_t g_canvasSeq = 0;
} // namespace

Canvas::Canvas() : seq_(g_canvasSeq++) {}

Canvas::~Canvas() {
    // A canvas destroyed while enabled would otherwise leave a dangling pointer in the list.
    Unregister();
}

// This is the live list: enabling or disabling a canvas while walking it changes it.
const std::vector<Canvas*>& Canvas::Enabled() {
    return Registry();
}

void Canvas::Awake() {
    UiRect::Of(&Object());
}

void Canvas::NoteChange() const {
    if (SceneObject* o = ObjectPtr()) o->NoteLayoutChange();
}

void Canvas::OnEnable() {
    NoteChange();
    if (slot_ >= 0) return;
    auto& r = Registry();
    slot_ = static_cast<int>(r.size());
    r.push_back(this);
}

void Canvas::OnDisable() {
    if (slot_ < 0) return;
    NoteChange();
    Unregister();
}

void Canvas::Unregister() {
    if (slot_ < 0) return;
    auto& r = Registry();
    Canvas* last = r.back();
    // The last canvas fills the gap, so the list keeps no order. slot_ is cleared at the end
    // because last may be this canvas.
    r[static_cast<std::size_t>(slot_)] = last;
    last->slot_ = slot_;
    r.pop_back();
    slot_ = -1;
}

bool Canvas::IsRoot() const {
    for (const SceneObject* p = Object().Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

float Canvas::ScaleFor(Vec2 screen, Vec2 reference, ScaleMode mode, float match) {
    // Returning 1 for an empty size keeps the divisions here and in UpdateScale valid.
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float sw = screen.x / reference.x, sh = screen.y / reference.y;
    switch (mode) {
    case ScaleMode::Expand:
        // A 1080 x 2400 screen with a 1080 x 1920 reference has ratios 1 and 1.25; the scale is 1
        // and the canvas grows to 1080 x 2400.
        return std::min(sw, sh);
    case ScaleMode::MatchWidthOrHeight: {
        const float m = math::Clamp01(match);
        // In log space, ratios 2 and 0.5 at match 0.5 balance to 1, where a plain average would
        // give 1.25.
        return std::exp2(std::log2(sw) * (1 - m) + std::log2(sh) * m);
    }
    case ScaleMode::ConstantPixelSize:
        return 1;
    }
    return 1;
}

void Canvas::UpdateScale(Vec2 screenSize) {
    screen_ = screenSize;
    scale_ = ScaleFor(screenSize, reference_, mode_, match_);
    size_ = {screenSize.x / scale_, screenSize.y / scale_};
    if (auto* r = GetComponent<UiRect>()) {
        r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        r->SetPivot({0.5f, 0.5f});
        r->SetSizeDelta(size_);
        r->Apply(Rect{-size_.x / 2, -size_.y / 2, size_.x, size_.y});
    }
    if (!Object().Parent()) {
        // Set only when changed: a move marks the whole interface below as moved.
        const Vec3 pos{screenSize.x / 2, screenSize.y / 2, Object().LocalPosition().z};
        const Vec3 scale{scale_, scale_, 1};
        if (Object().LocalPosition() != pos) Object().SetLocalPosition(pos);
        if (Object().LocalScale() != scale) Object().SetLocalScale(scale);
    }
}

Affine2D Canvas::CanvasToScreen() const {
    return Affine2D::TRS({screen_.x / 2, screen_.y / 2}, 0, {scale_, scale_});
}

} // namespace td
