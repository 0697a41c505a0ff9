#pragma once
// A UI picture: a sprite (simple, sliced or tiled) or, without a sprite, a
// procedural panel with rounded corners (radius 0: a plain rectangle). It can
// show only part of itself: horizontally or vertically up to a fill amount
// (progress bars; sliced and rounded images shrink rather than crop, so their
// ends stay round) or a clockwise sweep from the top (countdown rings).
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiGraphic.h"
#include <cstdint>

namespace td {

enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial360 };

class UiImage : public UiGraphic, public ISizable {
public:
    UiImage() = default;
    explicit UiImage(Color c, float cornerRadius = 0) : cornerRadius_(cornerRadius) { color_ = c; }

    const SpritePtr& GetSprite() const { return sprite_; }
    void SetSprite(SpritePtr s) { sprite_ = std::move(s); }
    DrawMode GetDrawMode() const { return mode_; }
    void SetDrawMode(DrawMode m) { mode_ = m; }
    // Canvas units per sprite pixel for sliced and tiled borders; 0: one unit per pixel.
    void SetSliceScale(float unitsPerPixel) { sliceScale_ = unitsPerPixel; }
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }

    // Without a sprite: the panel's corner radius in canvas units.
    float CornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float r) { cornerRadius_ = r > 0 ? r : 0; }

    // Which corners of a procedural panel are round (the others are square), e.g. a header
    // rounded on top only. Bits: 1 bottom-left, 2 bottom-right, 4 top-right, 8 top-left.
    enum Corners : unsigned { BottomLeft = 1, BottomRight = 2, TopRight = 4, TopLeft = 8, AllCorners = 15 };
    void SetRoundCorners(unsigned mask) { corners_ = mask & AllCorners; }

    FillMethod GetFillMethod() const { return fill_; }
    void SetFillMethod(FillMethod m) { fill_ = m; }
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float f) { fillAmount_ = math::Clamp01(f); }
    // Horizontal: from the right instead of the left; vertical: from the top.
    void SetFillFromEnd(bool on) { fillFromEnd_ = on; }
    // Radial: anticlockwise instead of clockwise.
    void SetFillAnticlockwise(bool on) { fillAnticlockwise_ = on; }

    // A vertical gradient: the colour at the top, colour times `bottom` at the bottom.
    void SetGradient(Color bottom) {
        gradient_ = true;
        gradientBottom_ = bottom;
    }
    void ClearGradient() { gradient_ = false; }

    BlendMode GetBlendMode() const { return blend_; }
    void SetBlendMode(BlendMode b) { blend_ = b; }

    // ISizable: the rectangle's size (tweens of size resize the image).
    Vec2 GetSize() const override;
    void SetSize(Vec2 s) override;

    void Draw(UiDrawContext& ctx) override;
    void DrawShadow(UiDrawContext& ctx) override;

    // The rectangle actually covered after preserve-aspect, in own space.
    td::Rect DrawRect() const;

private:
    void DrawPanel(UiDrawContext& ctx, td::Rect r, Color c, bool gradient);
    void DrawSliced(UiDrawContext& ctx, const Sprite& s, td::Rect r, float unitsPerPixel, DrawMode mode,
                    Color c, bool gradient, unsigned corners = AllCorners);
    void DrawSpriteIn(UiDrawContext& ctx, const Sprite& s, td::Rect r, Color c);
    void DrawRadial(UiDrawContext& ctx, const Sprite* s, td::Rect r, Color c);

    SpritePtr sprite_;
    DrawMode mode_ = DrawMode::Simple;
    float sliceScale_ = 0;
    bool preserveAspect_ = false;
    float cornerRadius_ = 0;
    FillMethod fill_ = FillMethod::None;
    float fillAmount_ = 1;
    bool fillFromEnd_ = false;
    bool fillAnticlockwise_ = false;
    BlendMode blend_ = BlendMode::Alpha;
    unsigned corners_ = AllCorners;
    bool gradient_ = false;
    Color gradientBottom_ = Color::White();
};

} // namespace td
