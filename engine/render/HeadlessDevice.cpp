#include "engine/render/HeadlessDevice.h"
#include "engine/core/Log.h"
#include <SDL.h>
#include <cstdlib>
#include <string>

namespace td {

std::unique_ptr<HeadlessDevice> HeadlessDevice::Create(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("render: a headless device needs a positive size");
        return nullptr;
    }
    std::unique_ptr<HeadlessDevice> d(new HeadlessDevice());
    // SDL clears the pixels of a surface it allocates, which makes every page resident at once;
    // zeroed memory from calloc costs nothing until a frame is drawn (headless runs mostly draw none).
    const int pitch = width * 4;
    d->pixels_ = std::calloc(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height), 1);
    if (d->pixels_)
        d->surface_ = SDL_CreateRGBSurfaceWithFormatFrom(d->pixels_, width, height, 32, pitch,
                                                         SDL_PIXELFORMAT_ARGB8888);
    if (!d->surface_) {
        Log::Error(std::string("render: cannot create the headless surface: ") + SDL_GetError());
        return nullptr;
    }
    if (!d->Init(SDL_CreateSoftwareRenderer(d->surface_))) {
        Log::Error(std::string("render: cannot create the software renderer: ") + SDL_GetError());
        return nullptr;
    }
    d->SetOutputSize({width, height});
    return d;
}

HeadlessDevice::~HeadlessDevice() {
    Shutdown();
    if (surface_) SDL_FreeSurface(surface_);
    std::free(pixels_);
}

void HeadlessDevice::Present() {
    if (SDL_Renderer* r = NativeRenderer()) SDL_RenderFlush(r);
}

void HeadlessDevice::Resize(int width, int height) {
    // The software renderer draws into its surface; the picture is a render
    // target of the view's size, so only the output size changes here.
    if (width > 0 && height > 0) SetOutputSize({width, height});
}

} // namespace td
