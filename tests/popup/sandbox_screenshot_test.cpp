// The UI sandbox drawn headless: the popup is in, its panel and header colours
// and its text are on the picture, and the world behind is a still.
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"
#include "scenes/UiSandboxScene.h"
#include "ui/PopupManager.h"
#include <gtest/gtest.h>

using namespace td;

TEST(UiSandbox, ScreenshotShowsThePopupWithItsTexts) {
    auto device = HeadlessDevice::Create(540, 960);
    ASSERT_TRUE(device);
    Screen::SetSize(540, 960);
    Engine engine;
    InputSystem input;
    engine.AddSystem(&input);
    UiSystem ui(engine);
    ui.SetInput(&input);
    ui.SetTextInputHook([](bool) {});
    RenderSystem render(&engine, device.get());
    ui.AttachTo(render);
    RegisterUiSandboxScene(engine);
    ASSERT_TRUE(engine.LoadSceneAdditive("UiSandbox"));
    for (int i = 0; i < 45; ++i)
        engine.Tick(1.0f / 60);

    auto* pm = CorvidGames::Popup::PopupManager::Instance();
    ASSERT_NE(pm, nullptr);
    ASSERT_EQ(pm->activePopups.size(), 1u);
    EXPECT_FLOAT_EQ(pm->activePopups[0]->Object().LocalScale().x, 1);
    Camera* cam = engine.FindObjectOfType<Camera>(true);
    ASSERT_NE(cam, nullptr);
    EXPECT_FALSE(cam->IsActiveAndEnabled()) << "the world behind the popup is a still";

    Image shot;
    ASSERT_TRUE(device->ReadPixels(shot));
    auto near = [](Color a, Color b, float tol) {
        return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
    };
    // Count pixels of a colour in a box of the picture (top-left origin).
    auto count = [&](int x0, int y0, int x1, int y1, Color c, float tol) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += near(shot.GetColor(x, y), c, tol);
        return n;
    };
    const Color panel = Color::Hex(0xF4F5FA), white = Color::White();
    // The body of the panel, between the sections.
    EXPECT_GT(count(40, 290, 500, 300, panel, 0.02f), 3000);
    // The header is violet with white title letters on it.
    const int violet = count(40, 95, 500, 195, Color::Hex(0x6C5CE7), 0.12f);
    const int letters = count(60, 105, 330, 150, white, 0.08f);
    EXPECT_GT(violet, 20000);
    EXPECT_GT(letters, 800) << "the title was drawn";
    // The list rows: white cards with dark text.
    EXPECT_GT(count(70, 445, 470, 505, white, 0.02f), 8000);
    EXPECT_GT(count(130, 450, 330, 475, Color::Hex(0x2B2D42), 0.2f), 150) << "the first row's text";
    // The top bar's coin pill stays above the backdrop.
    EXPECT_GT(count(70, 25, 130, 60, white, 0.1f), 200);
    EXPECT_TRUE(device->SaveScreenshot(::testing::TempDir() + "ui_sandbox.png"));
    ui.Detach(); // the render system goes first
}
