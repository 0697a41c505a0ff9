/*
 * Answers the size and bounds of a sprite and hands the drawing to the device; with no sprite the
 * bounds are empty and nothing is drawn.
 */
#include "engine/render/SpriteRenderer.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteMesh.h"

namespace td {

void SpriteRenderer::SetDrawMode(DrawMode m) {
    // Takes over the sprite's own size while none was set, so leaving simple mode does not jump to
    // the 1 by 1 default.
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

namespace {} // namespace

bool SpriteRenderer::WorldBounds(Rect& out) const {
    if (!sprite_) return false;
    out = Object().LocalToWorld().Bounds(LocalBounds());
    return true;
}

void SpriteRenderer::Draw(RenderContext& ctx) {
    if (!sprite_ || !sprite_->texture || color_.a <= 0.0f) return;
    ctx.device.DrawSprite(*sprite_, Object().LocalToWorld(), GetSize(), mode_, color_, blend_, flipX_,
                          flipY_);
}

} // namespace td
