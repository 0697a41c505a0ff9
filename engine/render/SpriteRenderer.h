#pragma once
// Draws a sprite at its object: tinted by a colour, in simple, sliced or tiled
// mode, mirrored by a negative scale (or the flip flags). Size and colour
// tweens drive it through ISizable and IColorable.
#include "engine/core/Tweenable.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace td {

class SpriteRenderer : public Renderer, public ISizable, public IColorable {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(SpritePtr sprite, Color c = Color::White())
        : sprite_(std::move(sprite)), color_(c) {}

    const SpritePtr& GetSprite() const { return sprite_; }
    void SetSprite(SpritePtr s) { sprite_ = std::move(s); }

    Color GetColor() const override { return color_; }
    void SetColor(Color c) override { color_ = c; }

    DrawMode GetDrawMode() const { return mode_; }
    // Until a size is set, sliced and tiled start at the sprite's own size.
    void SetDrawMode(DrawMode m);
    // The size drawn in sliced and tiled mode (world units, before the object's scale).
    Vec2 GetSize() const override;
    void SetSize(Vec2 size) override {
        size_ = size;
        sizeSet_ = true;
    }

    BlendMode GetBlendMode() const { return blend_; }
    void SetBlendMode(BlendMode b) { blend_ = b; }
    bool FlipX() const { return flipX_; }
    bool FlipY() const { return flipY_; }
    void SetFlip(bool x, bool y) {
        flipX_ = x;
        flipY_ = y;
    }

    // The drawn rectangle in the object's local space.
    Rect LocalBounds() const;
    bool WorldBounds(Rect& out) const override;
    void Draw(RenderContext& ctx) override;

private:
    SpritePtr sprite_;
    Color color_ = Color::White();
    DrawMode mode_ = DrawMode::Simple;
    BlendMode blend_ = BlendMode::Alpha;
    Vec2 size_{1, 1};
    bool sizeSet_ = false;
    bool flipX_ = false, flipY_ = false;
};

} // namespace td
