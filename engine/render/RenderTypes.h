#pragma once
// Small value types shared by the render device, the renderers and the UI toolkit.
#include "engine/core/Math.h"
#include <cstdint>

namespace td {

// How a draw combines with what is already in the target. Straight (not
// premultiplied) alpha throughout, because that is what every SDL backend
// supports without custom blend modes.
enum class BlendMode : std::uint8_t {
    Alpha,    // src * a + dst * (1 - a)
    Additive, // src * a + dst: glows, sparks, trails in fever
    Multiply, // src * dst
    Opaque,   // replaces dst, alpha included
};

// How a sprite fills its size.
enum class DrawMode : std::uint8_t {
    Simple, // the sprite's own size, scaled by the object
    Sliced, // nine-slice: corners keep their size, edges and centre stretch
    Tiled,  // the centre (or the whole sprite without borders) repeats
};

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

struct TextAlign {
    HAlign h = HAlign::Center;
    VAlign v = VAlign::Middle;
    constexpr bool operator==(const TextAlign&) const = default;
};

// One vertex of immediate geometry: position in the device's current space,
// colour multiplied with the texture, uv 0..1 over the texture.
struct Vertex {
    Vec2 pos;
    Color color;
    Vec2 uv;
};

struct IntSize {
    int w = 0, h = 0;
    constexpr bool operator==(const IntSize&) const = default;
};

} // namespace td
