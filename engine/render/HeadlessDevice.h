#pragma once
// The device without a display: SDL's software renderer on a surface in
// memory. Needs no video initialisation, so it works in tests, tools, CI and
// the headless game run; the pictures match the window's within filtering
// differences at edges.
#include "engine/render/RenderDevice.h"
#include <memory>

struct SDL_Surface;

namespace td {

class HeadlessDevice : public RenderDevice {
public:
    // Null (logged) when SDL cannot make the surface or the renderer.
    static std::unique_ptr<HeadlessDevice> Create(int width = 540, int height = 960);
    ~HeadlessDevice() override;

    bool IsHeadless() const override { return true; }
    // Headless output has a fixed size; this changes it (as a window resize would).
    void Resize(int width, int height);

protected:
    // The picture is finished in memory: whatever the renderer still queues is drawn now.
    void Present() override;

private:
    HeadlessDevice() = default;
    SDL_Surface* surface_ = nullptr;
    void* pixels_ = nullptr; // the surface's pixels, ours so that they stay untouched until drawn
};

} // namespace td
