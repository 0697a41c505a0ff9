/*
 * Records an object's path as timed points and draws them as a strip of triangles. UpdateTrail
 * advances clock_, expires old points and lays new ones; Draw and WorldBounds read the ring
 * afterwards. Points are kept in order of birth, so expiry and overflow both remove from the front
 * by moving head_. While emitting, headPos_ serves as an extra live end that is not stored in the
 * ring.
 */
#include "engine/render/TrailRenderer.h"
#include "engine/core/SceneObject.h"
#include "engine/render/GeometryScratch.h"
#include "engine/render/RenderDevice.h"
#include <algorithm>

namespace td {

// Two points are the least that make a ribbon. The reserve covers a full ring plus the live end:
// capacity 128 needs 258 vertices and 768 indices.
TrailRenderer::TrailRenderer(int capacity) {
    ring_.resize(static_cast<std::size_t>(std::max(2, capacity)));
    GeometryScratch::Shared().Reserve(ring_.size() * 2 + 2, ring_.size() * 6);
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // Do not draw a streak from wherever the object was when it was switched off.
    hasHead_ = false;
}

void TrailRenderer::SetEmitting(bool on) {
    // With hasHead_ cleared, the next UpdateTrail lays a point however near the last one is.
    if (on && !emitting_) hasHead_ = false;
    emitting_ = on;
}

void TrailRenderer::Clear() {
    head_ = 0;
    count_ = 0;
    hasHead_ = false;
    bounds_ = {};
    boundsStale_ = false;
}

Vec2 TrailRenderer::PointPosition(int i) const {
    return i >= 0 && i < count_ ? At(i).pos : Vec2{};
}

float TrailRenderer::PointAge(int i) const {
    return i >= 0 && i < count_ ? static_cast<float>(clock_ - At(i).born) : 0.0f;
}

void TrailRenderer::AddPoint(Vec2 p) {
    const int cap = Capacity();
    // With capacity 4, head_ 3 and a full ring, head_ wraps to 0 and the new point goes into slot
    // 3, which the oldest one held.
    if (count_ == cap) {
        head_ = Slot(1);
        --count_;
    }
    ring_[static_cast<std::size_t>(Slot(count_))] = {p, static_cast<float>(clock_)};
    ++count_;
}

void TrailRenderer::UpdateTrail(float deltaTime) {
    clock_ += deltaTime;
    while (count_ > 0 && clock_ - At(0).born > time_) {
        head_ = Slot(1);
        --count_;
    }
    if (emitting_ && ObjectPtr()) {
        Vec2 p = Object().Position().xy();
        headPos_ = p;
        // The distance is taken from the last laid point, not the last frame, so slow movement
        // adds up: at 0.04 a frame and a minimum of 0.1, the third frame lays a point.
        if (!hasHead_ || count_ == 0 || Vec2::Distance(At(count_ - 1).pos, p) >= minDistance_) AddPoint(p);
        hasHead_ = true;
    }
    boundsWithHead_ = hasHead_ && emitting_;
    boundsStale_ = true;
}

bool TrailRenderer::WorldBounds(Rect& out) const {
    if (boundsStale_) {
        boundsStale_ = false;
        // Half the larger width pads the box on every side, as the ribbon extends that far from
        // its centre line.
        const float w = std::max(startWidth_, endWidth_) * 0.5f;
        if (count_ == 0) {
            bounds_ = {};
        } else {
            Vec2 lo = At(0).pos, hi = lo;
            for (int i = 1; i < count_; ++i) {
                Vec2 p = At(i).pos;
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
            if (boundsWithHead_) {
                lo = {std::min(lo.x, headPos_.x), std::min(lo.y, headPos_.y)};
                hi = {std::max(hi.x, headPos_.x), std::max(hi.y, headPos_.y)};
            }
            bounds_ = {lo.x - w, lo.y - w, hi.x - lo.x + 2 * w, hi.y - lo.y + 2 * w};
        }
    }
    out = bounds_;
    return true;
}

void TrailRenderer::Draw(RenderContext& ctx) {
    const bool head =
        emitting_ && hasHead_ && count_ > 0 && Vec2::Distance(At(count_ - 1).pos, headPos_) > 1e-4f;
    const int n = count_ + (head ? 1 : 0);
    if (n < 2 || time_ <= 0) return;
    // These buffers are shared, so their contents last only until the next trail is drawn.
    std::vector<Vertex>& verts = GeometryScratch::Shared().verts;
    std::vector<int>& indices = GeometryScratch::Shared().indices;
    verts.clear();
    indices.clear();
    auto pos = [&](int i) { return i < count_ ? At(i).pos : headPos_; };
    auto age = [&](int i) { return i < count_ ? static_cast<float>(clock_ - At(i).born) : 0.0f; };
    for (int i = 0; i < n; ++i) {
        // The direction at a point runs between its two neighbours, which smooths the corners; the
        // end points use their single neighbour.
        Vec2 prev = pos(i > 0 ? i - 1 : i), next = pos(i + 1 < n ? i + 1 : i);
        Vec2 dir = (next - prev).Normalized();
        // Coinciding points have no direction, and a zero normal would collapse the ribbon there.
        if (dir.SqrLength() == 0) dir = {1, 0};
        Vec2 nrm{-dir.y, dir.x};
        // 0 at the object, 1 at the tail.
        float t = math::Clamp01(age(i) / time_);
        float width = math::LerpUnclamped(startWidth_, endWidth_, t) * 0.5f;
        Color c = Color::Lerp(startColor_, endColor_, t);
        float u = static_cast<float>(i) / static_cast<float>(n - 1);
        Vec2 p = pos(i);
        verts.push_back({p + nrm * width, c, {u, 0}});
        verts.push_back({p - nrm * width, c, {u, 1}});
        if (i > 0) {
            int a = 2 * (i - 1);
            // Two triangles join the vertex pairs of points i - 1 and i: for i = 2 they are 2, 3,
            // 4 and 3, 5, 4.
            indices.insert(indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
        }
    }
    ctx.device.DrawGeometry(texture_.get(), verts.data(), static_cast<int>(verts.size()), indices.data(),
                            static_cast<int>(indices.size()), blend_);
}

} // namespace td
