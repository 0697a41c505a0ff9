/*
 * Paints the coin in layers from back to front and registers the painter under the key "coin",
 * which the coin templates look up.
 */
#include "feedback/CoinSprite.h"
#include "engine/render/Painter.h"
#include "engine/render/SpriteFactory.h"

namespace {
void PaintCoin(td::Painter& p) {
    td::Vec2 c = p.Centre();
    const td::Color deep{0.86f, 0.5f, 0.06f}, face0{1.0f, 0.86f, 0.33f}, face1{0.98f, 0.64f, 0.12f};
    // The darker disc sits 5 lower than the face, so its lower edge shows as the coin's thickness.
    // It reaches 61 from the centre, within the layout's half-width of 64.
    p.Fill(td::Shape::Circle(c + td::Vec2{0, 3}, 58), deep);
    p.Fill(td::Shape::Circle(c - td::Vec2{0, 2}, 58),
           td::Paint::Linear(c - td::Vec2{0, 60}, face0, c + td::Vec2{0, 60}, face1));
    p.Fill(td::Shape::Ring(c - td::Vec2{0, 2}, 45, 6), deep.WithAlpha(0.8f));
    p.Fill(td::Shape::Star(c - td::Vec2{0, 2}, 27, 12, 5, 3),
           td::Paint::Linear(c - td::Vec2{0, 26}, td::Color{1, 0.95f, 0.7f}, c + td::Vec2{0, 26}, face0));
    // Glint at the upper left.
    td::Vec2 g = c + td::Vec2{-26, -30};
    p.Glow(td::Shape::Circle(g, 2), 8, td::Color::White().WithAlpha(0.7f));
    p.Fill(td::Shape::Star(g, 15, 2.6f, 4, 0.8f), td::Color::White());
}
} // namespace

void RegisterCoinSprite() {
    td::SpriteLayout layout;
    layout.w = layout.h = 128;
    // 128 pixels at 128 per unit make the sprite one world unit wide.
    layout.pixelsPerUnit = 128;
    layout.bleed = td::Color{0.98f, 0.7f, 0.2f};
    td::SpriteFactory::Register("coin", layout, PaintCoin);
}
