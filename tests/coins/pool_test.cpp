/*
 * Pays out repeatedly through the counter and compares the number of icon copies before and after.
 * Everything lands between rounds, so growth can show only where two payouts overlap.
 */
#include "CoinFixture.h"
#include "engine/ui/UiBuild.h"

using namespace coins_test;

// Payouts reuse the idle icons: the pool makes new ones only while every icon is in the air.
TEST_F(CoinFixture, PayoutsReuseIdleIconsAndGrowOnlyWhenAllAreFlying) {
    td::SceneObject* from = &td::UiBuild::NewRect(&hud.canvas->Object(), "Box", {100, 100})->Object();
    const std::size_t made = RubyCopies();
    ASSERT_EQ(made, 50u);
    for (int round = 0; round < 3; ++round) {
        counter().AddValueWithAnimation(from, 1000, round % 2 == 0);
        EXPECT_EQ(RubiesOut().size(), 50u);
        UntilLanded();
        EXPECT_TRUE(RubiesOut().empty());
        EXPECT_EQ(RubyCopies(), made) << "round " << round;
    }
    counter().AddValueWithAnimation(from, 1000, true);
    // All 50 copies are in the air at this moment and 149 coins need ten icons, so the pool grows
    // from 50 to 60.
    counter().AddValueWithAnimation(from, 149, false);
    EXPECT_EQ(RubyCopies(), made + 10) << "a second payout in flight needs ten more";
    UntilLanded();
    counter().AddValueWithAnimation(from, 1000, true);
    counter().AddValueWithAnimation(from, 149, false);
    EXPECT_EQ(RubyCopies(), made + 10) << "and finds them idle next time";
}
