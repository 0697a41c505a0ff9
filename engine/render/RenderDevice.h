#pragma once
// The render device: where pictures are drawn. Two backends share this
// interface and its drawing code (both sit on an SDL renderer):
//   SdlWindowDevice  a resizable window with an accelerated renderer (software
//                    when no accelerated one is available)
//   HeadlessDevice   a software renderer on a surface in memory: no display, no
//                    video init, the same pictures for tests, tools and screenshots
//
// A frame: BeginFrame() targets the game picture (the 9:16 view, sized in
// output pixels) and clears it; the world and the UI draw into it;
// ApplyPostEffects() adds bloom and motion blur; EndFrame() shows it (the
// window letterboxes it). The last picture stays readable until the next
// BeginFrame: ReadPixels, SaveScreenshot, CopyFrameTo.
//
// Immediate drawing (used by the renderers and by the UI toolkit):
//   * coordinates are in the current space, which SetTransform maps to the
//     target's pixels. Spaces are y-up: world units under a camera, screen
//     pixels after UseScreenSpace() (origin bottom-left, like touches);
//   * rectangles are {x, y, w, h} with (x, y) the minimum corner; a texture's
//     top row is drawn at the rectangle's top (max y);
//   * colours multiply the texture (white glyphs and sprites take any tint);
//   * consecutive draws with one texture and blend mode are batched; anything
//     that changes the target, clip or read-back flushes first.
#include "engine/core/Event.h"
#include "engine/core/PlatformEvent.h"
#include "engine/core/SceneObject.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextTexture.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Rect;

namespace td {

class RenderDevice {
public:
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // ---- backend ----
    virtual bool IsHeadless() const = 0;
    // Window events (resize, lost targets); true when the event concerned the device.
    virtual bool HandleEvent(const PlatformEvent& ev);
    // Borderless full-screen on the window's display; false where not possible (headless).
    virtual bool SetFullscreen(bool on);
    virtual bool IsFullscreen() const { return false; }
    bool ToggleFullscreen() { return SetFullscreen(!IsFullscreen()); }
    SDL_Renderer* NativeRenderer() const { return renderer_; }
    // SDL's name of the renderer: "software", "opengl", ...
    const char* BackendName() const;

    // ---- the picture ----
    // Drawable pixels of the window or the surface.
    IntSize OutputSize() const { return output_; }
    // The game picture inside the output, in output pixels with a top-left origin.
    Rect ViewRect() const { return view_; }
    // The game picture's size: the screen size in pixels.
    IntSize ViewSize() const { return {static_cast<int>(view_.w), static_cast<int>(view_.h)}; }
    // The game picture in SDL window coordinates (those of mouse events), for the input system.
    virtual Rect ViewRectInWindow() const { return view_; }
    // Window size in SDL window coordinates (the output size when headless).
    virtual Vec2 WindowSize() const { return {static_cast<float>(output_.w), static_cast<float>(output_.h)}; }
    // Width:height of the picture (9:16); 0 fills the whole output.
    void SetAspect(float widthOverHeight);
    // The colour of the bars beside the picture when the window's shape is not 9:16.
    void SetBarColor(Color c) { barColor_ = c; }
    Color BarColor() const { return barColor_; }
    // Raised after the picture changed size (window resized or toggled full-screen).
    Event<IntSize>& ViewChanged() { return viewChanged_; }

    // ---- frame ----
    void BeginFrame();
    void ApplyPostEffects(const PostEffects& fx);
    void EndFrame();
    long long FramesPresented() const { return frames_; }

    // ---- targets ----
    // A texture to draw into (camera targets, captures); lives on this device.
    TexturePtr CreateRenderTarget(int w, int h, std::string_view name = {});
    // Null: the game picture.
    void SetTarget(Texture* target);
    Texture* Target() const { return target_; }
    IntSize TargetSize() const { return targetSize_; }
    // Clears the whole target (ignores the clip).
    void Clear(Color c);
    // Clip to a rectangle of the current space (its axis-aligned hull in target pixels).
    void SetClip(Rect r);
    void ClearClip();

    // ---- transform ----
    // Maps the current space to target pixels (top-left origin, y down).
    void SetTransform(const Affine2D& toTargetPixels) { xf_ = toTargetPixels; }
    const Affine2D& Transform() const { return xf_; }
    // Screen pixels of the current target (bottom-left origin, y up) to target pixels.
    Affine2D ScreenSpace() const;
    void UseScreenSpace() { xf_ = ScreenSpace(); }

    // ---- immediate drawing ----
    // Triangles; indices may be null for a plain triangle list. tex may be null (untextured).
    void DrawGeometry(const Texture* tex, const Vertex* v, int count, const int* indices, int indexCount,
                      BlendMode mode = BlendMode::Alpha);
    // A quad: corners bottom-left, bottom-right, top-right, top-left with their uvs.
    void DrawQuad(const Texture* tex, const Vec2 corners[4], const Vec2 uvs[4], Color c,
                  BlendMode mode = BlendMode::Alpha);
    // A quad with one colour per corner (gradients, trails).
    void DrawQuad(const Texture* tex, const Vec2 corners[4], const Vec2 uvs[4], const Color colors[4],
                  BlendMode mode = BlendMode::Alpha);
    // An axis-aligned rectangle of the current space showing uv (0..1, top-left origin) of tex.
    void DrawTexture(const Texture* tex, Rect dst, Color c = Color::White(),
                     BlendMode mode = BlendMode::Alpha, Rect uv = {0, 0, 1, 1});
    // The rectangle `local` placed by `placement` (rotation, scale, mirroring).
    void DrawTexture(const Texture* tex, const Affine2D& placement, Rect local, Color c,
                     BlendMode mode = BlendMode::Alpha, Rect uv = {0, 0, 1, 1});
    // A sprite of `size` around its pivot, placed by `placement`, in any draw mode.
    void DrawSprite(const Sprite& s, const Affine2D& placement, Vec2 size, DrawMode mode, Color c,
                    BlendMode blend = BlendMode::Alpha, bool flipX = false, bool flipY = false);
    void FillRect(Rect r, Color c, BlendMode mode = BlendMode::Alpha);
    void DrawLine(Vec2 a, Vec2 b, float width, Color c, BlendMode mode = BlendMode::Alpha);
    // Text at `anchor`, aligned around it; `unitsPerPixel` converts the raster's
    // pixels to the current space (1 in screen space). Rasterised blocks are
    // cached by text and style, so repeating a text each frame costs no raster work.
    void DrawText(std::string_view text, const TextStyle& style, Vec2 anchor, TextAlign align, Color c,
                  float unitsPerPixel = 1);
    // Immediate texts that were not in the cache and had to be laid out again.
    int TextCacheMisses() const { return textMisses_; }
    // Textures made for scaled or turned pictures (software renderers), spares taken not counted.
    long long PreparedTexturesMade() const { return preparedMade_; }
    // Draws a prepared text block (the UI toolkit keeps one per text element).
    void DrawText(TextTexture& block, Vec2 anchor, TextAlign align, Color c, float unitsPerPixel = 1);
    // Replaces the whole current target with `src` (a render target of this device), scaled.
    void StretchOpaque(Texture& src);
    // Submits batched geometry now.
    void Flush();
    // Submits everything and waits until the renderer has drawn it (benchmarks, read-back).
    void Finish();

    // ---- read-back ----
    // Pixels of a render target, or of the last game picture when target is null.
    bool ReadPixels(Image& out, const Texture* target = nullptr);
    // The last game picture as a PNG file.
    bool SaveScreenshot(std::string_view path);
    // The last game picture scaled into a render target (the popup backdrop blur starts here).
    bool CopyFrameTo(Texture& target);

protected:
    RenderDevice();
    // Subclasses hand over their renderer, then keep the output size current.
    bool Init(SDL_Renderer* renderer);
    void SetOutputSize(IntSize output);
    // Frees every device resource and the renderer (call first in a subclass destructor).
    void Shutdown();
    // Shows the finished picture (the window copies it letterboxed and presents).
    virtual void Present() {}
    // The renderer lost its textures (a graphics device reset): re-upload on next use.
    void LoseTextures();
    Texture* FrameTexture() const { return frame_.get(); }
    SDL_Texture* NativeOf(Texture* t);

private:
    friend class Texture;
    void AdoptTexture(Texture* t);
    void ForgetTexture(Texture* t);
    void UpdateView();
    void EnsureTarget(TexturePtr& t, int w, int h, const char* name);
    void Blit(Texture* src, Texture* dst, const Rect* dstRect, int blend, Color mod);
    void Bloom(const PostEffects& fx);
    void MotionBlur(const PostEffects& fx);
    void PushVertex(const Vec2& p, const Color& c, const Vec2& uv);
    bool CopyQuad(const Texture* tex, const Vec2 corners[4], const Vec2 uvs[4], const Color colors[4],
                  BlendMode mode);
    void CopyNative(Texture& tex, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect& dst, BlendMode mode,
                    std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    // The part `src` of tex scaled to w x h pixels and turned, prepared on this device (again only
    // when the size changed); `part` is where it lies in the picture returned. Null when there is
    // no room for it.
    Texture* Prepared(const Texture* tex, const SDL_Rect& src, int w, int h, int angle, bool mirrored,
                      SDL_Rect& part);
    void ForgetUnusedPrepared();
    void ForgetPreparedOf(const Texture* tex);

    SDL_Renderer* renderer_ = nullptr;
    IntSize output_;
    Rect view_;
    Color barColor_ = Color::Black();
    float aspect_ = 9.0f / 16.0f;
    Affine2D xf_;
    Texture* target_ = nullptr;
    IntSize targetSize_;
    long long frames_ = 0;
    bool accumValid_ = false;
    bool software_ = false;
    bool noTargets_ = false;
    Event<IntSize> viewChanged_;

    TexturePtr frame_, half_, quarter_, bright_, down8_, blur8_, down16_, blur16_, up8_, band_, accum_;
    static constexpr int kGlowBandRows = 12; // rows of the 1/8 glow per band
    std::vector<Texture*> textures_;

    // Batch.
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    SDL_Texture* batchTex_ = nullptr;
    BlendMode batchMode_ = BlendMode::Alpha;

    // Immediate text blocks, reused least-recently-used first.
    struct CachedText {
        TextTexture block;
        long long lastUsed = -1;
    };
    std::vector<CachedText> textCache_;

    // Pictures prepared at the size and turn they are drawn at (software renderers: their
    // copies that scale or turn are slow and allocate as they draw).
    struct PreparedKey {
        const Texture* tex = nullptr;
        int sx = 0, sy = 0, sw = 0, sh = 0, angle = 0;
        bool mirrored = false;
        bool sized = false; // scaled to the size drawn, or only turned
        bool operator==(const PreparedKey&) const = default;
    };
    struct PreparedCopy {
        PreparedKey key;
        TexturePtr picture; // a render target with room for w x h
        int w = 0, h = 0;
        long long lastUsed = 0;
    };
    static constexpr long long kPreparedBudget = 8LL << 20; // bytes
    static constexpr int kPreparedSlots = 256;
    // Frees the slot; its texture is kept as a spare.
    void DropPrepared(PreparedCopy& p);
    // Textures of dropped pictures, kept for later pictures of their size (within kSpareBudget).
    struct Spare {
        SDL_Texture* native = nullptr;
        int w = 0, h = 0;
        long long kept = 0;
    };
    static constexpr long long kSpareBudget = 1LL << 20; // bytes
    static constexpr long long kSpareMost = 160LL << 10; // bytes of the largest picture kept
    void KeepSpare(Texture& picture);
    // Gives the picture a spare texture of w x h; false when there is none.
    bool TakeSpare(Texture& picture, int w, int h);
    void DestroySpare(Spare& s);
    std::array<Spare, 32> spares_{};
    long long spareBytes_ = 0;
    long long spareClock_ = 0;
    long long preparedMade_ = 0;
    // The slot of `key` with room for w x h (fresh: its pixels must be drawn); null when full.
    PreparedCopy* PreparedSlot(const PreparedKey& key, int w, int h, bool& fresh);
    std::vector<PreparedCopy> prepared_;
    long long preparedBytes_ = 0;
    int textMisses_ = 0;
    Image readback_;
    Image glowCells_; // the small bloom glow read back, to add only the bands where it shines
};

} // namespace td
