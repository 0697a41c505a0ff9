#pragma once
// A sprite: a rectangle of a texture with a pivot, a pixel density and
// nine-slice borders.
#include "engine/render/Texture.h"
#include <memory>

namespace td {

struct Sprite {
    TexturePtr texture;
    Rect rect;              // pixels of the texture, top-left origin
    Vec2 pivot{0.5f, 0.5f}; // 0..1 over the rect, bottom-left origin
    float pixelsPerUnit = 100;
    // Nine-slice borders in pixels: left, bottom, right, top.
    float border[4] = {0, 0, 0, 0};
    // Sliced and tiled: the centre is empty and is not drawn (vignettes, shadows under panels).
    bool hollow = false;

    // World size at scale 1.
    Vec2 Size() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
    bool HasBorder() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }

    // The whole texture as one sprite.
    static std::shared_ptr<const Sprite> Make(TexturePtr texture, float pixelsPerUnit = 100,
                                              Vec2 pivot = {0.5f, 0.5f});
    // The same pixels with nine-slice borders (pixels: left, bottom, right, top).
    static std::shared_ptr<const Sprite> MakeSliced(TexturePtr texture, float pixelsPerUnit, float left,
                                                    float bottom, float right, float top);
};

using SpritePtr = std::shared_ptr<const Sprite>;

} // namespace td
