#include "engine/render/RenderDevice.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteMesh.h"
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace td {

namespace {

// A draw that would push the batch past this many vertices flushes first. It is no cap on one
// draw: a larger one goes into the emptied batch whole and the vectors grow.
constexpr std::size_t kMaxBatchVertices = 8192;
constexpr int kTextCacheSize = 64;

SDL_BlendMode ToSdl(BlendMode m) {
    switch (m) {
    case BlendMode::Alpha:
        return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive:
        return SDL_BLENDMODE_ADD;
    case BlendMode::Multiply:
        return SDL_BLENDMODE_MUL;
    case BlendMode::Opaque:
        return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. Values above 1
// saturate at 255, so extra brightness can't be passed through a colour.
Uint8 Channel(float v) {
    return static_cast<Uint8>(math::Clamp01(v) * 255.0f + 0.5f);
}

} // namespace

RenderDevice::RenderDevice() {
    verts_.reserve(kMaxBatchVertices);
    // Sized for quads, which use 6 indices per 4 vertices: 8192 vertices are 2048 quads and 12288
    // indices.
    indices_.reserve(kMaxBatchVertices * 3 / 2);
    textCache_.resize(kTextCacheSize);
    textures_.reserve(256);
}

RenderDevice::~RenderDevice() {
    Shutdown();
}

bool RenderDevice::Init(SDL_Renderer* renderer) {
    renderer_ = renderer;
    if (!renderer_) return false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && !(info.flags & SDL_RENDERER_TARGETTEXTURE))
        Log::Warning(std::string("render: renderer \"") + info.name +
                     "\" reports no render targets; post effects may fail");
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    software_ = std::string(BackendName()) == "software";
    if (software_) {
        prepared_.resize(kPreparedSlots);
        for (PreparedCopy& p : prepared_) {
            p.picture.reset(new Texture());
            p.picture->target_ = true;
            p.picture->name_ = "prepared";
        }
    }
    return true;
}

void RenderDevice::Shutdown() {
    for (PreparedCopy& p : prepared_)
        DropPrepared(p);
    for (Spare& s : spares_)
        DestroySpare(s);
    frame_.reset();
    for (TexturePtr* t :
         {&half_, &quarter_, &bright_, &down8_, &blur8_, &down16_, &blur16_, &up8_, &band_, &accum_})
        t->reset();
    textCache_.clear();
    LoseTextures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
}

const char* RenderDevice::BackendName() const {
    SDL_RendererInfo info;
    // The returned name points at SDL's own string, not into the local info, so it outlives this
    // call.
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) return info.name;
    return "none";
}

bool RenderDevice::HandleEvent(const PlatformEvent& ev) {
    if (ev.type == PlatformEventType::RenderTargetsReset) {
        // The textures survive this event but their contents don't. The blur history would
        // otherwise be blended into the next picture, so MotionBlur has to start afresh.
        accumValid_ = false;
        return true;
    }
    if (ev.type == PlatformEventType::RenderDeviceReset) {
        LoseTextures();
        return true;
    }
    return false;
}

bool RenderDevice::SetFullscreen(bool /*on*/) {
    return false;
}

// The list holds plain pointers and owns nothing. LoseTextures writes through them, so a texture
// has to be forgotten before it is destroyed, and adopted once, as ForgetTexture removes a single
// entry.
void RenderDevice::AdoptTexture(Texture* t) {
    textures_.push_back(t);
}

void RenderDevice::ForgetTexture(Texture* t) {
    ForgetPreparedOf(t);
    for (std::size_t i = 0; i < textures_.size(); ++i)
        if (textures_[i] == t) {
            textures_[i] = textures_.back();
            textures_.pop_back();
            return;
        }
}

void RenderDevice::LoseTextures() {
    // The renderer owns (or has already freed) the handles: just forget them.
    for (Texture* t : textures_) {
        t->native_ = nullptr;
        t->device_ = nullptr;
        t->dirty_ = true;
    }
    textures_.clear();
    verts_.clear();
    indices_.clear();
    batchTex_ = nullptr;
    accumValid_ = false;
    for (PreparedCopy& p : prepared_) // their pictures went with the renderer's textures
        p.key = {};
    preparedBytes_ = 0;
    spares_ = {};
    spareBytes_ = 0;
}

SDL_Texture* RenderDevice::NativeOf(Texture* t) {
    return t ? t->Native(*this) : nullptr;
}

// ---- picture geometry ----

void RenderDevice::SetOutputSize(IntSize output) {
    output_ = output;
    UpdateView();
}

void RenderDevice::SetAspect(float widthOverHeight) {
    // Zero, negative and NaN ratios all end up as 0, which turns the letterboxing off in
    // UpdateView.
    aspect_ = widthOverHeight > 0 ? widthOverHeight : 0;
    UpdateView();
}

// Fits the largest rectangle of the wanted aspect into the output and centres it. A 1920x1080
// output at 9:16 gives a width of round(607.5) = 608 and x = floor((1920 - 608) / 2) = 656,
// leaving bars left and right.
void RenderDevice::UpdateView() {
    Rect v{0, 0, static_cast<float>(std::max(1, output_.w)), static_cast<float>(std::max(1, output_.h))};
    if (aspect_ > 0) {
        if (v.w / v.h > aspect_) {
            float w = std::max(1.0f, std::round(v.h * aspect_));
            v.x = std::floor((v.w - w) * 0.5f);
            v.w = w;
        } else {
            float h = std::max(1.0f, std::round(v.w / aspect_));
            v.y = std::floor((v.h - h) * 0.5f);
            v.h = h;
        }
    }
    // Only the size counts: if the picture merely moves inside the output, its targets and blur
    // history stay usable and no event is raised.
    const bool resized = v.w != view_.w || v.h != view_.h;
    view_ = v;
    if (resized) {
        // Screen and view_ are both updated before the event, so listeners already see the new
        // size in either place.
        Screen::SetSize(static_cast<int>(v.w), static_cast<int>(v.h));
        accumValid_ = false;
        viewChanged_.Invoke(ViewSize());
    }
}

// ---- frame ----

void RenderDevice::EnsureTarget(TexturePtr& t, int w, int h, const char* name) {
    // Small pictures divided by 8 or 16 for bloom can come out as 0, so each side is kept at 1
    // pixel or more.
    w = std::max(1, w);
    h = std::max(1, h);
    // A matching target is kept even when noTargets_ is set. The device check catches textures cut
    // loose by LoseTextures, whose size alone would look right.
    if (t && t->Width() == w && t->Height() == h && t->device_ == this) return;
    // A renderer without render targets draws straight to its output, without post effects.
    if (noTargets_) {
        t.reset();
        return;
    }
    t = CreateRenderTarget(w, h, name);
    if (!t) {
        // The flag is not cleared again, so one failed creation ends post effects for this device
        // and spares a new attempt each frame.
        noTargets_ = true;
        Log::Warning("render: no render targets here; drawing straight to the output without post effects");
    }
}

void RenderDevice::BeginFrame() {
    if (!renderer_) return;
    Flush();
    ForgetUnusedPrepared();
    EnsureTarget(frame_, static_cast<int>(view_.w), static_cast<int>(view_.h), "frame");
    SetTarget(nullptr);
    Clear(Color::Black());
    UseScreenSpace();
}

void RenderDevice::EndFrame() {
    if (!renderer_) return;
    Flush();
    // A clip left over from drawing would otherwise still be active while Present runs.
    SDL_RenderSetClipRect(renderer_, nullptr);
    Present();
    // Also the clock of the text cache: DrawText stamps entries with this count to find the least
    // recently used one.
    ++frames_;
    // Whatever Present did to the target, drawing goes back to the picture.
    target_ = nullptr;
    if (frame_) {
        SDL_SetRenderTarget(renderer_, NativeOf(frame_.get()));
        // Keeps ScreenSpace right for anything drawn or read after Present.
        targetSize_ = frame_->Size();
    }
}

TexturePtr RenderDevice::CreateRenderTarget(int w, int h, std::string_view name) {
    if (!renderer_ || w <= 0 || h <= 0) return nullptr;
    std::shared_ptr<Texture> t(new Texture());
    t->target_ = true;
    t->w_ = w;
    t->h_ = h;
    t->name_ = name;
    // Creates the SDL texture at once, so a renderer that can't make one shows up here as null and
    // not at the first draw.
    if (!t->Native(*this)) return nullptr;
    return t;
}

// Queued geometry is flushed to the old target before the switch. Any clip is dropped, also when a
// caller merely returns to the previous target, so set the clip again after switching.
void RenderDevice::SetTarget(Texture* target) {
    if (!renderer_) return;
    Flush();
    // The frame is stored as null, so target_ holds no pointer to a picture that EnsureTarget may
    // replace after a resize.
    if (target == frame_.get()) target = nullptr;
    Texture* actual = target ? target : frame_.get();
    SDL_SetRenderTarget(renderer_, NativeOf(actual));
    SDL_RenderSetClipRect(renderer_, nullptr);
    target_ = target;
    targetSize_ = actual ? actual->Size() : output_;
}

void RenderDevice::Clear(Color c) {
    if (!renderer_) return;
    Flush();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void RenderDevice::SetClip(Rect r) {
    if (!renderer_) return;
    // Draws queued so far belong to the old clip and must go out before it changes.
    Flush();
    const Rect b = xf_.Bounds(r);
    const float x0 = b.x, y0 = b.y, x1 = b.x + b.w, y1 = b.y + b.h;
    // Rounds outward so partly covered pixels stay visible: bounds from x 10.3 to 20.2 become x 10
    // and width 21 - 10 = 11.
    SDL_Rect rect{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), 0, 0};
    rect.w = std::max(0, static_cast<int>(std::ceil(x1)) - rect.x);
    rect.h = std::max(0, static_cast<int>(std::ceil(y1)) - rect.y);
    SDL_RenderSetClipRect(renderer_, &rect);
}

void RenderDevice::ClearClip() {
    if (!renderer_) return;
    Flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

Affine2D RenderDevice::ScreenSpace() const {
    // Flips y: with a target 100 high, y = 0 maps to pixel row 100, the bottom edge, and y = 100
    // to row 0.
    return {1, 0, 0, -1, 0, static_cast<float>(targetSize_.h)};
}

// ---- immediate drawing ----

void RenderDevice::PushVertex(const Vec2& p, const Color& c, const Vec2& uv) {
    SDL_Vertex v;
    // Positions are transformed when queued, not when flushed, so SetTransform can change between
    // draws without breaking the batch.
    Vec2 t = xf_.Apply(p);
    v.position = {t.x, t.y};
    v.color = {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
    v.tex_coord = {uv.x, uv.y};
    verts_.push_back(v);
}

void RenderDevice::Flush() {
    if (indices_.empty() || !renderer_) {
        // Vertices can be queued without triangles when all of a draw's indices were rejected;
        // they are discarded here.
        verts_.clear();
        indices_.clear();
        return;
    }
    const SDL_BlendMode bm = ToSdl(batchMode_);
    // Set both: some backends take untextured geometry's blending from the draw mode only.
    SDL_SetRenderDrawBlendMode(renderer_, bm);
    if (batchTex_) SDL_SetTextureBlendMode(batchTex_, bm);
    SDL_RenderGeometry(renderer_, batchTex_, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    verts_.clear();
    indices_.clear();
}

void RenderDevice::StretchOpaque(Texture& src) {
    if (!renderer_) return;
    Flush();
    Blit(&src, target_, nullptr, SDL_BLENDMODE_NONE, Color::White());
}

void RenderDevice::Finish() {
    if (!renderer_) return;
    Flush();
    SDL_RenderFlush(renderer_);
}

void RenderDevice::DrawGeometry(const Texture* tex, const Vertex* v, int count, const int* indices,
                                int indexCount, BlendMode mode) {
    if (!renderer_ || count <= 0 || !v) return;
    SDL_Texture* nt = nullptr;
    if (tex) {
        nt = const_cast<Texture*>(tex)->Native(*this);
        if (!nt) return;
    }
    // The first two tests keep one texture and one blend mode per batch. The last compares the
    // total: 8190 queued vertices plus a quad make 8194, over 8192, so the batch is flushed.
    if (nt != batchTex_ || mode != batchMode_ ||
        verts_.size() + static_cast<std::size_t>(count) > kMaxBatchVertices) {
        Flush();
        batchTex_ = nt;
        batchMode_ = mode;
    }
    // The caller's indices count from its own first vertex; with 8 vertices already queued, 0, 1,
    // 2 become 8, 9, 10.
    const int base = static_cast<int>(verts_.size());
    for (int i = 0; i < count; ++i)
        PushVertex(v[i].pos, v[i].color, v[i].uv);
    if (indices) {
        // Works in whole triangles: 7 indices give two triangles and the last one is ignored.
        for (int i = 0; i + 2 < indexCount; i += 3) {
            int a = indices[i], b = indices[i + 1], c = indices[i + 2];
            // One bad index drops its whole triangle, since it would otherwise reach into another
            // draw's vertices or past the batch.
            if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
            indices_.push_back(base + a);
            indices_.push_back(base + b);
            indices_.push_back(base + c);
        }
    } else {
        for (int i = 0; i + 2 < count; i += 3) {
            indices_.push_back(base + i);
            indices_.push_back(base + i + 1);
            indices_.push_back(base + i + 2);
        }
    }
}

void RenderDevice::DrawQuad(const Texture* tex, const Vec2 corners[4], const Vec2 uvs[4], Color c,
                            BlendMode mode) {
    const Color cs[4] = {c, c, c, c};
    DrawQuad(tex, corners, uvs, cs, mode);
}

void RenderDevice::DrawQuad(const Texture* tex, const Vec2 corners[4], const Vec2 uvs[4],
                            const Color colors[4], BlendMode mode) {
    // True means the quad has been dealt with, even if nothing was visible; false sends it on as
    // two triangles.
    if (software_ && CopyQuad(tex, corners, uvs, colors, mode)) return;
    // Triangles (0,1,2) and (0,2,3).
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {corners[i], colors[i], uvs[i]};
    DrawGeometry(tex, v, 4, kIdx, 6, mode);
}

bool RenderDevice::CopyQuad(const Texture* tex, const Vec2 corners[4], const Vec2 uvs[4],
                            const Color colors[4], BlendMode mode) {
    // SDL's software renderer draws textured triangles pixel by pixel, several
    // times slower than its copies; quads that are upright rectangles (turned
    // by quarters at most) in one colour go through a copy instead.
    if (!renderer_) return true;
    const Uint8 r = Channel(colors[0].r), g = Channel(colors[0].g), b = Channel(colors[0].b),
                a = Channel(colors[0].a);
    for (int i = 1; i < 4; ++i)
        if (Channel(colors[i].r) != r || Channel(colors[i].g) != g || Channel(colors[i].b) != b ||
            Channel(colors[i].a) != a)
            return false;
    const Vec2 p0 = xf_.Apply(corners[0]), p1 = xf_.Apply(corners[1]), p2 = xf_.Apply(corners[2]),
               p3 = xf_.Apply(corners[3]);
    const Vec2 eu = p1 - p0, ev = p3 - p0;
    constexpr float kEps = 1e-3f;
    const Vec2 gap = p2 - (p0 + eu + ev);
    if (std::fabs(gap.x) > 0.01f || std::fabs(gap.y) > 0.01f) return false;
    const bool upright = std::fabs(eu.y) < kEps && std::fabs(ev.x) < kEps;
    const bool quarter = std::fabs(eu.x) < kEps && std::fabs(ev.y) < kEps;
    if (!upright && !quarter) return false;
    if (uvs[0].y != uvs[1].y || uvs[3].y != uvs[2].y || uvs[0].x != uvs[3].x || uvs[1].x != uvs[2].x)
        return false;
    if (a == 0) return true;

    // Edges on whole pixels, so that neighbouring tiles meet without seams.
    const float bx0 = std::round(std::min({p0.x, p1.x, p2.x, p3.x}));
    const float bx1 = std::round(std::max({p0.x, p1.x, p2.x, p3.x}));
    const float by0 = std::round(std::min({p0.y, p1.y, p2.y, p3.y}));
    const float by1 = std::round(std::max({p0.y, p1.y, p2.y, p3.y}));
    if (bx1 - bx0 < 1 || by1 - by0 < 1) return true;
    Flush();
    if (!tex) {
        SDL_SetRenderDrawBlendMode(renderer_, ToSdl(mode));
        SDL_SetRenderDrawColor(renderer_, r, g, b, a);
        const SDL_FRect box{bx0, by0, bx1 - bx0, by1 - by0};
        SDL_RenderFillRectF(renderer_, &box);
        return true;
    }
    // Directions of increasing u and v on the target. SDL mirrors u first, then
    // turns clockwise (y down) about the rectangle's centre.
    const Vec2 U = eu * (uvs[1].x >= uvs[0].x ? 1.0f : -1.0f), V = ev * (uvs[3].y >= uvs[0].y ? 1.0f : -1.0f);
    const bool mirrored = Vec2::Cross(U, V) < 0;
    double angle = std::round(std::atan2(-V.x, V.y) * kRad2Deg / 90.0) * 90.0;
    if (angle < 0) angle += 360;
    const bool turned = angle == 90 || angle == 270;
    // The rectangle in the texture's own frame.
    const float dw = turned ? by1 - by0 : bx1 - bx0, dh = turned ? bx1 - bx0 : by1 - by0;
    const float tw = static_cast<float>(tex->Width()), th = static_cast<float>(tex->Height());
    const float u0 = std::min(uvs[0].x, uvs[1].x) * tw, u1 = std::max(uvs[0].x, uvs[1].x) * tw;
    const float v0 = std::min(uvs[0].y, uvs[3].y) * th, v1 = std::max(uvs[0].y, uvs[3].y) * th;
    SDL_Rect src{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)), 0, 0};
    src.w = std::max(1, static_cast<int>(std::lround(u1)) - src.x);
    src.h = std::max(1, static_cast<int>(std::lround(v1)) - src.y);
    if (angle == 0 && !mirrored && src.w == static_cast<int>(dw) && src.h == static_cast<int>(dh)) {
        SDL_Texture* nt = const_cast<Texture*>(tex)->Native(*this);
        if (!nt) return true;
        const SDL_Rect box{static_cast<int>(bx0), static_cast<int>(by0), src.w, src.h};
        CopyNative(*const_cast<Texture*>(tex), nt, &src, box, mode, r, g, b, a);
        return true;
    }
    // Scaled, turned or mirrored: copied from the picture prepared at this size and turn. Its
    // size follows the quad's own extent (not its rounded edges), so that it stays the same
    // wherever the quad lies; edges still fall on whole pixels, neighbours overlap by a pixel
    // at most and never leave a gap.
    const float ex = std::max({p0.x, p1.x, p2.x, p3.x}) - std::min({p0.x, p1.x, p2.x, p3.x});
    const float ey = std::max({p0.y, p1.y, p2.y, p3.y}) - std::min({p0.y, p1.y, p2.y, p3.y});
    const int fw = std::max(1, static_cast<int>(std::ceil(ex - 0.01f)));
    const int fh = std::max(1, static_cast<int>(std::ceil(ey - 0.01f)));
    SDL_Rect part{};
    if (Texture* pre = Prepared(tex, src, fw, fh, static_cast<int>(angle), mirrored, part))
        if (SDL_Texture* pt = pre->Native(*this)) {
            CopyNative(*pre, pt, &part, SDL_Rect{static_cast<int>(bx0), static_cast<int>(by0), fw, fh}, mode,
                       r, g, b, a);
            return true;
        }
    // No room to prepare it: SDL scales and turns it as it copies. (Triangles would not do for
    // quarter turns: SDL's software renderer takes two triangles that make an upright rectangle
    // for a plain copy, and loses the turn.)
    SDL_Texture* nt = const_cast<Texture*>(tex)->Native(*this);
    if (!nt) return true;
    const SDL_FRect dst{(bx0 + bx1 - dw) * 0.5f, (by0 + by1 - dh) * 0.5f, dw, dh};
    SDL_SetTextureBlendMode(nt, ToSdl(mode));
    SDL_SetTextureColorMod(nt, r, g, b);
    SDL_SetTextureAlphaMod(nt, a);
    if (angle == 0 && !mirrored)
        SDL_RenderCopyF(renderer_, nt, &src, &dst);
    else
        SDL_RenderCopyExF(renderer_, nt, &src, &dst, angle, nullptr,
                          mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    return true;
}

void RenderDevice::CopyNative(Texture& tex, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect& dst,
                              BlendMode mode, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                              std::uint8_t a) {
    // A software renderer plans a picture's copies anew (and allocates) whenever it is copied
    // with colour or alpha modulation after a copy without, or the other way round: a text and
    // its shadow, a sprite tinted now and then. A picture seen both ways is modulated always,
    // its full values by the nearest step below (1/255, invisible).
    const bool colour = (r & g & b) != 0xff, alpha = a != 0xff;
    tex.copyModes_ |= static_cast<std::uint8_t>((colour ? 1 : 2) | (alpha ? 4 : 8));
    if ((tex.copyModes_ & 3) == 3 && !colour) b = 0xfe;
    if ((tex.copyModes_ & 12) == 12 && !alpha) a = 0xfe;
    SDL_SetTextureBlendMode(t, ToSdl(mode));
    SDL_SetTextureColorMod(t, r, g, b);
    SDL_SetTextureAlphaMod(t, a);
    SDL_RenderCopy(renderer_, t, src, &dst);
}

RenderDevice::PreparedCopy* RenderDevice::PreparedSlot(const PreparedKey& key, int w, int h, bool& fresh) {
    // A picture drawn at several sizes in one frame (a glow stretched two ways) has one slot:
    // the slot grows to hold every size and re-scales in place, which costs no allocation and
    // less memory than a slot per size.
    PreparedCopy* free = nullptr;
    PreparedCopy* match = nullptr;
    for (PreparedCopy& p : prepared_) {
        if (p.key == key) {
            match = &p;
            break;
        }
        if (!free && !p.key.tex) free = &p;
    }
    if (match && match->w == w && match->h == h) {
        match->lastUsed = frames_;
        fresh = false;
        return match;
    }
    bool outgrown = false;
    int keepW = 0, keepH = 0;
    if (match) {
        match->lastUsed = frames_;
        if (w <= match->picture->Width() && h <= match->picture->Height()) {
            fresh = true;
            match->w = w;
            match->h = h;
            return match;
        }
        // Outgrown: made again, larger (and never smaller than it was, so that sizes drawn in turn
        // end up fitting in one picture).
        keepW = match->picture->Width();
        keepH = match->picture->Height();
        DropPrepared(*match);
        free = match;
        outgrown = true;
    }
    // A picture that outgrew its slot (a zoom, a pulse) gets room to grow a little more, so that
    // it re-scales into the same picture from then on.
    const int cw = outgrown ? std::max(keepW, w + w / 8 + 8) : w,
              ch = outgrown ? std::max(keepH, h + h / 8 + 8) : h;
    const long long bytes = 4LL * cw * ch;
    // Short of room, pictures not drawn in this frame or the last give theirs up, least recently
    // drawn first.
    while (!free || preparedBytes_ + bytes > kPreparedBudget) {
        PreparedCopy* oldest = nullptr;
        for (PreparedCopy& p : prepared_)
            if (p.key.tex && p.lastUsed < frames_ - 1 && (!oldest || p.lastUsed < oldest->lastUsed))
                oldest = &p;
        if (!oldest) return nullptr;
        DropPrepared(*oldest);
        if (!free) free = oldest;
    }
    // The slots keep their texture objects, so that preparing a picture allocates nothing of ours;
    // a spare texture of the picture's size saves making one, which the renderer allocates for.
    Texture* picture = free->picture.get();
    picture->Release();
    if (!TakeSpare(*picture, cw, ch)) {
        picture->w_ = cw;
        picture->h_ = ch;
        if (!picture->Native(*this)) return nullptr;
        ++preparedMade_;
    }
    preparedBytes_ += 4LL * picture->Width() * picture->Height();
    free->key = key;
    free->w = w;
    free->h = h;
    free->lastUsed = frames_;
    fresh = true;
    return free;
}

Texture* RenderDevice::Prepared(const Texture* tex, const SDL_Rect& src, int w, int h, int angle,
                                bool mirrored, SDL_Rect& part) {
    SDL_Texture* nt = const_cast<Texture*>(tex)->Native(*this);
    if (!nt) return nullptr;
    Texture* previous = target_;
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    bool drew = false;
    // A turned or mirrored part is turned once at its own size (SDL turns through temporary
    // pictures); scaling that, or an upright part, replaces the slot's pixels without blending,
    // which SDL does in place.
    const Texture* from = tex;
    SDL_Texture* fromNative = nt;
    SDL_Rect fromRect = src;
    const bool turned = angle == 90 || angle == 270;
    if (angle != 0 || mirrored) {
        const int tw = turned ? src.h : src.w, th = turned ? src.w : src.h;
        bool fresh = false;
        PreparedCopy* t =
            PreparedSlot({tex, src.x, src.y, src.w, src.h, angle, mirrored, false}, tw, th, fresh);
        if (!t) return nullptr;
        if (fresh) {
            SetTarget(t->picture.get());
            Clear(Color::Clear());
            const SDL_FRect dst{(static_cast<float>(tw) - static_cast<float>(src.w)) * 0.5f,
                                (static_cast<float>(th) - static_cast<float>(src.h)) * 0.5f,
                                static_cast<float>(src.w), static_cast<float>(src.h)};
            SDL_SetTextureBlendMode(nt, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(nt, 255, 255, 255);
            SDL_SetTextureAlphaMod(nt, 255);
            SDL_RenderCopyExF(renderer_, nt, &src, &dst, angle, nullptr,
                              mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
            drew = true;
        }
        from = t->picture.get();
        fromNative = t->picture->Native(*this);
        fromRect = {0, 0, tw, th};
    }
    Texture* result = const_cast<Texture*>(from);
    part = fromRect;
    if (fromRect.w != w || fromRect.h != h) {
        bool fresh = false;
        PreparedCopy* sc =
            PreparedSlot({tex, src.x, src.y, src.w, src.h, angle, mirrored, true}, w, h, fresh);
        if (!sc) {
            if (drew) SetTarget(previous);
            if (drew && clipped) SDL_RenderSetClipRect(renderer_, &clip);
            return nullptr;
        }
        if (fresh) {
            SetTarget(sc->picture.get());
            const SDL_Rect dst{0, 0, w, h};
            SDL_SetTextureBlendMode(fromNative, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(fromNative, 255, 255, 255);
            SDL_SetTextureAlphaMod(fromNative, 255);
            SDL_RenderCopy(renderer_, fromNative, &fromRect, &dst);
            drew = true;
        }
        result = sc->picture.get();
        part = {0, 0, w, h};
    }
    if (drew) {
        SetTarget(previous);
        if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
    }
    return result;
}

void RenderDevice::DropPrepared(PreparedCopy& p) {
    if (!p.key.tex) return;
    preparedBytes_ -= 4LL * p.picture->Width() * p.picture->Height();
    p.key = {};
    KeepSpare(*p.picture);
}

void RenderDevice::KeepSpare(Texture& picture) {
    // The texture is kept for the next picture of its size (the same text with other digits, a
    // pop drawn again); the oldest spares go beyond the spare budget. Large pictures (the road's
    // turns) are not kept: the window's memory matters more than their rare remakes.
    if (!picture.native_ || picture.device_ != this || 4LL * picture.w_ * picture.h_ > kSpareMost) {
        picture.Release();
        return;
    }
    SDL_Texture* native = picture.native_;
    ForgetTexture(&picture);
    picture.native_ = nullptr;
    picture.device_ = nullptr;
    picture.dirty_ = true;
    Spare* slot = nullptr;
    for (Spare& s : spares_) {
        if (!s.native) {
            slot = &s;
            break;
        }
        if (!slot || s.kept < slot->kept) slot = &s;
    }
    if (slot->native) DestroySpare(*slot);
    *slot = {native, picture.w_, picture.h_, ++spareClock_};
    spareBytes_ += 4LL * slot->w * slot->h;
    while (spareBytes_ > kSpareBudget) {
        Spare* oldest = nullptr;
        for (Spare& s : spares_)
            if (s.native && (!oldest || s.kept < oldest->kept)) oldest = &s;
        DestroySpare(*oldest);
    }
}

bool RenderDevice::TakeSpare(Texture& picture, int w, int h) {
    // Only a spare of the picture's own size: SDL's scaled copies into a larger target come out
    // a shade different at the edges, and the picture must stay the same.
    Spare* best = nullptr;
    for (Spare& s : spares_)
        if (s.native && s.w == w && s.h == h) {
            best = &s;
            break;
        }
    if (!best) return false;
    picture.native_ = best->native;
    picture.w_ = best->w;
    picture.h_ = best->h;
    picture.device_ = this;
    picture.dirty_ = false;
    picture.filterDirty_ = true;
    AdoptTexture(&picture);
    spareBytes_ -= 4LL * best->w * best->h;
    *best = {};
    // Transparent, as a new texture is, whatever the last picture left in it. (The caller draws
    // the picture next and puts the target back.)
    SetTarget(&picture);
    Clear(Color::Clear());
    return true;
}

void RenderDevice::DestroySpare(Spare& s) {
    if (s.native) SDL_DestroyTexture(s.native);
    spareBytes_ -= 4LL * s.w * s.h;
    s = {};
}

void RenderDevice::ForgetUnusedPrepared() {
    // Pictures not drawn for a few seconds (a zoom that moved on, a look no longer shown) go.
    constexpr long long kKeepFrames = 60;
    for (PreparedCopy& p : prepared_)
        if (p.key.tex && p.lastUsed < frames_ - kKeepFrames) DropPrepared(p);
}

void RenderDevice::ForgetPreparedOf(const Texture* tex) {
    for (PreparedCopy& p : prepared_)
        if (p.key.tex == tex) DropPrepared(p);
}

void RenderDevice::DrawTexture(const Texture* tex, Rect dst, Color c, BlendMode mode, Rect uv) {
    const Vec2 p[4] = {
        {dst.x, dst.y}, {dst.x + dst.w, dst.y}, {dst.x + dst.w, dst.y + dst.h}, {dst.x, dst.y + dst.h}};
    // Bottom corners take the larger v: the space is y-up while uv starts at the texture's top.
    const Vec2 t[4] = {{uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}, {uv.x, uv.y}};
    DrawQuad(tex, p, t, c, mode);
}

void RenderDevice::DrawTexture(const Texture* tex, const Affine2D& placement, Rect local, Color c,
                               BlendMode mode, Rect uv) {
    const Vec2 p[4] = {placement.Apply({local.x, local.y}), placement.Apply({local.x + local.w, local.y}),
                       placement.Apply({local.x + local.w, local.y + local.h}),
                       placement.Apply({local.x, local.y + local.h})};
    const Vec2 t[4] = {{uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}, {uv.x, uv.y}};
    DrawQuad(tex, p, t, c, mode);
}

void RenderDevice::DrawSprite(const Sprite& s, const Affine2D& placement, Vec2 size, DrawMode mode, Color c,
                              BlendMode blend, bool flipX, bool flipY) {
    if (!s.texture) return;
    // Each piece is given by two opposite corners and their uvs; the other two corners mix their x
    // and y. Placement is applied here, and the current transform later in the quad path.
    SpriteMesh::ForEachPiece(s, SpriteMesh::LocalRect(s, size), mode, flipX, flipY,
                             [&](const SpritePiece& q) {
                                 const Vec2 p[4] = {placement.Apply(q.p0), placement.Apply({q.p1.x, q.p0.y}),
                                                    placement.Apply(q.p1), placement.Apply({q.p0.x, q.p1.y})};
                                 const Vec2 t[4] = {q.uv0, {q.uv1.x, q.uv0.y}, q.uv1, {q.uv0.x, q.uv1.y}};
                                 DrawQuad(s.texture.get(), p, t, c, blend);
                             });
}

void RenderDevice::FillRect(Rect r, Color c, BlendMode mode) {
    DrawTexture(nullptr, r, c, mode);
}

void RenderDevice::DrawLine(Vec2 a, Vec2 b, float width, Color c, BlendMode mode) {
    Vec2 d = (b - a).Normalized();
    if (d.SqrLength() == 0) return;
    // Half the width to each side: a line from (0,0) to (10,0) of width 2 gets n = (0,1) and
    // covers y from -1 to 1. The ends are cut square at a and b, and a line of zero length draws
    // nothing.
    Vec2 n{-d.y * width * 0.5f, d.x * width * 0.5f};
    const Vec2 p[4] = {a - n, b - n, b + n, a + n};
    const Vec2 t[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    DrawQuad(nullptr, p, t, c, mode);
}

void RenderDevice::DrawText(TextTexture& block, Vec2 anchor, TextAlign align, Color c, float unitsPerPixel) {
    const TexturePtr& tex = block.Get();
    if (!tex) return;
    IntSize s = block.BlockSize();
    float w = s.w * unitsPerPixel, h = s.h * unitsPerPixel;
    float x = anchor.x - (align.h == HAlign::Left ? 0 : align.h == HAlign::Center ? w * 0.5f : w);
    // With y up, a top-aligned block hangs below its anchor: for a height of 20 and an anchor at
    // 100 it spans 80 to 100, middle-aligned 90 to 110, bottom-aligned 100 to 120.
    float y = anchor.y - (align.v == VAlign::Top ? h : align.v == VAlign::Middle ? h * 0.5f : 0);
    DrawTexture(tex.get(), {x, y, w, h}, c);
}

void RenderDevice::DrawText(std::string_view text, const TextStyle& style, Vec2 anchor, TextAlign align,
                            Color c, float unitsPerPixel) {
    // Shutdown empties the cache, so this check also protects the access to its first entry below.
    if (text.empty() || textCache_.empty()) return;
    CachedText* hit = nullptr;
    CachedText* oldest = &textCache_[0];
    for (auto& e : textCache_) {
        // Unused slots hold -1 and can't match. As the smallest stamp they are also picked first
        // when a new text needs a slot, before any used entry is replaced.
        if (e.lastUsed >= 0 && e.block.Style() == style && e.block.Text() == text) {
            hit = &e;
            break;
        }
        if (e.lastUsed < oldest->lastUsed) oldest = &e;
    }
    if (!hit) {
        hit = oldest;
        hit->block.Set(text, style);
        ++textMisses_;
    }
    hit->lastUsed = frames_;
    DrawText(hit->block, anchor, align, c, unitsPerPixel);
}

// ---- read-back ----

bool RenderDevice::ReadPixels(Image& out, const Texture* target) {
    if (!renderer_) return false;
    Texture* t = target ? const_cast<Texture*>(target) : frame_.get();
    if (!t || !t->IsRenderTarget()) {
        Log::Error("render: pixels can only be read from a render target or the game picture");
        return false;
    }
    Texture* previous = target_;
    // Flushes as well, so draws still in the batch are part of the pixels read.
    SetTarget(t);
    if (out.Width() != t->Width() || out.Height() != t->Height()) out.Resize(t->Width(), t->Height());
    int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.Data(), out.Pitch());
    // The old target is restored before the result is checked, so a failed read doesn't leave
    // drawing redirected.
    SetTarget(previous);
    if (rc != 0) {
        Log::Error(std::string("render: reading pixels failed: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool RenderDevice::SaveScreenshot(std::string_view path) {
    if (!ReadPixels(readback_)) return false;
    // The picture on screen is opaque whatever alpha the draws left behind.
    std::uint32_t* p = readback_.Data();
    // The pixels were read as ARGB8888, so the top byte of each value is its alpha.
    for (int i = 0, n = readback_.Width() * readback_.Height(); i < n; ++i)
        p[i] |= 0xff000000u;
    return readback_.SavePng(path);
}

bool RenderDevice::CopyFrameTo(Texture& target) {
    if (!renderer_ || !frame_ || !target.IsRenderTarget()) return false;
    Texture* previous = target_;
    Blit(frame_.get(), &target, nullptr, SDL_BLENDMODE_NONE, Color::White());
    SetTarget(previous);
    return true;
}

// ---- post effects ----

void RenderDevice::Blit(Texture* src, Texture* dst, const Rect* dstRect, int blend, Color mod) {
    SDL_Texture* s = NativeOf(src);
    if (!s) return;
    SetTarget(dst);
    SDL_SetTextureBlendMode(s, static_cast<SDL_BlendMode>(blend));
    SDL_SetTextureColorMod(s, Channel(mod.r), Channel(mod.g), Channel(mod.b));
    SDL_SetTextureAlphaMod(s, Channel(mod.a));
    if (dstRect) {
        SDL_Rect r{static_cast<int>(dstRect->x), static_cast<int>(dstRect->y), static_cast<int>(dstRect->w),
                   static_cast<int>(dstRect->h)};
        SDL_RenderCopy(renderer_, s, nullptr, &r);
    } else {
        SDL_RenderCopy(renderer_, s, nullptr, nullptr);
    }
}

void RenderDevice::ApplyPostEffects(const PostEffects& fx) {
    if (!renderer_ || !frame_ || noTargets_) return;
    Flush();
    Texture* previous = target_;
    const Affine2D xf = xf_;
    // Bloom runs before motion blur, so the glow is part of the picture that goes into the blur
    // history.
    if (fx.bloomIntensity > 0.001f) Bloom(fx);
    if (fx.motionBlur)
        MotionBlur(fx);
    else
        accumValid_ = false;
    SetTarget(previous);
    xf_ = xf;
}

void RenderDevice::Bloom(const PostEffects& fx) {
    // Without shaders, out of plain copies. A software renderer makes a temporary picture for
    // every copy that scales while it blends (and for every scaled copy that leaves the target),
    // so here scaling copies only replace (into persistent targets of their own), and blending
    // copies never scale. Each picture is also copied from in one way only, which spares the
    // renderer re-planning its copies every frame.
    const int W = frame_->Width(), H = frame_->Height();
    EnsureTarget(half_, W / 2, H / 2, "bloom/2");
    EnsureTarget(quarter_, W / 4, H / 4, "bloom/4");
    EnsureTarget(bright_, W / 4, H / 4, "bloom bright");
    EnsureTarget(down8_, W / 8, H / 8, "bloom bright/8");
    EnsureTarget(blur8_, W / 8, H / 8, "bloom/8");
    EnsureTarget(down16_, W / 16, H / 16, "bloom/8 at /16");
    EnsureTarget(blur16_, W / 16, H / 16, "bloom/16");
    EnsureTarget(up8_, W / 8, H / 8, "bloom/16 at /8");
    EnsureTarget(band_, W,
                 static_cast<int>(std::ceil(static_cast<float>(H) / static_cast<float>(H / 8) *
                                            static_cast<float>(kGlowBandRows + 2))) +
                     2,
                 "bloom glow band");
    if (!half_ || !quarter_ || !bright_ || !down8_ || !blur8_ || !down16_ || !blur16_ || !up8_ || !band_)
        return;
    const Color white = Color::White();
    // Halve twice so every source pixel contributes to the small picture.
    Blit(frame_.get(), half_.get(), nullptr, SDL_BLENDMODE_NONE, white);
    Blit(half_.get(), quarter_.get(), nullptr, SDL_BLENDMODE_NONE, white);
    // Bright pass: the picture raised to a power by multiplying white by it again and again
    // keeps bright colours and sinks the dark background.
    SetTarget(bright_.get());
    Clear(white);
    for (int i = 0; i < std::clamp(fx.bloomPower, 1, 6); ++i)
        Blit(quarter_.get(), bright_.get(), nullptr, SDL_BLENDMODE_MOD, white);

    // 3x3 binomial taps at 1/8 and again at 1/16 of the picture. Strength goes into the final
    // add up to 1 and beyond that into the small taps, so the full-size picture is touched once.
    const float k = math::Clamp01(fx.bloomIntensity) * 2.0f;
    auto blurInto = [&](Texture* src, Texture* dst, float gain) {
        SetTarget(dst);
        Clear(Color::Black());
        static constexpr int kW[3] = {1, 2, 1};
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                float wgt = gain * static_cast<float>(kW[i + 1] * kW[j + 1]) / 16.0f;
                Rect r{static_cast<float>(i), static_cast<float>(j), static_cast<float>(dst->Width()),
                       static_cast<float>(dst->Height())};
                Blit(src, dst, &r, SDL_BLENDMODE_ADD, Color{wgt, wgt, wgt, 1});
            }
    };
    Blit(bright_.get(), down8_.get(), nullptr, SDL_BLENDMODE_NONE, white);
    blurInto(down8_.get(), blur8_.get(), std::max(1.0f, k));
    Blit(blur8_.get(), down16_.get(), nullptr, SDL_BLENDMODE_NONE, white);
    blurInto(down16_.get(), blur16_.get(), 1);
    Blit(blur16_.get(), up8_.get(), nullptr, SDL_BLENDMODE_NONE, white);
    // The sum of both blurs, at 1/8 and then at full size, added to the picture.
    Blit(up8_.get(), blur8_.get(), nullptr, SDL_BLENDMODE_ADD, white);
    const float last = std::min(1.0f, k);
    const int gainByte = Channel(last);
    // The glow is stretched to full size band by band into one small picture and each band
    // added to the frame: the same pixels as one full-size stretch (bands overlap by a row of
    // the glow, so each is stretched with the neighbours it blends), without a second full-size
    // picture. A software renderer adds pixel by pixel and most of the glow is black on a
    // dark background, so there the bands no light reaches are left out (reading the small
    // glow back is a plain copy there).
    const int gw = blur8_->Width(), gh = blur8_->Height();
    const bool skipDark = software_ && ReadPixels(glowCells_, blur8_.get());
    const std::uint32_t* px = skipDark ? glowCells_.Data() : nullptr;
    auto litRow = [&](int y) {
        if (!px || y < 0 || y >= gh) return false;
        for (int x = 0; x < gw; ++x) {
            const std::uint32_t c = px[y * gw + x];
            const int m = std::max({static_cast<int>((c >> 16) & 0xff), static_cast<int>((c >> 8) & 0xff),
                                    static_cast<int>(c & 0xff)});
            if (m * gainByte >= 255) return true;
        }
        return false;
    };
    SDL_Texture* glow = NativeOf(band_.get());
    SDL_Texture* small = NativeOf(blur8_.get());
    if (!glow || !small) return;
    if (!software_) {
        // A GPU (or a GL driver) stretches while it blends at no cost, and every change of target
        // is a flush there: the glow goes onto the picture in one copy.
        Blit(blur8_.get(), frame_.get(), nullptr, SDL_BLENDMODE_ADD, Color{last, last, last, 1});
        return;
    }
    const float scale = static_cast<float>(H) / static_cast<float>(gh);
    for (int r0 = 0; r0 < gh; r0 += kGlowBandRows) {
        const int r1 = std::min(gh, r0 + kGlowBandRows);
        if (px) {
            bool lit = false;
            for (int y = r0 - 1; y <= r1 && !lit; ++y)
                lit = litRow(y);
            if (!lit) continue;
        }
        // The band's rows of the glow and one more on each side, stretched as in one piece.
        const int s0 = std::max(0, r0 - 1), s1 = std::min(gh, r1 + 1);
        const int d0 = static_cast<int>(std::lround(static_cast<float>(s0) * scale));
        const int d1 = static_cast<int>(std::lround(static_cast<float>(s1) * scale));
        const SDL_Rect src{0, s0, gw, s1 - s0};
        const SDL_Rect into{0, 0, W, d1 - d0};
        SetTarget(band_.get());
        SDL_SetTextureBlendMode(small, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(small, 255, 255, 255);
        SDL_SetTextureAlphaMod(small, 255);
        SDL_RenderCopy(renderer_, small, &src, &into);
        // Only the band's own rows go onto the picture.
        const int y0 = static_cast<int>(std::lround(static_cast<float>(r0) * scale));
        const int y1 = r1 == gh ? H : static_cast<int>(std::lround(static_cast<float>(r1) * scale));
        const SDL_Rect from{0, y0 - d0, W, y1 - y0};
        const SDL_Rect onto{0, y0, W, y1 - y0};
        SetTarget(frame_.get());
        SDL_SetTextureBlendMode(glow, SDL_BLENDMODE_ADD);
        SDL_SetTextureColorMod(glow, static_cast<Uint8>(gainByte), static_cast<Uint8>(gainByte),
                               static_cast<Uint8>(gainByte));
        SDL_SetTextureAlphaMod(glow, 255);
        SDL_RenderCopy(renderer_, glow, &from, &onto);
    }
}

void RenderDevice::MotionBlur(const PostEffects& fx) {
    const int W = frame_->Width(), H = frame_->Height();
    EnsureTarget(accum_, W, H, "motion blur");
    if (!accum_) return;
    // The cap leaves every new frame a share of at least 0.05; at 1 the blurred picture would
    // freeze.
    const float keep = math::Clamp(fx.frameBlending, 0.0f, 0.95f);
    // Without valid history the accumulator takes the frame as it is, so the first blurred frame
    // looks unblurred and no undefined or outdated contents are mixed in.
    if (!accumValid_) {
        Blit(frame_.get(), accum_.get(), nullptr, SDL_BLENDMODE_NONE, Color::White());
        accumValid_ = true;
    } else {
        // At keep = 0.6 an opaque frame enters with weight 0.4 and the history keeps 0.6, so a
        // picture's share fades over the frames as 0.4, 0.24, 0.144.
        Blit(frame_.get(), accum_.get(), nullptr, SDL_BLENDMODE_BLEND, Color{1, 1, 1, 1 - keep});
    }
    // The blend goes back into the frame, since that is what gets shown and read back; accum_
    // keeps its copy for the next frame.
    Blit(accum_.get(), frame_.get(), nullptr, SDL_BLENDMODE_NONE, Color::White());
}

} // namespace td
