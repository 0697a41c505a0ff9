#pragma once
// What the pink and rainbow cars use in place of a hue-adjusting shader: the
// sprite's colour is a tint whose hue is the base tint's hue shifted by the
// first component of "_HSVAAdjust" (1 = a full turn of the colour wheel). The
// other three components are kept at 0, as the cars set them. Setting it is a
// colour write: nothing is allocated, so the cars may drive it every frame.
#include "engine/core/Math.h"

namespace td {
class SpriteRenderer;
}

class HueShiftMaterial {
public:
    static constexpr const char* kAdjustProperty = "_HSVAAdjust";

    // The renderer whose colour is the material's output.
    td::SpriteRenderer* target = nullptr;
    // Hue, saturation and value of the tint before any shift.
    float baseHue = 0, baseSaturation = 0, baseValue = 1;
    // Multiplies the tint: black while the car is wrecked.
    td::Color shade = td::Color::White();

    void SetHSVAAdjust(float hue, float saturation, float value, float alpha);
    float HueShift() const { return hue_; }
    // The tint for a hue shift.
    td::Color TintFor(float hueShift) const;
    void SetShade(td::Color c);

private:
    float hue_ = 0;
};
