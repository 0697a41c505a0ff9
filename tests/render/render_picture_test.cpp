/*
 * Checks drawing by building small scenes, rendering them and comparing pixels with the colours
 * expected. The fixture tests add objects to an engine, call Frame to draw, and then read world
 * points through At or raw pixels from picture, so a change to the scene shows only after another
 * Frame. Image rows run from the top down, whereas overlay coordinates start at the bottom left.
 * The last test takes only the size constants from the fixture: DrawSweep builds the same scene
 * twice on devices of its own, and the two pictures must match bit for bit.
 */
#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Fonts.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Screen.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/TrailRenderer.h"
#include <SDL_image.h>
#include <cmath>
#include <cstdio>
#include <string>

using namespace td;
using namespace td::test;

namespace {

using PictureTest = RenderFixture;

// Each uses a channel the other leaves at zero, so a sample tells which square is on top, and a
// blend of the two shows up in both channels.
const Color kRed{1, 0, 0}, kBlue{0, 0, 1};

TEST_F(PictureTest, SortingLayerThenOrderThenDepthDecideWhatIsOnTop) {
    struct Case {
        const char* redLayer;
        int redOrder;
        float redZ;
        const char* blueLayer;
        int blueOrder;
        float blueZ;
        Color top;
    };
    // In the first two cases the order values argue against the layers, so a sort that looked at
    // order first would fail. Order is compared only once the layers tie, and z only once both
    // tie.
    const Case cases[] = {
        {"Car", 0, 0, "Road", 5, 0, kRed},         // a later layer wins over any order
        {"Road", 0, 0, "OverRoad", -9, 0, kBlue},  // OverRoad is above Car and Road
        {"Default", 3, 0, "Default", 2, 0, kRed},  // same layer: higher order on top
        {"Default", 0, 1, "Default", 0, 0, kBlue}, // same order: larger z is further back
        {"Effects", 0, 0, "OverCar", 0, 0, kRed},
    };
    for (const Case& k : cases) {
        // Red is created first, so creation order alone would put blue on top.
        SpriteRenderer* red = Square("red", {0, 0}, kRed, k.redLayer, k.redOrder);
        SpriteRenderer* blue = Square("blue", {0.5f, 0}, kBlue, k.blueLayer, k.blueOrder);
        // The position given to Square has no depth, so z is set afterwards, before Frame draws.
        red->Object().SetPosition(Vec3{0, 0, k.redZ});
        blue->Object().SetPosition(Vec3{0.5f, 0, k.blueZ});
        Frame();
        // The sample at x 0.25 lies in the overlap of both squares, while the one at -0.75 is left
        // of where blue begins.
        EXPECT_TRUE(Near(At({0.25f, 0}), k.top))
            << k.redLayer << "/" << k.redOrder << " vs " << k.blueLayer << "/" << k.blueOrder;
        EXPECT_TRUE(Near(At({-0.75f, 0}), kRed)) << "red shows where blue does not cover it";
        // Both squares go before the next case, otherwise they would still be drawn at the same
        // places and could cover the new pair.
        engine.DestroyImmediate(&red->Object());
        engine.DestroyImmediate(&blue->Object());
    }
}

// With alpha 0.5 the result is half the sprite plus half of what is below: red over black gives
// (0.5, 0, 0), red over blue gives (0.5, 0, 0.5). The samples at x -0.6, 0.8 and 2.2 hit red
// alone, the overlap and blue alone.
TEST_F(PictureTest, TintAndAlphaBlendOverWhatIsBelow) {
    Square("blue", {1.5f, 0}, kBlue, "Default", 0, 2);
    // Order 1 draws this after the blue square on the same layer. The other way round, opaque blue
    // would hide the red at x 0.8.
    Square("half red", {0, 0}, Color{1, 0, 0, 0.5f}, "Default", 1, 2);
    Square("tinted", {0, 3}, Color::Hex(0x336699), "Default", 0, 1);
    Frame();
    EXPECT_TRUE(Near(At({-0.6f, 0}), {0.5f, 0, 0})) << "half red over the black background";
    EXPECT_TRUE(Near(At({0.8f, 0}), {0.5f, 0, 0.5f})) << "half red over blue";
    EXPECT_TRUE(Near(At({2.2f, 0}), kBlue));
    EXPECT_TRUE(Near(At({0, 3}), Color::Hex(0x336699))) << "white sprite takes the tint exactly";
    EXPECT_TRUE(Near(At({0, -3}), Color::Black())) << "background colour of the camera";
}

TEST_F(PictureTest, TurnsAndNegativeScaleOrientTheSprite) {
    // Left half red, right half blue: where red ends up shows the orientation.
    Image img(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            img.SetColor(x, y, x < 8 ? kRed : kBlue);
    auto tex = Texture::FromImage(std::move(img), "halves");
    // Without linear filtering the two halves do not mix at the seam, so each side keeps its exact
    // colour.
    tex->SetLinearFilter(false);
    SpritePtr sprite = Sprite::Make(tex, 8); // 2 x 2 units
    struct Case {
        float rotation;
        float scaleX;
        Vec2 redSide; // unit direction from the centre towards red
    };
    // The scale applies before the turn. Red starts at (-1, 0); a turn of 90 degrees
    // counter-clockwise takes it to (0, -1), and with scale -1 it is first mirrored to (1, 0),
    // then turned to (0, 1). At 30 degrees it lies at (-cos 30, -sin 30), about (-0.87, -0.5).
    const Case cases[] = {
        {0, 1, {-1, 0}}, {90, 1, {0, -1}}, {180, 1, {1, 0}},         {270, 1, {0, 1}},
        {0, -1, {1, 0}}, {90, -1, {0, 1}}, {30, 1, {-0.87f, -0.5f}},
    };
    for (const Case& k : cases) {
        SceneObject* o = engine.CreateObject("halves");
        o->SetRotation(k.rotation);
        o->SetLocalScale({k.scaleX, 1, 1});
        o->AddComponent<SpriteRenderer>(sprite);
        // The first frame draws the scaled sprite as it comes; from the second on, a software
        // renderer copies a picture prepared at that size and turn. Both must agree.
        for (int frame = 1; frame <= 3; ++frame) {
            Frame();
            // Each half is one unit wide, so half a unit from the centre is the middle of a half,
            // well away from the seam and the outer edge.
            EXPECT_TRUE(Near(At(k.redSide * 0.5f), kRed))
                << "rotation " << k.rotation << " scale " << k.scaleX << " frame " << frame;
            EXPECT_TRUE(Near(At(k.redSide * -0.5f), kBlue))
                << "rotation " << k.rotation << " scale " << k.scaleX << " frame " << frame;
        }
        // The next case puts its sprite at the same spot, so this one must be gone first.
        engine.DestroyImmediate(o);
    }
}

// Bright pixels in the rows y0..y1 given as shares of the picture's height.
int BrightPixels(const Image& img, float y0, float y1) {
    int n = 0;
    for (int y = static_cast<int>(y0 * img.Height()); y < static_cast<int>(y1 * img.Height()); ++y)
        for (int x = 0; x < img.Width(); ++x)
            n += img.GetColor(x, y).r > 0.6f;
    return n;
}

TEST_F(PictureTest, APaintedPictureIsPaintedWhenFirstDrawnAndKeptOnlyOnTheDevice) {
    // The paint function counts its calls here, which shows when the texture is really painted and
    // not merely asked for.
    int paints = 0;
    SpriteLayout layout;
    layout.w = 16;
    layout.h = 8;
    layout.pixelsPerUnit = 8;
    SpritePtr sprite = SpriteFactory::Instance().AddPainted(
        "test/painted",
        [&paints] {
            ++paints;
            return Image(16, 8, Image::ToArgb(Color{0, 0, 1}));
        },
        layout);
    // The size comes from the layout, so it is known before any painting; the count is still 0
    // after these reads.
    EXPECT_EQ(sprite->rect.w, 16);
    EXPECT_EQ(sprite->rect.h, 8);
    SceneObject* o = engine.CreateObject("painted");
    auto* sr = o->AddComponent<SpriteRenderer>(sprite);
    // Disabled before the first Frame, so that frame has no reason to paint the texture.
    sr->SetEnabled(false);
    Frame();
    EXPECT_EQ(paints, 0) << "nothing showed it yet";
    sr->SetEnabled(true);
    // Three frames must share one painting; a count of 3 would mean the picture is painted again
    // for each frame.
    Frame(3);
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(Near(At({0, 0}), Color{0, 0, 1}));
    EXPECT_TRUE(sprite->texture->IsPainted());
    // The main-memory copy went with the upload; reading it paints it again.
    EXPECT_EQ(sprite->texture->Pixels().Width(), 16);
    EXPECT_EQ(paints, 2);
}

TEST_F(PictureTest, TextIsDrawnAndOnlyRasterisedWhenItChanges) {
    SceneObject* o = engine.CreateObject("text");
    auto* text = o->AddComponent<TextRenderer>("MMM", 1.5f);
    Frame();
    const int area = picture.Width() * picture.Height();
    // Kept as the measure for the half-size text further down, so it has to be taken before the
    // colour and the text change.
    int lit = BrightPixels(picture, 0, 1);
    EXPECT_GT(lit, area / 100) << "glyphs cover part of the text box";
    EXPECT_LT(lit, area / 5) << "but not the whole picture";
    EXPECT_EQ(BrightPixels(picture, 0, 0.25f), 0) << "nothing far above the text";
    EXPECT_EQ(text->RasterCount(), 1);

    // White is kept and only alpha drops. Three more frames follow, so a raster made late or once
    // per frame would also raise the count.
    text->SetColor(Color{1, 1, 1, 0.5f});
    Frame(3);
    EXPECT_EQ(text->RasterCount(), 1) << "colour and alpha change only how it is drawn";
    text->SetText("<size=50%>M");
    // Two frames after one change of text must add a single raster, taking the count from 1 to 2.
    Frame(2);
    EXPECT_EQ(text->RasterCount(), 2);
    EXPECT_LT(BrightPixels(picture, 0, 1) * 2, lit) << "a run at half size covers about a quarter";
}

TEST_F(PictureTest, MissingFontsAreReportedAndTextIsSkipped) {
    int errors = 0;
    // The listener holds a reference to the local counter, so it is removed by its id before the
    // test returns. It counts only errors that mention a font, which leaves other messages out.
    ListenerId id = Log::LogMessageReceived().Add([&errors](LogLevel l, std::string_view m) {
        if (l == LogLevel::Error && m.find("font") != std::string_view::npos) ++errors;
    });
    Fonts::SetSearchPaths({"/nonexistent-font-dir"}, false);
    SceneObject* o = engine.CreateObject("text");
    o->AddComponent<TextRenderer>("HELLO", 1.5f);
    Square("marker", {0, -4}, kRed, "Default", 0, 1);
    Frame(2);
    // Search paths are shared by the whole process. They are restored right after drawing, before
    // the checks, so that later tests find their fonts again.
    Fonts::ResetSearchPaths();
    Log::LogMessageReceived().Remove(id);
    EXPECT_EQ(errors, 1) << "one clear message, not one per frame";
    // Only the middle half of the rows is counted, because the red marker near the bottom would
    // count as bright too.
    EXPECT_EQ(BrightPixels(picture, 0.25f, 0.75f), 0) << "no text drawn";
    EXPECT_TRUE(Near(At({0, -4}), kRed)) << "the rest of the picture is still drawn";
}

TEST_F(PictureTest, BloomBrightensAroundBrightShapesAndMotionBlurKeepsAGhost) {
    Square("bright", {0, 0}, Color::White(), "Default", 0, 1);
    Frame();
    // Taken without bloom just outside the square's upper edge, so the later reading is compared
    // with what the point shows by itself.
    const float plain = At({0, 0.9f}).r;
    render.Post().bloomIntensity = 1;
    Frame();
    EXPECT_GT(At({0, 0.9f}).r, plain + 0.05f) << "light spills beyond the edge";
    EXPECT_LT(At({0, -4.5f}).r, 0.05f) << "far away stays dark";

    // Bloom is switched off first, so any light left at the old place can come only from motion
    // blur.
    render.Post().bloomIntensity = 0;
    render.Post().motionBlur = true;
    render.Post().frameBlending = 0.6f;
    SceneObject* sq = engine.FindObject("bright");
    // Several frames with the square at rest fill the blur's history before it moves. The single
    // Frame after the move then shows both places, and twenty more let the old one fade.
    Frame(5);
    sq->SetPosition(Vec2{0, 3});
    Frame();
    EXPECT_GT(At({0, 0}).r, 0.3f) << "the old place still glows";
    EXPECT_GT(At({0, 3}).r, 0.3f);
    Frame(20);
    EXPECT_LT(At({0, 0}).r, 0.05f) << "the ghost fades out";
}

TEST_F(PictureTest, LayersAboveTheSplitStaySharpUnderBloomAndMotionBlur) {
    // The same bright square glows on the world's layers and stays crisp on the text layer.
    Square("world", {-2.5f, 0}, Color::White(), "Default", 0, 1);
    Square("text", {2.5f, 0}, Color::White(), "Overlay", 0, 1);
    // The split includes the layer it names: the square on Overlay itself is drawn after the
    // effects, while the one on Default goes through them.
    render.SetLayersAfterPostEffects(SortingLayers::IdOf("Overlay"));
    render.Post().bloomIntensity = 1;
    Frame();
    EXPECT_GT(At({-2.5f, 0.9f}).r, 0.05f) << "the world glows";
    EXPECT_LT(At({2.5f, 0.9f}).r, 0.02f) << "no glow around the text layer";
    EXPECT_TRUE(Near(At({2.5f, 0}), Color::White())) << "drawn, over the effects";

    render.Post().bloomIntensity = 0;
    render.Post().motionBlur = true;
    render.Post().frameBlending = 0.6f;
    // Five frames would give the blur time to gather the text square if it took part, so a dark
    // old place after the move means it was left out.
    Frame(5);
    engine.FindObject("text")->SetPosition(Vec2{2.5f, 3});
    Frame();
    EXPECT_LT(At({2.5f, 0}).r, 0.02f) << "no ghost left behind";
    EXPECT_TRUE(Near(At({2.5f, 3}), Color::White()));
}

TEST_F(PictureTest, CameraRendersIntoATargetTextureAndPixelsReadBack) {
    TexturePtr target = device->CreateRenderTarget(32, 32, "preview");
    ASSERT_TRUE(target);
    SceneObject* o = engine.CreateObject("preview camera");
    o->SetPosition(Vec3{20, 0, -10});
    auto* cam = o->AddComponent<Camera>();
    // Half the view's height is 2, so the square target shows 4 by 4 units at 8 pixels a unit. The
    // one-unit red square covers about pixels 12 to 19 on both axes, so (16, 16) is red and (1, 1)
    // is background.
    cam->SetOrthographicSize(2);
    cam->SetBackgroundColor(kBlue);
    cam->SetTargetTexture(target);
    // At x 20 it is in front of the preview camera but far outside the main camera's view.
    Square("far red", {20, 0}, kRed, "Default", 0, 1);
    Frame();
    Image px;
    ASSERT_TRUE(device->ReadPixels(px, target.get()));
    EXPECT_TRUE(Near(px.GetColor(16, 16), kRed));
    EXPECT_TRUE(Near(px.GetColor(1, 1), kBlue));
    EXPECT_TRUE(Near(At({0, 0}), Color::Black())) << "the main picture does not show it";
    EXPECT_GE(render.LastFrame().culled, 1) << "the main camera culls the far square";
}

TEST_F(PictureTest, ScreenshotWritesTheLastFrameAsPng) {
    Square("red", {0, 0}, kRed, "Default", 0, 3);
    Frame();
    std::string path = ::testing::TempDir() + "render_shot.png";
    ASSERT_TRUE(device->SaveScreenshot(path));
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, device->ViewSize().w);
    EXPECT_EQ(s->h, device->ViewSize().h);
    // A loaded PNG may come in another pixel layout; after conversion each pixel is one 32-bit
    // ARGB value that can be read directly.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    // The pitch is in bytes and may include padding, so it is divided by 4 to step whole rows of
    // 32-bit pixels.
    std::uint32_t centre =
        static_cast<std::uint32_t*>(argb->pixels)[(s->h / 2) * (argb->pitch / 4) + s->w / 2];
    EXPECT_TRUE(Near(Image::FromArgb(centre), kRed));
    // The conversion made a second surface, so both have to be freed.
    SDL_FreeSurface(argb);
    SDL_FreeSurface(s);
    std::remove(path.c_str());
    EXPECT_FALSE(device->SaveScreenshot("/nonexistent-dir/x.png"));
}

TEST_F(PictureTest, OverlaysDrawInScreenSpaceOverTheWorldAndCacheTheirTexts) {
    // Large enough to fill the view and high up on the Overlay layer, so anything seen over it
    // must come from the overlay callback.
    Square("world", {0, 0}, kBlue, "Overlay", 100, 20);
    render.Post().bloomIntensity = 1;
    int calls = 0;
    TextStyle style;
    style.pixelSize = 20;
    render.AddOverlay([&calls, style](RenderDevice& d) {
        // Counts one call per frame, which shows that a single AddOverlay stays registered.
        ++calls;
        d.FillRect({0, 0, 10, 10}, kRed);
        d.DrawText("88", style, {d.TargetSize().w * 0.5f, d.TargetSize().h * 0.75f}, {}, Color::White());
    });
    Frame(3);
    EXPECT_EQ(calls, 3);
    // The rectangle spans y 0 to 10 from the bottom, so it is found near the last image row; the
    // text at 0.75 of the height falls in the first half of the rows.
    EXPECT_TRUE(Near(picture.GetColor(2, picture.Height() - 3), kRed)) << "screen origin is bottom-left";
    EXPECT_TRUE(Near(picture.GetColor(picture.Width() - 3, 2), kBlue)) << "the world is below";
    int lit = 0;
    for (int y = 0; y < picture.Height() / 2; ++y)
        for (int x = 0; x < picture.Width(); ++x)
            lit += picture.GetColor(x, y).g > 0.8f;
    EXPECT_GT(lit, 20) << "the text is drawn in the upper half";
    EXPECT_EQ(device->TextCacheMisses(), 1) << "the same text each frame is laid out once";
}

TEST_F(PictureTest, ViewportsDrawSideBySideAndTheWindowLetterboxes) {
    camera->SetViewport({0, 0, 0.5f, 1});
    SceneObject* o = engine.CreateObject("right camera");
    o->SetPosition(Vec3{0, 0, -10});
    auto* right = o->AddComponent<Camera>();
    right->SetViewport({0.5f, 0, 0.5f, 1});
    right->SetBackgroundColor(kBlue);
    right->SetDepth(1);
    Frame();
    const int w = picture.Width(), h = picture.Height();
    EXPECT_TRUE(Near(picture.GetColor(w / 8, h / 2), Color::Black()));
    EXPECT_TRUE(Near(picture.GetColor(w * 7 / 8, h / 2), kBlue));

    // A wide output keeps the 9:16 picture, centred.
    auto* headless = dynamic_cast<HeadlessDevice*>(device.get());
    // Resize is called on the headless device, so on any other kind the test ends after the
    // viewport checks.
    if (!headless) return;
    // The output is wider than 9:16, so its height sets the fit: 160 high gives 90 wide, with a
    // bar of 155 on either side.
    headless->Resize(400, 160);
    EXPECT_EQ(device->ViewSize().w, kW);
    EXPECT_EQ(device->ViewSize().h, kH);
    EXPECT_FLOAT_EQ(device->ViewRect().x, (400 - kW) / 2.0f);
    EXPECT_EQ(Screen::Width(), kW) << "the screen is the picture, not the output";
}

} // namespace

namespace {

// A car-like object coming into the view from beyond its left edge, leaving a trail and puffs
// from a world-space emitter, with a local-space ring on a child that goes with it. Every random
// draw of the emitters lands on a fixed value (no spread), so two builds of the scene match
// whatever stream each emitter is given. Returns the last frame's picture and what it drew.
struct SweepPicture {
    Image picture;
    RenderSystem::Stats stats;
};

SweepPicture DrawSweep(bool everyFrame) {
    SweepPicture out;
    auto device = HeadlessDevice::Create(RenderFixture::kW, RenderFixture::kH);
    EXPECT_TRUE(device);
    // The empty result fails the size check in the caller before any pixel is compared.
    if (!device) return out;
    Engine engine;
    // It holds pointers to the engine and the device and is declared after both, so it is
    // destroyed before them.
    RenderSystem render(&engine, device.get());
    SceneObject* cam = engine.CreateObject("Camera");
    cam->SetPosition(Vec3{0, 0, -10});
    auto* camera = cam->AddComponent<Camera>();
    camera->SetOrthographicSize(5);
    camera->SetBackgroundColor(Color::Black());

    SceneObject* car = engine.CreateObject("car");
    auto* trail = car->AddComponent<TrailRenderer>(32);
    trail->SetTime(0.6f);
    trail->SetWidths(0.6f, 0.1f);
    trail->SetMinVertexDistance(0.2f);
    trail->SetColors(Color{0, 1, 0}, Color{0, 1, 0, 0});
    auto* puffs = car->AddComponent<ParticleEmitter>(64);
    puffs->shape = EmitterShape::Cone;
    puffs->coneAngle = 0;
    puffs->radius = 0;
    // At 30 a second and a life of 0.5 seconds, about 15 puffs are alive at a time; the ring has
    // about 5, from 12 a second for 0.4 seconds.
    puffs->rateOverTime = 30;
    puffs->startLifetime = {0.5f};
    puffs->startSpeed = {1.5f};
    puffs->startSize = {0.5f};
    puffs->angularVelocity = {90};
    puffs->gravity = {0, -2};
    puffs->drag = 0.5f;
    puffs->SetStartColor(Color{1, 0.5f, 0});
    SceneObject* ringObj = engine.CreateObject("ring", car);
    ringObj->SetLocalPosition(Vec3{0, 1, 0});
    auto* ring = ringObj->AddComponent<ParticleEmitter>(32);
    ring->worldSpace = false;
    ring->shape = EmitterShape::Cone;
    ring->coneAngle = 0;
    ring->radius = 0;
    ring->rateOverTime = 12;
    ring->startLifetime = {0.4f};
    ring->startSpeed = {2};
    ring->startSize = {0.4f};
    ring->stretch = 0.2f;
    ring->SetStartColor(Color{0.3f, 0.3f, 1});

    constexpr int kFrames = 150;
    for (int i = 0; i < kFrames; ++i) {
        const float t = static_cast<float>(i) / 60.0f;
        // The position depends on the frame number alone, so both runs follow the same path: x
        // goes from -5 to about 2.45 in frame 149. Half the view is about 2.8 wide, so the car
        // enters near frame 44.
        car->SetPosition(Vec2{-5 + 3 * t, 3 * std::sin(2 * t)});
        car->SetRotation(40 * t);
        // Set before Tick because the drawing happens inside it. With everyFrame false only the
        // last of the 150 ticks draws, while all of them still move the scene.
        render.SetDrawing(everyFrame || i + 1 == kFrames);
        engine.Tick(1.0f / 60.0f);
        // Both switches come after their tick, so ticks 41 to 55 run with emission off.
        if (i == 40) trail->SetEmitting(false); // a gap in the ribbon
        if (i == 55) trail->SetEmitting(true);
    }
    out.stats = render.LastFrame();
    EXPECT_TRUE(device->ReadPixels(out.picture));
    return out;
}

} // namespace

// Trails and particles age and move whether or not a frame is drawn, and what only the picture
// needs is worked out when drawing: a frame drawn after many that were not is the very picture
// of one drawn every frame.
TEST(UndrawnFramesTest, TrailsAndParticlesDrawnAfterUndrawnFramesMatchThoseDrawnEveryFrame) {
    const SweepPicture always = DrawSweep(true), once = DrawSweep(false);
    ASSERT_EQ(always.picture.Width(), RenderFixture::kW);
    // Equal sizes come first because the loop reads both pictures with the same index.
    ASSERT_EQ(once.picture.Width(), always.picture.Width());
    ASSERT_EQ(once.picture.Height(), always.picture.Height());
    int lit = 0;
    const std::size_t n = static_cast<std::size_t>(always.picture.Width() * always.picture.Height());
    for (std::size_t i = 0; i < n; ++i) {
        // The mask drops alpha, so an opaque black background does not count as lit. The count
        // keeps two equally black pictures from passing as a match.
        lit += (always.picture.Data()[i] & 0x00ffffffu) != 0;
        ASSERT_EQ(once.picture.Data()[i], always.picture.Data()[i]) << "pixel " << i;
    }
    EXPECT_GT(lit, 50) << "the trail and the particles are in the picture";
    EXPECT_EQ(once.stats.drawn, always.stats.drawn);
    EXPECT_EQ(once.stats.culled, always.stats.culled);
}
