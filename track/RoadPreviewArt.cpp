#include "track/RoadPreviewArt.h"
#include "engine/render/Painter.h"
#include "engine/render/SpriteFactory.h"
#include "market/RoadAttrs.h"
#include <cmath>

namespace {

using td::Shape;
using td::Vec2;

// The strip bows upwards along a wide arc whose centre lies below the picture.
constexpr Vec2 kCentre{RoadPreviewArt::kWidth * 0.5f, 236};
constexpr float kRadius = 188;
constexpr float kHalf = 21;                 // half the road's width
constexpr float kFrom = 64, kTo = 116;      // degrees, counter-clockwise with y up
constexpr float kLineOffset = kHalf - 4.5f; // edge lines, from the centre line
constexpr float kStep = 6;                  // pattern spacing along the road, in degrees

// A point on the road: `deg` along it, `across` pixels out from its centre line.
Vec2 At(float deg, float across) {
    const float a = deg * td::kDeg2Rad;
    return {kCentre.x + std::cos(a) * (kRadius + across), kCentre.y - std::sin(a) * (kRadius + across)};
}

td::Color Mix(td::Color a, td::Color b, float t) {
    return td::Color::Lerp(a, b, t).WithAlpha(a.a);
}

void PaintPattern(td::Painter& p, const RoadLook& look) {
    const td::Color mark = look.Edge.WithAlpha(0.3f);
    const std::string& pattern = look.Pattern;
    int k = 0;
    for (float d = kFrom + kStep * 0.5f; d < kTo - kStep * 0.25f; d += kStep, ++k) {
        if (pattern == "dots") {
            for (float u : {-9.0f, 0.0f, 9.0f})
                p.Fill(Shape::Circle(At(d + (u == 0 ? kStep * 0.5f : 0), u), 2.2f), mark);
        } else if (pattern == "stripes") {
            p.Fill(Shape::Segment(At(d - 1.6f, -kLineOffset + 3), At(d + 1.6f, kLineOffset - 3), 1.6f), mark);
        } else if (pattern == "checker") {
            for (int row = 0; row < 4; ++row)
                if (((row + k) & 1) == 0)
                    p.Fill(Shape::RoundRect(At(d, -10.5f + 7 * row), {7, 7}, 0.5f, -d), mark);
        } else if (pattern == "chevrons") {
            // Pointing the way the car drives, from left to right.
            p.Fill(Shape::Segment(At(d + 1.5f, -kLineOffset + 3), At(d - 1.0f, 0), 1.5f), mark);
            p.Fill(Shape::Segment(At(d - 1.0f, 0), At(d + 1.5f, kLineOffset - 3), 1.5f), mark);
        } else if (pattern == "bricks") {
            for (int row = 0; row < 3; ++row) {
                const float joint = d + ((row & 1) ? kStep * 0.5f : 0);
                const float u0 = -kLineOffset + 1.5f + 11 * row, u1 = u0 + 11;
                if (joint < kTo - 1) p.Fill(Shape::Segment(At(joint, u0), At(joint, u1), 0.7f), mark);
            }
        } else {
            // Plain asphalt keeps a faint dashed centre line.
            p.Fill(Shape::Segment(At(d - kStep * 0.22f, 0), At(d + kStep * 0.22f, 0), 1.25f), mark);
        }
    }
    if (pattern == "bricks")
        for (float u : {-kLineOffset + 12.5f, -kLineOffset + 23.5f})
            p.Fill(Shape::Arc(kCentre, kRadius + u, 1.4f, kFrom, kTo), mark);
}

void PaintPreview(td::Painter& p, const RoadLook& look) {
    const Shape road = Shape::Arc(kCentre, kRadius, 2 * kHalf, kFrom, kTo);
    // The fever glow around the strip, brightest close to it.
    p.Glow(road, 12, look.Glow.WithAlpha(0.85f));
    p.Fill(road, Mix(look.Asphalt, td::Color::Black(), 0.3f));
    p.Fill(Shape::Arc(kCentre, kRadius, 2 * kHalf - 6, kFrom, kTo), look.Asphalt);
    PaintPattern(p, look);
    for (float side : {-1.0f, 1.0f})
        p.Fill(Shape::Arc(kCentre, kRadius + side * kLineOffset, 2.5f, kFrom + 0.8f, kTo - 0.8f), look.Edge);
    // A glowing centre seam: how the surface lights up in a perfect drift.
    p.Fill(Shape::Arc(kCentre, kRadius, 1.2f, kFrom + 3, kTo - 3), look.Glow.WithAlpha(0.45f));
}

} // namespace

td::SpritePtr RoadPreviewArt::Preview(const RoadAttrs& road) {
    if (road.Image.empty()) return nullptr;
    td::SpriteFactory& f = td::SpriteFactory::Instance();
    if (f.Has(road.Image)) return f.Get(road.Image);
    td::SpriteLayout layout;
    layout.w = kWidth;
    layout.h = kHeight;
    layout.pixelsPerUnit = 100;
    layout.bleed = road.Look.Glow.WithAlpha(0);
    // Painted when first drawn or read, like the car pictures.
    return f.PaintLater(road.Image, layout, [look = road.Look](td::Painter& p) { PaintPreview(p, look); });
}
