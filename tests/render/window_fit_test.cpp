#include "engine/core/Engine.h"
#include "engine/input/SdlEvents.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlWindowDevice.h"
#include <SDL.h>
#include <gtest/gtest.h>

using namespace td;

namespace {

// Resizes the window and hands the events that follow to the device, as the app's loop does.
void ResizeTo(SdlWindowDevice& d, int w, int h) {
    SDL_SetWindowSize(d.Window(), w, h);
    SDL_PumpEvents();
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
        d.HandleEvent(FromSdlEvent(ev));
}

} // namespace

TEST(WindowFit, ResizingBetweenFramesReFitsTheLetterboxedPicture) {
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    o.forceSoftware = true;
    auto device = SdlWindowDevice::Create(o);
    if (!device) GTEST_SKIP() << "no window can be opened here";
    Engine engine;
    RenderSystem render{&engine, device.get()};
    engine.CreateObject("Camera")->AddComponent<Camera>();
    engine.Tick(1.0f / 60); // the frame's texture stays bound between frames
    struct Case {
        int w, h;
        Rect view;
    };
    // Wide windows get bars left and right, tall ones above and below; the picture stays 9:16.
    for (Case c : {Case{900, 600, {281, 0, 338, 600}}, Case{540, 1200, {0, 120, 540, 960}},
                   Case{540, 960, {0, 0, 540, 960}}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ResizeTo(*device, c.w, c.h);
        engine.Tick(1.0f / 60);
        const Rect v = device->ViewRect();
        EXPECT_EQ(device->OutputSize().w, c.w);
        EXPECT_EQ(device->OutputSize().h, c.h);
        EXPECT_FLOAT_EQ(v.x, c.view.x);
        EXPECT_FLOAT_EQ(v.y, c.view.y);
        EXPECT_FLOAT_EQ(v.w, c.view.w);
        EXPECT_FLOAT_EQ(v.h, c.view.h);
    }
}

TEST(WindowFit, TheDefaultWindowFitsTheDisplayAtNineBySixteen) {
    struct Case {
        int usableW, usableH, w, h;
    };
    // A laptop's 768-line screen leaves room for the title bar; big screens keep 540x960;
    // a narrow display limits the width instead; an unknown display gets the full size.
    for (Case c : {Case{1366, 768, 389, 691}, Case{1920, 1040, 527, 936}, Case{2560, 1400, 540, 960},
                   Case{400, 1400, 360, 640}, Case{0, 0, 540, 960}, Case{200, 300, 180, 320}}) {
        SCOPED_TRACE(testing::Message() << c.usableW << "x" << c.usableH);
        const IntSize s = FitWindowSize(c.usableW, c.usableH);
        EXPECT_EQ(s.w, c.w);
        EXPECT_EQ(s.h, c.h);
    }
}
