/*
 * Registers the painter under "pin"; 128 pixels at 128 per unit make the sprite one unit wide.
 */
#include "track/PinSprite.h"
#include "engine/render/Painter.h"
#include "engine/render/SpriteFactory.h"

namespace {
void PaintPin(td::Painter& p) {
    td::Vec2 c = p.Centre();
    p.Fill(td::Shape::Circle(c, 30), td::Color::White());
    // Even 52 + 9 = 61 stays inside the 64 pixel half-width.
    p.Fill(td::Shape::Ring(c, 52, 9), td::Color::White().WithAlpha(0.85f));
}
} // namespace

void RegisterPinSprite() {
    td::SpriteLayout layout;
    layout.w = layout.h = 128;
    layout.pixelsPerUnit = 128;
    td::SpriteFactory::Register("pin", layout, PaintPin);
}
