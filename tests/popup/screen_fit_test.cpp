// Screen fitting on phones and tablets, and the background colour with the fever darkening.
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "ui/BackgroundHandler.h"
#include "ui/RatioFitter.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace td;

TEST(RatioFitter, KeepsTheViewOnEveryScreenShape) {
    struct Case {
        const char* name;
        int w, h;
        float size;
        Rect viewport;
    };
    // Share of the screen height that a 9:16 picture fills at full width: 0.4615 / 0.5625 = 0.8205
    // on a 1080x2340 screen.
    const float band = (1080.0f / 2340.0f) / 0.5625f;
    // On the tall phone Scale enlarges the view to 5.12 / 0.8205 = 6.24, while Rect keeps the size
    // and leaves a bar of (1 - 0.8205) / 2 = 0.0897 above and below. The tablet, at 0.75, is wider
    // than 9:16 and gets the same size and full viewport as the 9:16 phone.
    const Case cases[] = {
        {"9:16", 1080, 1920, 5.12f, {0, 0, 1, 1}},
        {"9:19.5", 1080, 2340, 6.24f, {0, (1 - band) / 2, 1, band}},
        {"3:4 tablet", 1536, 2048, 5.12f, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        for (auto method : {RatioFitter::AdjustMethod::Scale, RatioFitter::AdjustMethod::Rect}) {
            Engine engine;
            SceneObject* o = engine.CreateObject("Camera");
            auto* cam = o->AddComponent<Camera>();
            // Differs from each expected size, so Scale must have overwritten it and Rect must
            // have left it alone.
            cam->SetOrthographicSize(7);
            auto* fit = o->AddComponent<RatioFitter>();
            fit->Method = method;
            engine.Tick(1.0f / 60); // adjusts before its first frame
            if (method == RatioFitter::AdjustMethod::Scale) {
                EXPECT_NEAR(cam->OrthographicSize(), c.size, 1e-3f) << c.name;
                EXPECT_EQ(cam->Viewport(), (Rect{0, 0, 1, 1})) << c.name;
            } else {
                EXPECT_FLOAT_EQ(cam->OrthographicSize(), 7) << c.name;
                const Rect v = cam->Viewport();
                EXPECT_NEAR(v.x, c.viewport.x, 1e-5f) << c.name;
                EXPECT_NEAR(v.y, c.viewport.y, 1e-5f) << c.name;
                EXPECT_NEAR(v.w, c.viewport.w, 1e-5f) << c.name;
                EXPECT_NEAR(v.h, c.viewport.h, 1e-5f) << c.name;
            }
        }
    }
    EXPECT_NEAR((1080.0f / 2340.0f), 0.4615f, 1e-4f);
    EXPECT_NEAR(band, 0.8205f, 1e-4f);
    // The screen size is global, so it is put back for the tests that follow.
    Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

class BackgroundTest : public ::testing::Test {
protected:
    Engine engine;
    Camera* cam = nullptr;
    BackgroundHandler* bg = nullptr;
    float dial = 0;

    // The dial source is set statically and captures this fixture, so TearDown has to clear it
    // before the fixture goes away. The lambda reads dial when called, so a test only has to
    // assign to it.
    void SetUp() override {
        SceneObject* o = engine.CreateObject("Main Camera");
        o->SetTag("MainCamera");
        cam = o->AddComponent<Camera>();
        bg = engine.CreateObject("Background")->AddComponent<BackgroundHandler>();
        BackgroundHandler::SetFeverDialSource([this] { return dial; });
    }
    void TearDown() override { BackgroundHandler::SetFeverDialSource(nullptr); }
    static bool Same(Color a, Color b) {
        return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f &&
               std::fabs(a.a - b.a) < 1e-4f;
    }
    // The HSV value, which is the largest of the three channels.
    static float Value(Color c) {
        float h, s, v;
        RGBToHSV(c, h, s, v);
        return v;
    }
};

// The level colour's largest channel is 0xD5, and 213 / 255 = 0.835. Dial 1 brings that to 0.3 and
// dial 0.5 halfway, to (0.835 + 0.3) / 2 = 0.568.
TEST_F(BackgroundTest, TheFeverDialDarkensTowardsAThirdOfFullBrightness) {
    const Color level = Color::Hex(0x3A7BD5);
    bg->ChangeBackgroundColor(level, false);
    EXPECT_TRUE(Same(cam->BackgroundColor(), level)) << "dial 0: unchanged";
    dial = 1;
    bg->ChangeBackgroundColor(level, false);
    EXPECT_NEAR(Value(cam->BackgroundColor()), 0.3f, 1e-4f);
    float h0, s0, v0, h1, s1, v1;
    RGBToHSV(level, h0, s0, v0);
    RGBToHSV(cam->BackgroundColor(), h1, s1, v1);
    EXPECT_NEAR(h1, h0, 1e-4f) << "only the brightness changes";
    EXPECT_NEAR(s1, s0, 1e-4f);
    dial = 0.5f;
    // Starts from the undarkened level colour, not the camera's current one, so the earlier
    // darkening at dial 1 does not add to this result.
    bg->OnColorUpdate(level);
    EXPECT_NEAR(Value(cam->BackgroundColor()), (v0 + 0.3f) / 2, 1e-4f);
    // The dial moving with no colour update leaves the colour as it was.
    const Color kept = cam->BackgroundColor();
    dial = 1;
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(Same(cam->BackgroundColor(), kept));
}

TEST_F(BackgroundTest, TheFadeRunsOneSecondInAStraightLine) {
    cam->SetBackgroundColor(Color::Black());
    bg->ChangeBackgroundColor(Color{1, 0, 0, 1}, true);
    // Half a second, so red is about 0.5; the tolerance of 0.02 is just over one frame's step of
    // 1/60. The 40 frames after that make 70, past the one-second end.
    for (int i = 0; i < 30; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_NEAR(cam->BackgroundColor().r, 0.5f, 0.02f);
    for (int i = 0; i < 40; ++i)
        engine.Tick(1.0f / 60);
    EXPECT_NEAR(cam->BackgroundColor().r, 1, 1e-4f);
    EXPECT_FALSE(Tween::IsTweening(&bg->Object()));
}
