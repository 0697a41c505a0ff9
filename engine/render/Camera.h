#pragma once
// An orthographic camera looking down the z axis at the x-y plane.
//
// Screen points are pixels of the game picture (or of the camera's target
// texture) with the origin at the bottom-left and y up, the same convention as
// touches; z of a screen point is the distance in front of the camera (world z
// minus the camera's z). Viewport points are 0..1 over the camera's viewport.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"
#include <cstdint>
#include <vector>

namespace td {

class Camera : public Component {
public:
    enum class ClearMode : std::uint8_t { SolidColor, None };

    Camera();
    ~Camera() override;

    // Half the view height in world units.
    float OrthographicSize() const { return size_; }
    void SetOrthographicSize(float s) { size_ = s > 1e-4f ? s : 1e-4f; }
    Color BackgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }
    ClearMode GetClearMode() const { return clear_; }
    void SetClearMode(ClearMode m) { clear_ = m; }
    // Normalised rectangle of the picture this camera draws into (bottom-left origin).
    Rect Viewport() const { return viewport_; }
    void SetViewport(Rect r) { viewport_ = r; }
    // Cameras draw in increasing depth; the higher depth draws on top.
    float Depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }
    // Bit n set: objects on physics layer n are drawn.
    std::uint32_t CullingMask() const { return mask_; }
    void SetCullingMask(std::uint32_t m) { mask_ = m; }
    // Draws into this render target instead of the game picture (null: the picture).
    const TexturePtr& TargetTexture() const { return target_; }
    void SetTargetTexture(TexturePtr t) { target_ = std::move(t); }

    // ---- geometry ----
    // Pixel size of what the camera draws into: its target texture or the screen.
    Vec2 TargetSize() const;
    // The viewport in target pixels, bottom-left origin.
    Rect PixelRect() const;
    float Aspect() const;
    float PixelsPerUnit() const;
    // The visible world rectangle (axis-aligned hull when the camera is turned).
    Rect WorldViewBounds() const;

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    // World to target pixels with SDL's top-left origin: what the device draws with.
    Affine2D WorldToTargetPixels() const;

    // The current engine's enabled camera tagged "MainCamera", else its first enabled camera; null without
    // any.
    static Camera* Main();
    // Every enabled camera of every engine.
    static const std::vector<Camera*>& Enabled();

    void OnEnable() override;
    void OnDisable() override;

private:
    // World to screen (bottom-left origin) as an affine map.
    Affine2D WorldToScreen() const;
    float size_ = 5;
    Color background_ = Color::Hex(0x14121f);
    ClearMode clear_ = ClearMode::SolidColor;
    Rect viewport_{0, 0, 1, 1};
    float depth_ = 0;
    std::uint32_t mask_ = 0xffffffffu;
    TexturePtr target_;
    int slot_ = -1;
};

} // namespace td
