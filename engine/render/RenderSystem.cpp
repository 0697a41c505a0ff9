/*
 * Turns the scene into a frame: the renderers and cameras of one engine are gathered into sorted
 * lists, and each camera then walks the same item list, drawing through the device. Render() runs
 * the whole sequence from BeginFrame to EndFrame, and relies on Collect() having filled the lists
 * before a camera pass starts. A camera pass may begin with a reduced-size soft base, whose item
 * count tells the full-size pass where to resume. Passes change the device's target, clip and
 * transform, so these are put back before post effects and overlays draw.
 */
#include "engine/render/RenderSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include <algorithm>

namespace td {

namespace {

// Whether a renderer's bounds lie wholly outside the camera's view (it is then culled).
bool OutsideView(const Rect& b, const Rect& v) {
    // Strict comparisons: a renderer that only touches the view's edge is still drawn.
    return b.x > v.x + v.w || b.x + b.w < v.x || b.y > v.y + v.h || b.y + b.h < v.y;
}

// World depth without building the placement matrix: depths simply add up.
float WorldZ(const SceneObject& o) {
    // Parent rotation and scale play no part here: a child at z 1 under a parent at z 2 sorts at
    // 3.
    float z = 0;
    for (const SceneObject* p = &o; p; p = p->Parent())
        z += p->LocalPosition().z;
    return z;
}
} // namespace

RenderSystem::RenderSystem(Engine* engine, RenderDevice* device) : engine_(engine), device_(device) {
    items_.reserve(1024);
    cameras_.reserve(16);
    overlays_.reserve(16);
    if (engine_) engine_->AddSystem(this);
}

RenderSystem::~RenderSystem() {
    if (Engine* e = AttachedEngine()) e->RemoveSystem(this);
}

// Without an engine given at construction, the current one is looked up on each call. Null is a
// normal result, on which the callers do no work.
Engine* RenderSystem::EngineRef() const {
    if (engine_) return engine_;
    return Engine::HasCurrent() ? &Engine::Current() : nullptr;
}

int RenderSystem::AddOverlay(OverlayFn fn, int order) {
    int id = nextOverlay_++;
    overlays_.push_back(Overlay{id, order, std::move(fn)});
    // Stable, so overlays of equal order keep the order in which they were added.
    std::stable_sort(overlays_.begin(), overlays_.end(),
                     [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    for (std::size_t i = 0; i < overlays_.size(); ++i)
        if (overlays_[i].id == id) {
            overlays_.erase(overlays_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void RenderSystem::AfterLateUpdate() {
    Engine* e = EngineRef();
    if (!e) return;
    const TimeState& t = e->GetTime();
    const auto& all = Renderer::Advancing();
    // Advance never enables or disables renderers, so the list is stable here.
    for (std::size_t i = 0; i < all.size(); ++i) {
        Renderer* r = all[i];
        // The list spans all engines, so another engine's renderers must be skipped or they would
        // advance with this engine's time.
        if (&r->Object().GetEngine() == e && r->IsActiveAndEnabled())
            r->Advance(t.deltaTime, t.unscaledDeltaTime);
    }
}

void RenderSystem::Collect() {
    Engine* e = EngineRef();
    items_.clear();
    cameras_.clear();
    if (!e) return;
    for (Camera* c : Camera::Enabled())
        if (&c->Object().GetEngine() == e && c->IsActiveAndEnabled()) cameras_.push_back(c);
    // Insertion sort: stable, and unlike std::stable_sort it never allocates.
    for (std::size_t i = 1; i < cameras_.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras_[j]->Depth() < cameras_[j - 1]->Depth(); --j)
            std::swap(cameras_[j], cameras_[j - 1]);
    for (Renderer* r : Renderer::Enabled()) {
        if (&r->Object().GetEngine() != e || !r->IsActiveAndEnabled()) continue;
        Item it;
        it.r = r;
        it.layer = r->SortingLayerId();
        it.order = r->SortingOrder();
        it.z = WorldZ(r->Object());
        it.seq = r->Sequence();
        int ol = r->Object().Layer();
        // A layer outside 0..31 gets no bit, so no culling mask matches it; shifting by such a
        // value would be undefined. Layer 5 gives 32.
        it.objLayerBit = ol >= 0 && ol < 32 ? 1u << ol : 0u;
        it.bounded = r->WorldBounds(it.bounds);
        it.soft = r->Soft();
        items_.push_back(it);
    }
    // Larger z comes first, so nearer items paint over farther ones. The creation sequence settles
    // full ties, which keeps the order steady between frames although std::sort is not stable.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.seq < b.seq;
    });
    stats_.cameras = static_cast<int>(cameras_.size());
    stats_.renderers = static_cast<int>(items_.size());
}

void RenderSystem::DrawCamera(Camera& cam, int fromLayer, int toLayer, bool clear, std::size_t fromItem) {
    RenderDevice& d = *device_;
    d.SetTarget(cam.TargetTexture().get());
    d.UseScreenSpace();
    const Rect px = cam.PixelRect();
    d.SetClip(px);
    // Filled while still in screen space, because px is in pixels, not world units. Clear() would
    // ignore the clip and wipe what other cameras drew outside this viewport.
    if (clear && cam.GetClearMode() == Camera::ClearMode::SolidColor)
        d.FillRect(px, cam.BackgroundColor(), BlendMode::Opaque);
    d.SetTransform(cam.WorldToTargetPixels());
    RenderContext ctx{d, &cam, cam.WorldViewBounds(), cam.PixelsPerUnit()};
    const Rect v = ctx.worldView;
    const unsigned mask = cam.CullingMask();
    for (std::size_t i = fromItem; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (it.layer < fromLayer) continue;
        if (it.layer >= toLayer) break; // sorted by layer first
        if (!(mask & it.objLayerBit)) continue;
        if (it.bounded && OutsideView(it.bounds, v)) {
            ++stats_.culled;
            continue;
        }
        it.r->Draw(ctx);
        ++stats_.drawn;
    }
    d.ClearClip();
}

// Past the guards the first item is known to be soft, so the result is at least 1 even if
// everything was culled. Zero therefore always means that nothing replaced the camera's clear.
std::size_t RenderSystem::DrawSoftBase(Camera& cam) {
    if (softDivisor_ <= 1 || items_.empty() || !items_[0].soft || cam.TargetTexture() ||
        cam.GetClearMode() != Camera::ClearMode::SolidColor)
        return 0;
    RenderDevice& d = *device_;
    const IntSize full = d.ViewSize();
    const Rect px = cam.PixelRect();
    if (px.x != 0 || px.y != 0 || px.w != static_cast<float>(full.w) || px.h != static_cast<float>(full.h))
        return 0;
    // At 540 x 960 a divisor of 4 gives 135 x 240; the minimum of 1 keeps a tiny view from
    // yielding an empty target.
    const int w = std::max(1, full.w / softDivisor_), h = std::max(1, full.h / softDivisor_);
    if (!soft_ || soft_->Width() != w || soft_->Height() != h)
        soft_ = d.CreateRenderTarget(w, h, "soft base");
    if (!soft_) return 0;
    d.SetTarget(soft_.get());
    d.Clear(cam.BackgroundColor());
    // The camera's view, made smaller.
    const float sx = static_cast<float>(w) / static_cast<float>(full.w);
    // Taken from the rounded sizes, not from 1/divisor, so that the view fills the small target
    // exactly: 541 wide with divisor 4 gives 135 / 541.
    const float sy = static_cast<float>(h) / static_cast<float>(full.h);
    Affine2D m = cam.WorldToTargetPixels();
    m.a *= sx;
    m.c *= sx;
    m.tx *= sx;
    m.b *= sy;
    m.d *= sy;
    m.ty *= sy;
    d.SetTransform(m);
    RenderContext ctx{d, &cam, cam.WorldViewBounds(), cam.PixelsPerUnit() * sy};
    const Rect v = ctx.worldView;
    const unsigned mask = cam.CullingMask();
    std::size_t n = 0;
    // Stops at the first sharp item, since later soft ones must cover it. Masked and culled items
    // count too, so the full-size pass resumes right after this run.
    for (; n < items_.size() && items_[n].soft; ++n) {
        const Item& it = items_[n];
        if (!(mask & it.objLayerBit)) continue;
        if (it.bounded && OutsideView(it.bounds, v)) {
            ++stats_.culled;
            continue;
        }
        it.r->Draw(ctx);
        ++stats_.drawn;
    }
    d.SetTarget(cam.TargetTexture().get());
    d.UseScreenSpace();
    d.StretchOpaque(*soft_);
    return n;
}

// Draws outside the frame sequence: no BeginFrame, post effects or overlays, and soft items at
// full size. The lists are collected afresh, replacing those of the last frame.
void RenderSystem::RenderCamera(Camera& camera) {
    if (!device_) return;
    Collect();
    DrawCamera(camera);
    device_->SetTarget(nullptr);
    device_->UseScreenSpace();
}

void RenderSystem::Render() {
    // Reset before the early return, so a frame that is not drawn reports zeros.
    stats_ = {};
    if (!device_ || !drawing_) return;
    RenderDevice& d = *device_;
    d.BeginFrame();
    Collect();
    // The bars beside a letterboxed picture continue the scene's own background.
    for (Camera* c : cameras_)
        if (!c->TargetTexture() && c->GetClearMode() == Camera::ClearMode::SolidColor) {
            d.SetBarColor(c->BackgroundColor());
            break;
        }
    // With afterPostLayer_ at 5, the first pass draws layers up to 4 and the second starts at 5;
    // the second must not clear, or it would erase the finished picture.
    const bool split = afterPostLayer_ >= 0;
    bool softDone = false;
    for (Camera* c : cameras_) {
        // The soft base once, for the first camera that fills the picture.
        const std::size_t soft = softDone ? 0 : DrawSoftBase(*c);
        softDone = softDone || soft > 0;
        DrawCamera(*c, -1, split ? afterPostLayer_ : 1 << 30, soft == 0, soft);
    }
    d.SetTarget(nullptr);
    d.UseScreenSpace();
    d.ApplyPostEffects(post_);
    if (split) {
        // Only cameras drawing into the picture itself take the layers above the effects.
        for (Camera* c : cameras_)
            if (!c->TargetTexture()) DrawCamera(*c, afterPostLayer_, 1 << 30, false);
        d.SetTarget(nullptr);
        d.UseScreenSpace();
    }
    for (std::size_t i = 0; i < overlays_.size(); ++i) {
        // Set again for each overlay, because the previous one may have left another transform.
        d.UseScreenSpace();
        overlays_[i].fn(d);
    }
    d.EndFrame();
}

} // namespace td
