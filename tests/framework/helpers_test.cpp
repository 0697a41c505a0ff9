/*
 * Pins down the small maths, formatting and list helpers by example. The cases are plain values
 * with no engine behind them, chosen at the edges where conventions differ: the angle range,
 * inclusive bounds, rounding and empty input.
 */
#include "framework/Helpers.h"
#include "framework/VaryGroup.h"
#include <gtest/gtest.h>
#include <stdexcept>

using namespace CorvidGames;
using td::Vec2;

TEST(HelperTest, AnglesFollowTheirConventions) {
    struct {
        Vec2 dir;
        float deg;
    } dirs[] = {{{1, 0}, 0}, {{0, 1}, 90}, {{-1, 0}, 180}, {{0, -1}, 270}, {{0.7071068f, -0.7071068f}, -45}};
    for (auto& c : dirs)
        EXPECT_NEAR(Helper::DirectionToDegree(c.dir), c.deg, 1e-3) << c.dir.x << "," << c.dir.y;
    struct {
        Vec2 a, b;
        float deg;
    } between[] = {{{0, 0}, {0, -1}, -90}, {{0, 0}, {-1, 0}, 180}, {{0, 0}, {1, 1}, 45}, {{2, 2}, {2, 2}, 0}};
    for (auto& c : between)
        EXPECT_NEAR(Helper::AngleBetweenVector2(c.a, c.b), c.deg, 1e-3);
    Vec2 d = Helper::DegreeToDirection(90);
    EXPECT_NEAR(d.x, 0, 1e-6);
    EXPECT_NEAR(d.y, 1, 1e-6);
    EXPECT_NEAR(CorvidExtensionMethods::AngleTo({1, 0}, {0, -1}), 270, 1e-3);
}

TEST(HelperTest, AbbreviatedNumbers) {
    struct {
        std::uint64_t n;
        const char* text;
    } cases[] = {{0, "0"},           {999, "999"},
                 {1000, "1.00k"},    {1234, "1.23k"},
                 {12345, "12.3k"},   {123456, "123k"},
                 {999999, "1000k"},  {5000000, "5.00m"},
                 {1000000, "1.00m"}, {2500000000ull, "2.50b"}};
    for (auto& c : cases)
        EXPECT_EQ(CorvidExtensionMethods::AbbrivateNum(c.n), c.text) << c.n;
}

TEST(HelperTest, BetweenNearestPointAndRandomPick) {
    EXPECT_FALSE(CorvidExtensionMethods::Between(3, 3, 5, false));
    EXPECT_TRUE(CorvidExtensionMethods::Between(3, 3, 5, true));
    EXPECT_TRUE(CorvidExtensionMethods::Between(4, 3, 5, false));
    // The direction has length 2 on purpose. Unless it is normalised, the dot product 6 times the
    // direction would give x = 12 instead of 3. The answer also lies beyond the direction's tip,
    // so the line is not cut off there.
    Ray r{{0, 0, 0}, {2, 0, 0}};
    td::Vec3 p = CorvidExtensionMethods::NearestPointOnLine({3, 4, 0}, r);
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 0);
    EXPECT_EQ(CorvidExtensionMethods::GetRandom(std::vector<int>{}), 0);
    EXPECT_EQ(CorvidExtensionMethods::GetRandom(std::vector<int>{7}), 7);
    ColorHSV hsv(td::Color{1, 0, 0, 0.5f});
    EXPECT_FLOAT_EQ(hsv.h, 0);
    EXPECT_FLOAT_EQ(hsv.s, 1);
    EXPECT_FLOAT_EQ(hsv.a, 0.5f);
    hsv.v = 0.5f;
    EXPECT_NEAR(hsv.ToColor().r, 0.5f, 1e-6);
}

TEST(VaryGroupTest, ListOperations) {
    VaryGroup<int> g;
    g.Add(1);
    g.Add(2);
    g.Add(1);
    // Only the first match goes: 1, 2, 1 becomes 2, 1.
    g.Remove(1);
    ASSERT_EQ(g.Count(), 2);
    EXPECT_EQ(g[0], 2);
    EXPECT_EQ(g[1], 1);
    int sum = 0;
    for (int v : g)
        sum += v;
    EXPECT_EQ(sum, 3);
    EXPECT_THROW((void)g[g.Count()], std::out_of_range);
    EXPECT_THROW((void)g[-1], std::out_of_range);
}
