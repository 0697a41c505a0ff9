#pragma once
// The few pictures the toolkit itself needs, painted once on first use: a
// white rounded square to slice into panels of any corner radius, its soft
// shadow, a disc and a ring (badges, radial fills) and a vertical gradient.
#include "engine/render/Sprite.h"

namespace td {

class UiArt {
public:
    // Corner radius of the rounded square in pixels; its slice borders equal it.
    static constexpr int kPanelRadius = 64;
    // Blur spread of the shadow texture in pixels; the shape sits this far inside its edges.
    static constexpr int kShadowSpread = 40;

    static const SpritePtr& RoundedPanel();
    // A rounded shape of radius kShadowSpread * 1.5 blurred by kShadowSpread, sliced at kShadowSpread * 2.5.
    static const SpritePtr& Shadow();
    static const SpritePtr& Disc();
    // A ring whose stroke is a quarter of its radius.
    static const SpritePtr& Ring();
    // White at the top to transparent at the bottom.
    static const SpritePtr& FadeDown();
};

} // namespace td
