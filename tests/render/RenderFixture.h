#pragma once
// A headless picture of 90x160 pixels watched by a camera at the origin with
// half-height 5 (so 16 pixels per world unit, y from -5 to 5, x from -2.8125 to
// 2.8125), on a black background. With TD_RENDER_TEST_WINDOW=1 (under a display
// or xvfb-run) the same checks run on the window's accelerated renderer.
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlWindowDevice.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace td::test {

struct RenderFixture : ::testing::Test {
    static constexpr int kW = 90, kH = 160;
    std::unique_ptr<RenderDevice> device = MakeDevice();
    Engine engine;
    RenderSystem render{&engine, device.get()};
    Camera* camera = nullptr;
    Image picture;

    static std::unique_ptr<RenderDevice> MakeDevice() {
        const char* w = std::getenv("TD_RENDER_TEST_WINDOW");
        if (w && *w == '1') {
            WindowOptions o;
            o.width = kW;
            o.height = kH;
            o.hidden = true;
            o.vsync = false;
            return SdlWindowDevice::Create(o);
        }
        return HeadlessDevice::Create(kW, kH);
    }

    void SetUp() override {
        ASSERT_TRUE(device);
        SceneObject* c = engine.CreateObject("Camera");
        c->SetPosition(Vec3{0, 0, -10});
        camera = c->AddComponent<Camera>();
        camera->SetOrthographicSize(5);
        camera->SetBackgroundColor(Color::Black());
    }

    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.Tick(1.0f / 60.0f);
        ASSERT_TRUE(device->ReadPixels(picture));
    }

    // The colour at a world point in the last frame.
    Color At(Vec2 world) const {
        Vec3 s = camera->WorldToScreenPoint(Vec3{world, 0});
        return picture.GetColor(static_cast<int>(s.x), picture.Height() - 1 - static_cast<int>(s.y));
    }

    // A white square sprite of `size` world units, tinted.
    SpriteRenderer* Square(const char* name, Vec2 pos, Color c, const char* layer = "Default", int order = 0,
                           float size = 2) {
        SceneObject* o = engine.CreateObject(name);
        o->SetPosition(pos);
        auto* sr = o->AddComponent<SpriteRenderer>(SpriteFactory::Instance().Get("white"), c);
        sr->SetDrawMode(DrawMode::Sliced);
        sr->SetSize({size, size});
        sr->SetSortingLayer(layer);
        sr->SetSortingOrder(order);
        return sr;
    }
};

// Colours compare within a tolerance: software and accelerated renderers round differently.
inline ::testing::AssertionResult Near(Color a, Color b, float tol = 0.04f) {
    if (std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ") is not (" << b.r
                                         << ", " << b.g << ", " << b.b << ")";
}

} // namespace td::test
