#pragma once
// Draws the world each frame, after everything else in the frame has run.
//
// Render(): collect the enabled renderers of this engine (no allocation once
// the lists have grown to the scene's size), sort them by sorting layer, order
// in layer, depth (larger z further back) and creation, then for each enabled
// camera in increasing depth: clear its viewport, draw what its culling mask
// and view take in. Then the post effects, then the screen overlays (the UI),
// then the device shows the picture.
//
// AfterLateUpdate(): advances trails and particle emitters by the frame's time.
//
// Wiring in the app:
//   auto device = td::HeadlessDevice::Create(540, 960);   // or SdlWindowDevice::Create()
//   td::RenderSystem render(&engine, device.get());
//   ... engine.Tick(dt) draws ...
//   device->SaveScreenshot("shot.png");                    // the last frame
#include "engine/core/Engine.h"
#include "engine/core/SmallFunction.h"
#include "engine/render/PostEffects.h"
#include <memory>
#include <vector>

namespace td {

class RenderDevice;
class Renderer;
class Camera;
class Texture;

class RenderSystem : public EngineSystem {
public:
    // With an engine, the system registers itself and leaves when destroyed
    // (the engine must outlive it). The device may be null (nothing is drawn,
    // trails and particles still advance) and set later.
    explicit RenderSystem(Engine* engine = nullptr, RenderDevice* device = nullptr);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    void SetDevice(RenderDevice* device) { device_ = device; }
    // While off, Render() draws nothing (a headless run draws only the frames it saves);
    // trails and particles still advance.
    void SetDrawing(bool on) { drawing_ = on; }
    bool Drawing() const { return drawing_; }
    // Whether this frame's picture is drawn (a device, and drawing on): decoration that only
    // matters to the picture may skip its work otherwise.
    bool DrawsThisFrame() const { return device_ && drawing_; }
    RenderDevice* Device() const { return device_; }
    // Bloom and motion blur: the game sets these fields.
    PostEffects& Post() { return post_; }
    // Sorting layers from this one up are drawn after the post effects, so that
    // on-screen text stays sharp under bloom and motion blur (-1: everything before).
    void SetLayersAfterPostEffects(int firstLayerId) { afterPostLayer_ = firstLayerId; }
    // The soft renderers drawn first by a camera that fills the picture go into a picture of
    // 1/divisor of its size, which then replaces the camera's clear, stretched: a soft
    // background costs a fraction of its area. 1: everything at full size.
    void SetSoftDivisor(int divisor) { softDivisor_ = divisor < 1 ? 1 : divisor; }

    // Screen-space drawing after the post effects, in increasing order. The
    // device is in screen space (pixels, origin bottom-left) when fn is called.
    using OverlayFn = SmallFunction<void(RenderDevice&), 48>;
    int AddOverlay(OverlayFn fn, int order = 0);
    void RemoveOverlay(int id);

    struct Stats {
        int cameras = 0;
        int renderers = 0; // collected
        int drawn = 0;     // draw calls made on renderers, summed over cameras
        int culled = 0;
    };
    const Stats& LastFrame() const { return stats_; }

    // Draws one camera's view into its target now (previews, tools).
    void RenderCamera(Camera& camera);

    void AfterLateUpdate() override;
    void Render() override;

private:
    struct Item {
        Renderer* r;
        int layer;
        int order;
        float z;
        unsigned seq;
        unsigned objLayerBit;
        bool bounded;
        bool soft;
        Rect bounds;
    };
    struct Overlay {
        int id;
        int order;
        OverlayFn fn;
    };
    Engine* EngineRef() const;
    void Collect();
    // Draws the collected items whose sorting layer lies in [fromLayer, toLayer); clears only when asked.
    void DrawCamera(Camera& cam, int fromLayer = -1, int toLayer = 1 << 30, bool clear = true,
                    std::size_t fromItem = 0);
    // Draws the leading soft items of a picture-filling camera small and stretches them over
    // the picture; how many items it drew (0: none, the camera clears as usual).
    std::size_t DrawSoftBase(Camera& cam);

    Engine* engine_ = nullptr;
    RenderDevice* device_ = nullptr;
    PostEffects post_;
    int afterPostLayer_ = -1;
    int softDivisor_ = 1;
    std::shared_ptr<Texture> soft_;
    std::vector<Item> items_;
    std::vector<Camera*> cameras_;
    std::vector<Overlay> overlays_;
    int nextOverlay_ = 1;
    bool drawing_ = true;
    Stats stats_;
};

} // namespace td
