#include "engine/render/HeadlessDevice.h"
#include "engine/core/Log.h"
#include <SDL.h>
#include <string>

namespace td {

std::unique_ptr<HeadlessDevice> HeadlessDevice::Create(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("render: a headless device needs a positive size");
        return nullptr;
    }
    std::unique_ptr<HeadlessDevice> d(new HeadlessDevice());
    d->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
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
}

void HeadlessDevice::Resize(int width, int height) {
    // The software renderer draws into its surface; the picture is a render
    // target of the view's size, so only the output size changes here.
    if (width > 0 && height > 0) SetOutputSize({width, height});
}

} // namespace td
