#include "scenes/FeedbackHud.h"
#include <gtest/gtest.h>

// The streak counter's box and what may pass under it: a rope counts all along its length,
// so one that crosses the box with both ends outside still covers it.
TEST(SpanCrossesBox, ARopeCoversTheBoxAnywhereAlongItsLength) {
    const td::Vec2 lo{-2, -1}, hi{2, 1};
    struct Case {
        const char* what;
        td::Vec2 a, b;
        bool crosses;
    };
    const Case cases[] = {
        {"a point inside", {0.5f, 0.5f}, {0.5f, 0.5f}, true},
        {"a point outside", {3, 0}, {3, 0}, false},
        {"a point on the edge of the box", {2, 0.5f}, {2, 0.5f}, true},
        {"a point just beyond a corner", {2.01f, 1.01f}, {2.01f, 1.01f}, false},
        {"a rope straight through, both ends far outside", {0, -6}, {0.3f, 5}, true},
        {"a slanted rope across a corner", {0, -2}, {2.5f, 0.5f}, true},
        {"a rope passing beside the box", {2.5f, -5}, {2.6f, 5}, false},
        {"a rope ending just short of the box", {0, -5}, {0, -1.1f}, false},
        {"a horizontal rope above the box", {-5, 1.2f}, {5, 1.2f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpanCrossesBox(c.a, c.b, lo, hi), c.crosses) << c.what;
        EXPECT_EQ(SpanCrossesBox(c.b, c.a, lo, hi), c.crosses) << c.what << " (reversed)";
    }
}
