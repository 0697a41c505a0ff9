// Drawing through the headless device: panels, texts, group alpha and masks reach the picture.
#include "UiFixture.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiGroup.h"

using namespace td;

class UiRenderTest : public UiFixture {
protected:
    std::unique_ptr<HeadlessDevice> device = HeadlessDevice::Create(540, 960);
    RenderSystem render{&engine, device.get()};
    Image shot;

    void SetUp() override {
        ASSERT_TRUE(device);
        Screen::SetSize(540, 960);
        ui.AttachTo(render);
    }
    // The render system goes before the UI system does.
    void TearDown() override {
        UiFixture::TearDown();
        ui.Detach();
    }
    // Draws a frame and reads it back; pixel (x, y) is in screen pixels from the bottom-left.
    void Snap() {
        Frame();
        ASSERT_TRUE(device->ReadPixels(shot));
    }
    Color At(Vec2 canvasPoint) const {
        const Vec2 s = Screen(canvasPoint);
        return shot.GetColor(static_cast<int>(s.x), 959 - static_cast<int>(s.y));
    }
    static bool Near(Color a, Color b, float tol = 0.03f) {
        return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
    }
};

TEST_F(UiRenderTest, PanelsTextsAlphaAndMasksReachThePicture) {
    const Color panel = Color::Hex(0x6C5CE7);
    UiImage* card = UiBuild::NewImage(root, "Card", panel, {800, 600}, 60);
    UiText* label =
        UiBuild::NewText(&card->Object(), "Label", "HELLO", 120, FontFace::Title, Color::White(), {700, 200});
    UiRect* faded = UiBuild::NewRect(root, "Faded", {200, 200});
    faded->SetAnchoredPosition({0, -600});
    faded->Object().AddComponent<UiGroup>()->SetAlpha(0.5f);
    UiBuild::NewImage(&faded->Object(), "White", Color::White(), {200, 200});
    UiImage* clip = UiBuild::NewImage(root, "Clip", Color::Hex(0x000000, 0), {200, 200});
    clip->GetRect()->SetAnchoredPosition({0, 600});
    clip->Object().AddComponent<UiMask>();
    UiImage* wide = UiBuild::NewImage(&clip->Object(), "Wide", Color::Hex(0xFF0000), {800, 100});
    (void)wide;
    Snap();

    EXPECT_TRUE(Near(At({-300, -200}), panel)) << "panel colour inside the card";
    EXPECT_FALSE(Near(At({-399, 299}), panel)) << "the rounded corner is cut away";
    // The label drew white glyphs over the panel.
    int white = 0;
    for (int x = -300; x <= 300; x += 4)
        white += Near(At({static_cast<float>(x), 0}), Color::White(), 0.1f);
    EXPECT_GT(white, 10);
    EXPECT_GT(label->RasterCount(), 0);
    // Half-transparent white over the camera-less clear colour is halfway.
    const Color half = At({0, -600});
    const Color bg = At({400, -600});
    EXPECT_NEAR(half.r, (1 + bg.r) / 2, 0.04f);
    // The mask keeps the red bar inside its 200 wide window.
    EXPECT_TRUE(Near(At({0, 600}), Color::Hex(0xFF0000)));
    EXPECT_FALSE(Near(At({300, 600}), Color::Hex(0xFF0000)));

    // Colour changes draw again without rasterising the text again.
    const int rasters = label->RasterCount();
    label->SetColor(Color::Black());
    Snap();
    EXPECT_EQ(label->RasterCount(), rasters);
}

TEST_F(UiRenderTest, LongTextShrinksOrEndsInAnEllipsisInsideItsBox) {
    const std::string longText =
        "A very long mission description that would never fit in one short line of a small row";
    UiText* cut = UiBuild::NewText(root, "Cut", longText, 40, FontFace::Body, Color::White(), {400, 60});
    cut->SetWrap(false);
    cut->SetOverflow(TextOverflow::Ellipsis);
    UiText* shrunk =
        UiBuild::NewText(root, "Shrunk", "FANTASTIC", 120, FontFace::Title, Color::White(), {300, 120});
    shrunk->GetRect()->SetAnchoredPosition({0, 300});
    shrunk->SetWrap(false);
    shrunk->SetOverflow(TextOverflow::Shrink);
    shrunk->SetMinFontSize(20);
    UiText* marked = UiBuild::NewText(root, "Marked", "x<size=50%>2", 80, FontFace::Title);
    marked->GetRect()->SetAnchoredPosition({0, -300});
    Snap();

    EXPECT_TRUE(cut->IsTruncated());
    const std::string& shown = cut->ShownText();
    EXPECT_LT(shown.size(), longText.size());
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    EXPECT_LE(cut->BlockSize().x, 400 + 8);
    EXPECT_LT(shrunk->ShownFontSize(), 120);
    EXPECT_GE(shrunk->ShownFontSize(), 20);
    EXPECT_LE(shrunk->BlockSize().x, 300 + 8);
    EXPECT_FALSE(shrunk->IsTruncated());
    // Mark-up shrinks part of the text: narrower than the same characters at full size.
    UiText* plain = UiBuild::NewText(root, "Plain", "x2", 80, FontFace::Title);
    Snap();
    EXPECT_LT(marked->BlockSize().x, plain->BlockSize().x);
}

TEST_F(UiRenderTest, TheControllerFocusIsAGoldFrameRoundTheFocusedButton) {
    UiButton* button = UiBuild::NewButton(root, "Play", "", {400, 160}, Color::Hex(0x22C55E));
    const Color gold = Color::Hex(0xFFD43B);
    // Just outside the button's left edge, where the frame runs (in canvas units: 2 per pixel).
    const Vec2 edge{-200 - 14, 0};
    Snap();
    EXPECT_FALSE(Near(At(edge), gold, 0.08f)) << "no frame while the player uses touches";
    ui.MovePadFocus({0, 1});
    ASSERT_EQ(ui.PadFocus(), button);
    Snap();
    EXPECT_TRUE(Near(At(edge), gold, 0.08f));
    EXPECT_FALSE(Near(At({0, 0}), gold, 0.08f)) << "the button itself is not covered";
}
