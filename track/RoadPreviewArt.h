#pragma once
// The market preview of a road skin: a short bending strip of the skin's
// surface with its edge lines and pattern, haloed in its fever glow. Painted
// from the record's look and cached under the record's Image name, unless a
// sprite of that name is already in the sprite factory.
#include "engine/render/Sprite.h"

class RoadAttrs;

class RoadPreviewArt {
public:
    static constexpr int kWidth = 192, kHeight = 112; // pixels, at 100 per unit

    static td::SpritePtr Preview(const RoadAttrs& road);
};
