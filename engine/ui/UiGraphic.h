#pragma once
// Base of what a UI object shows: an image or a text. One graphic per object.
// It has a colour (tweens drive it through IColorable), may catch pointers
// (raycast target) and may cast a soft drop shadow.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tweenable.h"
#include "engine/render/RenderTypes.h"

namespace td {

class RenderDevice;
class UiRect;

// What a graphic draws with. The device's transform is already set so that
// the graphic draws in its own space (canvas units around its pivot).
struct UiDrawContext {
    RenderDevice& device;
    Affine2D toScreen;       // own space to screen pixels
    Affine2D screenToTarget; // screen pixels to the device's target pixels
    float alpha = 1;         // product of the enclosing groups' alphas
    float canvasScale = 1;   // screen pixels per canvas unit
    bool clipped = false;    // a mask clips what is drawn to `clip` (screen pixels)
    Rect clip{};

    // Narrows the clip to a rectangle of own space until PopClip; gives the previous state back.
    struct ClipState {
        bool clipped;
        Rect clip;
    };
    ClipState PushClip(Rect local);
    void PopClip(const ClipState& previous);
    // Applies `clipped`/`clip` to the device.
    void ApplyClip();
};

class UiGraphic : public Component, public IColorable {
public:
    Color GetColor() const override { return color_; }
    void SetColor(Color c) override { color_ = c; }
    void SetAlpha(float a) { color_.a = a; }

    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    // A multiplier set by a button's press and disabled looks, kept apart from the
    // colour so that colour tweens and the press look never fight.
    void SetTint(Color c) { tint_ = c; }
    Color Tint() const { return tint_; }

    // A soft shadow under the graphic: offset in canvas units (y up), softness the blur spread.
    // Softness 0 casts a hard copy of the shape (the darker lip under a button).
    void SetShadow(Color color, Vec2 offset, float softness);
    void ClearShadow() { shadow_ = false; }
    bool HasShadow() const { return shadow_; }

    UiRect* GetRect() const;
    // The colour to draw with: colour, tint and the groups' alpha.
    Color DrawColor(float groupAlpha) const;

    virtual void Draw(UiDrawContext& ctx) = 0;
    virtual void DrawShadow(UiDrawContext& /*ctx*/) {}
    // Point in own space; the rectangle by default.
    virtual bool HitTest(Vec2 local) const;

    void Awake() override;

protected:
    Color color_ = Color::White();
    Color tint_ = Color::White();
    bool raycastTarget_ = true;
    bool shadow_ = false;
    Color shadowColor_ = Color{0, 0, 0, 0.35f};
    Vec2 shadowOffset_{0, -10};
    float shadowSoftness_ = 24;
    mutable UiRect* rect_ = nullptr;
};

} // namespace td
