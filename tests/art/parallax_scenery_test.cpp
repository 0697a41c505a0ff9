// The scenery layer: shapes drift at their depth's share of the camera's motion, stay in the tile
// around the camera, and darken with the background in fever.
#include "ui/BackgroundHandler.h"
#include "ui/ParallaxScenery.h"
#include <cmath>
#include <gtest/gtest.h>

TEST(ParallaxScenery, ShapesDriftAtTheirDepthsShareOfTheCameraAndStayInTheTile) {
    struct Case {
        float depth;
        td::Vec2 camera;
    };
    const Case cases[] = {{0, {0, 0}}, {0, {3, 40}}, {1, {-7, 12.5f}}, {1, {250, -900}}, {0.5f, {0, 1e4f}}};
    const td::Vec2 base{2.0f, -5.0f};
    for (const Case& c : cases) {
        const float f = ParallaxScenery::Factor(c.depth);
        const td::Vec2 o = ParallaxScenery::Offset(base, c.camera, f);
        EXPECT_LE(std::fabs(o.x), ParallaxScenery::kTileW / 2 + 1e-3f);
        EXPECT_LE(std::fabs(o.y), ParallaxScenery::kTileH / 2 + 1e-3f);
        // A small camera step moves the shape against it by the factor (away from a wrap).
        const td::Vec2 step{0.1f, -0.2f};
        const td::Vec2 moved = ParallaxScenery::Offset(base, c.camera + step, f);
        if (std::fabs(o.x) < 5 && std::fabs(o.y) < 10) {
            EXPECT_NEAR(moved.x - o.x, -step.x * f, 2e-3f);
            EXPECT_NEAR(moved.y - o.y, -step.y * f, 2e-3f);
        }
    }
    // Far shapes move less than near ones, and both less than the road.
    EXPECT_LT(ParallaxScenery::Factor(0), ParallaxScenery::Factor(1));
    EXPECT_LT(ParallaxScenery::Factor(1), 0.5f);
}

TEST(ParallaxScenery, ShapesAreALighterToneOfTheBackgroundAndDarkenWithFever) {
    const td::Color levels[] = {td::Color::Hex(0x2A1B5E), td::Color::Hex(0x0E4C52), td::Color::Hex(0x5E1630)};
    for (const td::Color level : levels) {
        const td::Color calm = ParallaxScenery::ShapeColor(BackgroundHandler::Darkened(level, 0), 0.4f);
        const td::Color fever = ParallaxScenery::ShapeColor(BackgroundHandler::Darkened(level, 1), 0.4f);
        auto luma = [](td::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
        EXPECT_GT(luma(calm), luma(level));
        EXPECT_LT(luma(fever), luma(calm));
        EXPECT_FLOAT_EQ(calm.a, 0.4f);
        // The same hue family: the strongest channel stays the strongest.
        auto top = [](td::Color c) { return c.r >= c.g && c.r >= c.b ? 0 : (c.g >= c.b ? 1 : 2); };
        EXPECT_EQ(top(calm), top(level));
    }
}
