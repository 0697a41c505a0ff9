// Once warmed up, a drawn frame allocates nothing: sprites turned by quarters, a sprite and a
// word pulsing (pictures the software renderer prepares at their size and turn), and a counter
// whose digits change, all drawn every frame.
#include "RenderFixture.h"
#include "engine/core/AllocationCounter.h"
#include "engine/render/TextRenderer.h"

using namespace td;
using namespace td::test;

namespace {

struct DrawnSteadyState : RenderFixture {
    TextRenderer* counter = nullptr;
    TextRenderer* word = nullptr;
    SpriteRenderer* turned = nullptr;
    SpriteRenderer* pop = nullptr;

    void SetUp() override {
        RenderFixture::SetUp();
        turned = Square("turned", {-1.5f, 3}, Color::Hex(0x22C55E), "Default", 0, 1.5f);
        turned->SetDrawMode(DrawMode::Simple);
        turned->Object().SetRotation(90);
        pop = Square("pop", {1.5f, 3}, Color::Hex(0xF59E0B), "Default", 1, 1.5f);
        pop->SetDrawMode(DrawMode::Simple);
        counter = engine.CreateObject("counter")->AddComponent<TextRenderer>("18", 1.5f);
        counter->Object().SetPosition(Vec2{0, 0});
        // Drawn larger than its raster: through a prepared picture on the software renderer.
        counter->Object().SetLocalScale(Vec3{1.3f, 1.3f, 1});
        word = engine.CreateObject("word")->AddComponent<TextRenderer>("PERFECT!", 1);
        word->Object().SetPosition(Vec2{0, -3});
    }

    // Frame i of a two-second cycle: the pulses swell from 1.1 times their size to 1.5 and back
    // (always larger than drawn at rest, so always from a prepared picture), the counter goes on
    // by one every ten frames, between two values.
    void Step(int i, bool changeText) {
        const int t = i % 120;
        const float s = 1.1f + 0.4f * static_cast<float>(t < 60 ? t : 120 - t) / 60;
        pop->Object().SetLocalScale(Vec3{s, s, 1});
        word->Object().SetLocalScale(Vec3{s, s, 1});
        if (changeText && i % 10 == 0) counter->SetText((i / 10) % 2 ? "19" : "18");
        engine.Tick(1.0f / 60.0f);
    }
};

} // namespace

TEST_F(DrawnSteadyState, FramesAllocateNothingOnceWarmedUp) {
    for (int i = 0; i < 240; ++i)
        Step(i, false);
    const long long made = device->PreparedTexturesMade();
    const long long before = AllocationCount();
    for (int i = 240; i < 480; ++i)
        Step(i, false);
    // Everything, C libraries included: SDL's software renderer draws it all from kept pictures.
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(device->PreparedTexturesMade(), made);
    EXPECT_GT(made, 0) << "the scene was drawn through prepared pictures";
    Frame();
    EXPECT_TRUE(Near(At({1.5f, 3}), Color::Hex(0xF59E0B))) << "the pulsing sprite is drawn";
    EXPECT_TRUE(Near(At({-1.5f, 3}), Color::Hex(0x22C55E))) << "the turned sprite is drawn";
}

TEST_F(DrawnSteadyState, AChangingCounterMakesNoTexturesAndNoAllocationsOfOurs) {
    for (int i = 0; i < 240; ++i)
        Step(i, true);
    const long long made = device->PreparedTexturesMade();
    const long long before = NewAllocationCount();
    const int rasters = counter->RasterCount();
    for (int i = 240; i < 480; ++i)
        Step(i, true);
    // SDL_ttf mallocs as it sets the digits: counted apart. Ours and the renderer's textures stay.
    EXPECT_EQ(NewAllocationCount() - before, 0);
    EXPECT_EQ(device->PreparedTexturesMade(), made) << "the digits' pictures reuse the textures kept";
    EXPECT_GE(counter->RasterCount() - rasters, 20) << "the digits changed every ten frames";
}
