/*
 * Checks that the feedback colours stay readable, first by testing the contrast calculation on
 * known pairs and then by applying it to each default word colour against each level background.
 */
#include "feedback/EncourageColorHelper.h"
#include "track/RoadFactory.h"
#include <gtest/gtest.h>

namespace {

TEST(WordContrast, RatioFollowsTheLuminanceFormula) {
    struct Case {
        td::Color a, b;
        float ratio;
    };
    // White on black is (1 + 0.05) / (0 + 0.05) = 21, the highest ratio possible, and equal
    // colours give 1, the lowest.
    for (Case c : {Case{td::Color::White(), td::Color::Black(), 21.0f},
                   Case{td::Color::Hex(0x777777), td::Color::Hex(0x777777), 1.0f},
                   Case{td::Color::Hex(0x767676), td::Color::White(), 4.54f}}) {
        EXPECT_NEAR(EncourageColorHelper::ContrastRatio(c.a, c.b), c.ratio, 0.02f);
        EXPECT_NEAR(EncourageColorHelper::ContrastRatio(c.b, c.a), c.ratio, 0.02f) << "either way round";
    }
}

TEST(WordContrast, EveryWordColourReadsOnEveryLevelColour) {
    // Large text needs 3:1; the words, the counter and the lit index numbers all use these colours.
    StandartVaryGroup levels;
    ASSERT_TRUE(levels.Load());
    // The exact count keeps the loops below from passing on an empty or partly loaded list. A new
    // level has to be counted here too.
    ASSERT_EQ(levels.Count(), 8);
    for (int c = 0; c < EncourageColorHelper::kColorCount; ++c)
        for (const RoadLevelFeature& l : levels)
            EXPECT_GE(EncourageColorHelper::ContrastRatio(EncourageColorHelper::kDefaultColors[c],
                                                          l.BackgroundColor),
                      3.0f)
                << "colour " << c << " on " << l.BackgroundColor.r << "," << l.BackgroundColor.g << ","
                << l.BackgroundColor.b;
}

} // namespace
