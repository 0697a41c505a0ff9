/*
 * Keeps a list of the enabled cameras and converts points between world, screen and viewport
 * space. Enabling a camera appends it to the list, disabling removes it, and the lookup of a main
 * camera walks that list. The conversions rest on one affine map, built anew for each call from
 * the camera's position, rotation, size and pixel rectangle, so no cached map can go stale.
 */
#include "engine/render/Camera.h"
#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include <cmath>

namespace td {

namespace {
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> r = [] {
        std::vector<Camera*> v;
        v.reserve(16);
        return v;
    }();
    return r;
}
} // namespace

Camera::Camera() = default;

Camera::~Camera() {
    // A camera destroyed while enabled leaves the list here; otherwise the list would keep a
    // dangling pointer.
    OnDisable();
}

const std::vector<Camera*>& Camera::Enabled() {
    return Registry();
}

void Camera::OnEnable() {
    if (slot_ >= 0) return;
    slot_ = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

void Camera::OnDisable() {
    if (slot_ < 0) return;
    auto& r = Registry();
    // The last camera moves into the freed slot, so removal takes constant time but changes the
    // order: disabling A in [A, B, C] leaves [C, B]. When this camera is itself the last, slot_ is
    // written twice, so the reset to -1 has to come at the end.
    Camera* last = r.back();
    r[static_cast<std::size_t>(slot_)] = last;
    last->slot_ = slot_;
    r.pop_back();
    slot_ = -1;
}

Camera* Camera::Main() {
    Camera* first = nullptr;
    const Engine* current = Engine::HasCurrent() ? &Engine::Current() : nullptr;
    for (Camera* c : Registry()) {
        if (!c->IsActiveAndEnabled() || (current && &c->Object().GetEngine() != current)) continue;
        if (c->Object().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

Vec2 Camera::TargetSize() const {
    if (target_ && target_->Width() > 0)
        return {static_cast<float>(target_->Width()), static_cast<float>(target_->Height())};
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

Rect Camera::PixelRect() const {
    Vec2 t = TargetSize();
    return {viewport_.x * t.x, viewport_.y * t.y, viewport_.w * t.x, viewport_.h * t.y};
}

float Camera::Aspect() const {
    Rect r = PixelRect();
    return r.h > 0 ? r.w / r.h : 1.0f;
}

float Camera::PixelsPerUnit() const {
    // With size 5 and a viewport 960 pixels high this gives 960 / 10 = 96 pixels per world unit.
    return PixelRect().h / (2.0f * size_);
}

Affine2D Camera::WorldToScreen() const {
    // Screen = viewport centre + ppu * R(-rotation) * (world - camera).
    const SceneObject& o = Object();
    Vec2 c = o.Position().xy();
    float rot = o.Rotation() * kDeg2Rad;
    float cs = std::cos(rot), sn = std::sin(rot);
    float k = PixelsPerUnit();
    Rect px = PixelRect();
    Affine2D m;
    m.a = k * cs;
    m.b = -k * sn;
    m.c = k * sn;
    m.d = k * cs;
    Vec2 centre{px.x + px.w * 0.5f, px.y + px.h * 0.5f};
    // The translation is chosen so that the camera's own position lands on the viewport centre.
    m.tx = centre.x - (m.a * c.x + m.c * c.y);
    m.ty = centre.y - (m.b * c.x + m.d * c.y);
    return m;
}

Affine2D Camera::WorldToTargetPixels() const {
    Affine2D s = WorldToScreen();
    float h = TargetSize().y;
    // Flip y: target y = h - screen y.
    return {s.a, -s.b, s.c, -s.d, s.tx, h - s.ty};
}

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
    Vec2 p = WorldToScreen().Apply(w.xy());
    return {p.x, p.y, w.z - Object().Position().z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    Vec2 p = WorldToScreen().Inverse().Apply(s.xy());
    return {p.x, p.y, Object().Position().z + s.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 w) const {
    Vec3 s = WorldToScreenPoint(w);
    Rect px = PixelRect();
    return {px.w > 0 ? (s.x - px.x) / px.w : 0, px.h > 0 ? (s.y - px.y) / px.h : 0, s.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
    Rect px = PixelRect();
    return ScreenToWorldPoint({px.x + v.x * px.w, px.y + v.y * px.h, v.z});
}

Rect Camera::WorldViewBounds() const {
    Rect px = PixelRect();
    Affine2D inv = WorldToScreen().Inverse();
    // A turned camera can have its extremes at any corner, so all four are mapped: a view of 5.625
    // by 10 units turned by 90 degrees has bounds of 10 by 5.625.
    Vec2 corners[4] = {inv.Apply({px.x, px.y}), inv.Apply({px.x + px.w, px.y}),
                       inv.Apply({px.x + px.w, px.y + px.h}), inv.Apply({px.x, px.y + px.h})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace td
