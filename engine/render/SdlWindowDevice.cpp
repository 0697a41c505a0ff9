#include "engine/render/SdlWindowDevice.h"
#include "engine/core/Log.h"
#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace td {

IntSize FitWindowSize(int usableW, int usableH) {
    constexpr int kMaxW = 540, kMaxH = 960, kMinW = 180, kMinH = 320;
    if (usableW <= 0 || usableH <= 0) return {kMaxW, kMaxH};
    int h = std::min(kMaxH, static_cast<int>(usableH * 0.9));
    int w = static_cast<int>(std::lround(h * 9.0 / 16.0));
    if (w > usableW * 0.9) {
        w = static_cast<int>(usableW * 0.9);
        h = static_cast<int>(std::lround(w * 16.0 / 9.0));
    }
    return {std::max(w, kMinW), std::max(h, kMinH)};
}

std::unique_ptr<SdlWindowDevice> SdlWindowDevice::Create(const WindowOptions& o) {
    std::unique_ptr<SdlWindowDevice> d(new SdlWindowDevice());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("render: cannot start SDL video: ") + SDL_GetError());
        return nullptr;
    }
    d->videoInit_ = true;
    // A software renderer draws into the window's own surface. Left to itself, SDL would back
    // that surface with an OpenGL texture, which on a machine without a GPU loads a whole
    // software GL stack (a hundred megabytes) only to copy the picture; the plain surface
    // is shown directly. An environment setting still decides.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    IntSize size{o.width, o.height};
    if (size.w <= 0 || size.h <= 0) {
        SDL_Rect usable{};
        size = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? FitWindowSize(usable.w, usable.h)
                                                           : FitWindowSize(0, 0);
    }
    d->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                                  size.h, flags);
    if (!d->window_) {
        Log::Error(std::string("render: cannot create the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(d->window_, 180, 320);
    SDL_Renderer* r = nullptr;
    if (!o.forceSoftware) {
        Uint32 rf = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        if (o.vsync) rf |= SDL_RENDERER_PRESENTVSYNC;
        r = SDL_CreateRenderer(d->window_, -1, rf);
        if (!r)
            Log::Warning(std::string("render: no accelerated renderer (") + SDL_GetError() +
                         "), using software");
    }
    if (!r) r = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!d->Init(r)) {
        Log::Error(std::string("render: cannot create a renderer: ") + SDL_GetError());
        return nullptr;
    }
    d->RefreshOutputSize();
    Log::Info(std::string("render: window renderer \"") + d->BackendName() + "\"");
    return d;
}

SdlWindowDevice::~SdlWindowDevice() {
    // Goes first, while the window that the renderer was created on still exists.
    Shutdown();
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindowDevice::RefreshOutputSize() {
    // With the frame's texture bound the renderer answers the texture's size, not the
    // window's: measure with the window as the target, then put the target back.
    SDL_Renderer* r = NativeRenderer();
    SDL_Texture* bound = r ? SDL_GetRenderTarget(r) : nullptr;
    if (bound) SDL_SetRenderTarget(r, nullptr);
    int w = 0, h = 0;
    // Asks for pixels first; the window size, in window coordinates, stands in when there is no
    // renderer or the query fails.
    if (!r || SDL_GetRendererOutputSize(r, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
    if (bound) SDL_SetRenderTarget(r, bound);
    SetOutputSize({w, h});
}

bool SdlWindowDevice::HandleEvent(const PlatformEvent& ev) {
    // The id check leaves events of other windows unhandled.
    if (ev.type == PlatformEventType::Window && ev.windowId == SDL_GetWindowID(window_)) {
        switch (ev.window) {
        case WindowChange::SizeChanged:
        case WindowChange::Resized:
        case WindowChange::DisplayChanged:
        case WindowChange::Maximized:
        case WindowChange::Restored:
            RefreshOutputSize();
            return true;
        default:
            return false;
        }
    }
    if (ev.type == PlatformEventType::RenderTargetsReset || ev.type == PlatformEventType::RenderDeviceReset) {
        // The base class deals with the reset before the output is measured again.
        RenderDevice::HandleEvent(ev);
        RefreshOutputSize();
        return true;
    }
    return false;
}

bool SdlWindowDevice::SetFullscreen(bool on) {
    if (!window_) return false;
    if (on == IsFullscreen()) return true;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
        // Made full-screen at creation: the desktop mode's own switch.
        if (SDL_SetWindowFullscreen(window_, 0) != 0) {
            Log::Warning(std::string("render: full-screen switch failed: ") + SDL_GetError());
            return false;
        }
        RefreshOutputSize();
        return true;
    }
    // A borderless window over the whole display: unlike the desktop full-screen mode it
    // also lands in place where no window manager moves it.
    if (on) {
        SDL_Rect b{};
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &b) != 0) {
            Log::Warning(std::string("render: full-screen switch failed: ") + SDL_GetError());
            return false;
        }
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, b.x, b.y);
        SDL_SetWindowSize(window_, b.w, b.h);
        SDL_RaiseWindow(window_);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    }
    borderlessFull_ = on;
    RefreshOutputSize();
    return true;
}

bool SdlWindowDevice::IsFullscreen() const {
    return window_ && (borderlessFull_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
}

Vec2 SdlWindowDevice::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Rect SdlWindowDevice::ViewRectInWindow() const {
    // Output pixels and window coordinates differ on high-density displays.
    Vec2 win = WindowSize();
    IntSize out = OutputSize();
    // A 540-wide window with 1080 output pixels gives 0.5, so a view starting at pixel 100 starts
    // at window x 50. An empty output uses 1 to avoid dividing by zero.
    float sx = out.w > 0 ? win.x / out.w : 1, sy = out.h > 0 ? win.y / out.h : 1;
    Rect v = ViewRect();
    return {v.x * sx, v.y * sy, v.w * sx, v.h * sy};
}

void SdlWindowDevice::Present() {
    SDL_Renderer* r = NativeRenderer();
    // Without render targets the frame was drawn straight into the window.
    if (!FrameTexture()) {
        SDL_RenderPresent(r);
        return;
    }
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    const Color bar = BarColor();
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    SDL_SetRenderDrawColor(r, byte(bar.r), byte(bar.g), byte(bar.b), 255);
    SDL_RenderClear(r);
    if (SDL_Texture* t = NativeOf(FrameTexture())) {
        Rect v = ViewRect();
        SDL_Rect dst{static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.w),
                     static_cast<int>(v.h)};
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(t, 255, 255, 255); // the post effects leave their own
        SDL_SetTextureAlphaMod(t, 255);
        SDL_RenderCopy(r, t, nullptr, &dst);
    }
    SDL_RenderPresent(r);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

} // namespace td
