/*
 * Builds shared, read-only sprites that cover a whole texture.
 */
#include "engine/render/Sprite.h"

namespace td {

SpritePtr Sprite::Make(TexturePtr texture, float pixelsPerUnit, Vec2 pivot) {
    auto s = std::make_shared<Sprite>();
    if (texture)
        s->rect = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    // Moved only after its size has been read; without a texture the rect keeps its default.
    s->texture = std::move(texture);
    // Size() divides by this, so zero or less becomes 100.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->pivot = pivot;
    return s;
}

SpritePtr Sprite::MakeSliced(TexturePtr texture, float pixelsPerUnit, float left, float bottom, float right,
                             float top) {
    // Make returns a const sprite, so the borders are set on a copy.
    auto s = std::make_shared<Sprite>(*Make(std::move(texture), pixelsPerUnit));
    s->border[0] = left;
    s->border[1] = bottom;
    s->border[2] = right;
    s->border[3] = top;
    return s;
}

} // namespace td
