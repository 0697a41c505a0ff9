#pragma once
// The pictures of the track, painted by code: for every road skin the road
// surface of a straight and of the two arc radii, in the normal look (dark
// asphalt with light edge lines) and the fever look (a light glowing surface
// the pieces tint in the colour level's colour); and the pin, prompt arrows,
// speed arrows, finish stripe, crossing shadow and the rope.
#include "engine/render/Sprite.h"
#include "market/RoadLook.h"
#include <array>
#include <memory>
#include <vector>

struct RoadSkinArt {
    // A length of straight road from its pivot (the middle of its start) along +y, tiled; a
    // whole straight in one tile, as tile joins can show as hairlines.
    td::SpritePtr straight, straightFever;
    // Quarter rings around their pivot (the sprite's pivot), covering 90 to 180 degrees.
    td::SpritePtr quarter, quarterFever; // centre-line radius 4.575
    td::SpritePtr small, smallFever;     // centre-line radius 3.305
};

class TrackArt {
public:
    static constexpr float kPixelsPerUnit = 48;
    static constexpr float kStraightTile = 4.5f;

    // One skin per look, in catalogue order; an empty list paints the default look as skin 0.
    static std::shared_ptr<const TrackArt> Paint(const std::vector<RoadLook>& looks);

    std::vector<RoadSkinArt> skins;
    td::SpritePtr pin;
    // In the order of DirectRoad::roadsPromptArrow.
    std::array<td::SpritePtr, 6> promptArrows;
    td::SpritePtr speedArrow;
    td::SpritePtr finishLine;
    // A soft dark band, drawn beside the upper leg of a crossing.
    td::SpritePtr crossingShadow;
    // White, stretched: the rope and its shadow are tinted.
    td::SpritePtr rope;
    // A soft round blot under a car.
    td::SpritePtr carShadow;
    // Level obstacles seen from above, by kind: 0 a cone, 1 a crate, 2 a drum, 3 a striped barrier.
    std::array<td::SpritePtr, 4> obstacles;
    // The sparks of the finish fireworks: a bright dot with a soft halo.
    td::SpritePtr spark;

    // The straight's art for a skin index, clamped to the painted skins.
    const RoadSkinArt& Skin(int index) const;
};
