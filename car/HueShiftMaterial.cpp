/*
 * Turns a hue shift into a plain sprite colour, keeping the last shift so that a new shade can be
 * applied at once.
 */
#include "car/HueShiftMaterial.h"
#include "engine/render/SpriteRenderer.h"
#include <cmath>

td::Color HueShiftMaterial::TintFor(float hueShift) const {
    float h = baseHue + hueShift;
    // Wraps the hue into one turn: 0.9 + 0.3 becomes 0.2.
    h -= std::floor(h);
    return td::HSVToRGB(h, baseSaturation, baseValue) * shade;
}

void HueShiftMaterial::SetShade(td::Color c) {
    shade = c.WithAlpha(1);
    SetHSVAAdjust(hue_, 0, 0, 0);
}

void HueShiftMaterial::SetHSVAAdjust(float hue, float, float, float) {
    hue_ = hue;
    if (target) target->SetColor(TintFor(hue).WithAlpha(target->GetColor().a));
}
