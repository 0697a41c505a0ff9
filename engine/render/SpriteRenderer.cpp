#include "engine/render/SpriteRenderer.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteMesh.h"

namespace td {

void SpriteRenderer::SetDrawMode(DrawMode m) {
    if (!sizeSet_ && sprite_) size_ = sprite_->Size();
    mode_ = m;
}

Vec2 SpriteRenderer::GetSize() const {
    if (mode_ == DrawMode::Simple) return sprite_ ? sprite_->Size() : Vec2{};
    return size_;
}

Rect SpriteRenderer::LocalBounds() const {
    if (!sprite_) return {};
    return SpriteMesh::LocalRect(*sprite_, GetSize());
}

namespace {
Rect Hull(const Affine2D& m, Rect r) {
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                 m.Apply({r.x, r.y + r.h})};
    float x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
} // namespace

bool SpriteRenderer::WorldBounds(Rect& out) const {
    if (!sprite_) return false;
    out = Hull(Object().LocalToWorld(), LocalBounds());
    return true;
}

void SpriteRenderer::Draw(RenderContext& ctx) {
    if (!sprite_ || !sprite_->texture || color_.a <= 0.0f) return;
    ctx.device.DrawSprite(*sprite_, Object().LocalToWorld(), GetSize(), mode_, color_, blend_, flipX_,
                          flipY_);
}

} // namespace td
