#pragma once
// The device on a desktop window: resizable, portrait by default, the 9:16
// picture letterboxed inside whatever size the window has. Uses an accelerated
// renderer and falls back to SDL's software one.
#include "engine/render/RenderDevice.h"
#include <memory>
#include <string>

struct SDL_Window;

namespace td {

struct WindowOptions {
    // 0 for both: the largest 9:16 window up to 540x960 that fits the display (FitWindowSize).
    int width = 540;
    int height = 960;
    std::string title = "Tether Drift";
    bool vsync = true;
    bool fullscreen = false;
    bool forceSoftware = false;
    bool hidden = false; // tools that draw through the window's renderer without showing it
};

// The default window for a display whose usable area (without task bars) is usableW x usableH:
// 9:16, at most 540x960, at most 90 % of the usable height (room for a title bar) and width.
IntSize FitWindowSize(int usableW, int usableH);

class SdlWindowDevice : public RenderDevice {
public:
    // Initialises SDL's video subsystem; null (logged) when no window can be made.
    static std::unique_ptr<SdlWindowDevice> Create(const WindowOptions& options = {});
    ~SdlWindowDevice() override;

    bool IsHeadless() const override { return false; }
    // Resizes, display changes, lost targets. Call for every platform event.
    bool HandleEvent(const PlatformEvent& ev) override;
    bool SetFullscreen(bool on) override;
    bool IsFullscreen() const override;
    Rect ViewRectInWindow() const override;
    Vec2 WindowSize() const override;
    SDL_Window* Window() const { return window_; }

protected:
    void Present() override;

private:
    SdlWindowDevice() = default;
    void RefreshOutputSize();
    SDL_Window* window_ = nullptr;
    bool videoInit_ = false;
    bool borderlessFull_ = false;
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0; // before full-screen
};

} // namespace td
