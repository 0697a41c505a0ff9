// The blur backdrop: a half-resolution, blurred still of the game cameras
// replaces the world while popups are open; the cameras come back after.
#include "PopupFixture.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"

using namespace td;
using namespace CorvidGames::Popup;

class BlurBackdropTest : public PopupFixture {
protected:
    std::unique_ptr<HeadlessDevice> device = HeadlessDevice::Create(540, 960);
    RenderSystem render{&engine, device.get()};

    void SetUp() override {
        ASSERT_TRUE(device);
        Screen::SetSize(540, 960);
        ui.AttachTo(render);
        pm->bgType = PopupBackgroundType::WithBlur;
        camera->SetBackgroundColor(Color::Black());
        // White over the right half: its sharp edge at x = 0 shows whether the still is blurred.
        SceneObject* o = engine.CreateObject("White");
        o->SetLocalPosition({2.5f, 0, 0});
        auto* s = o->AddComponent<SpriteRenderer>(SpriteFactory::Instance().Get("white"));
        o->SetLocalScale({5, 20, 1});
        (void)s;
    }
    // The render system goes before the UI system does.
    void TearDown() override { ui.Detach(); }
};

TEST_F(BlurBackdropTest, TheStillIsHalfSizeBlurredAndTheCamerasRestOffWhileItShows) {
    PopupBase* a = NewPopup("A");
    pm->Show(a, 0);
    EXPECT_TRUE(blur->Object().ActiveSelf());
    EXPECT_FALSE(blur->Enabled()) << "hidden until the capture is ready";
    EXPECT_TRUE(camera->IsActiveAndEnabled());
    Seconds(0.05f);
    EXPECT_EQ(blurOnce->CaptureCount(), 0) << "waits a tenth of a second first";
    Seconds(0.2f);
    ASSERT_EQ(blurOnce->CaptureCount(), 1);
    EXPECT_FALSE(camera->IsActiveAndEnabled());
    EXPECT_TRUE(blur->Enabled());
    const TexturePtr& still = blurOnce->Capture();
    ASSERT_TRUE(still);
    EXPECT_EQ(still->Width(), 270);
    EXPECT_EQ(still->Height(), 480);
    const Image& px = still->Pixels();
    EXPECT_LT(px.GetColor(20, 240).r, 0.05f);  // well inside the black half (the left of the screen)
    EXPECT_GT(px.GetColor(250, 240).r, 0.95f); // well inside the white half
    const float edge = px.GetColor(135, 240).r;
    EXPECT_GT(edge, 0.2f);
    EXPECT_LT(edge, 0.8f) << "the edge is soft";
    EXPECT_EQ(px.At(135, 240) >> 24, 0xffu) << "an opaque picture";
    Seconds(0.3f);
    EXPECT_NEAR(blur->GetColor().r, 0.7f, 1e-3f);
    EXPECT_NEAR(blur->GetColor().a, 1, 1e-3f);

    // A second popup neither captures again nor wakes the cameras.
    PopupBase* b = NewPopup("B");
    pm->Show(b, 0);
    Seconds(0.3f);
    EXPECT_EQ(blurOnce->CaptureCount(), 1);
    a->Close(0);
    EXPECT_FALSE(camera->IsActiveAndEnabled());
    b->Close(0);
    EXPECT_FALSE(blur->Object().ActiveSelf());
    EXPECT_TRUE(camera->IsActiveAndEnabled()) << "the world is drawn again";
}
