/*
 * Checks the static table of layer names and the matrix that says which layers meet, without
 * needing a physics world. The fixture listens to the log and counts messages above Info, so a
 * test can tell that a bad request was both refused and reported. Names and matrix are shared by
 * the whole process, so they go back to their defaults after each test.
 */
#include "common/GameLayers.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsLayers.h"
#include <gtest/gtest.h>

using namespace td;

namespace {

struct LayersTest : ::testing::Test {
    int complaints = 0;
    ListenerId listener{};
    void SetUp() override {
        Log::SetEnabled(false);
        // The listener still hears messages while logging is disabled, which the counts below rely
        // on. It captures this, so TearDown has to remove it before the fixture goes away.
        listener = Log::LogMessageReceived().Add([this](LogLevel level, std::string_view) {
            if (level != LogLevel::Info) ++complaints;
        });
    }
    void TearDown() override {
        Log::LogMessageReceived().Remove(listener);
        Log::SetEnabled(true);
        PhysicsLayers::ResetToDefaults();
    }
};

TEST_F(LayersTest, NamesRoundTrip) {
    const char* names[] = {"Default", "Road", "OverRoad", "DeactiveRoad", "Car", "OverCar", "UI"};
    for (const char* n : names) {
        int layer = PhysicsLayers::NameToLayer(n);
        ASSERT_GE(layer, 0) << n;
        EXPECT_EQ(PhysicsLayers::LayerToName(layer), n);
    }
    EXPECT_EQ(PhysicsLayers::NameToLayer("Car"), GameLayers::kCar);
    EXPECT_EQ(complaints, 0);
    EXPECT_EQ(PhysicsLayers::NameToLayer("Nope"), -1);
    EXPECT_EQ(complaints, 1) << "an unknown name is logged";
    EXPECT_EQ(PhysicsLayers::LayerToName(40), "");
}

TEST_F(LayersTest, MoreLayersCanBeNamedAndConfigured) {
    EXPECT_TRUE(PhysicsLayers::DefineLayer(9, "Pickup"));
    EXPECT_FALSE(PhysicsLayers::DefineLayer(9, "Other")) << "taken";
    EXPECT_FALSE(PhysicsLayers::DefineLayer(10, "Car")) << "name in use";
    // Layer numbers run from 0 to kMaxLayers - 1, so this is the first one out of range.
    EXPECT_FALSE(PhysicsLayers::DefineLayer(PhysicsLayers::kMaxLayers, "Far"));
    EXPECT_EQ(complaints, 3) << "each refusal is logged";
    int pickup = PhysicsLayers::NameToLayer("Pickup");
    // A newly named layer meets Default but not Car until SetCollision says so.
    EXPECT_TRUE(PhysicsLayers::ShouldCollide(pickup, PhysicsLayers::kDefault));
    EXPECT_FALSE(PhysicsLayers::ShouldCollide(pickup, GameLayers::kCar));
    unsigned v = PhysicsLayers::Version();
    PhysicsLayers::SetCollision(GameLayers::kCar, pickup, true);
    EXPECT_NE(PhysicsLayers::Version(), v);
    EXPECT_TRUE(PhysicsLayers::ShouldCollide(pickup, GameLayers::kCar));
    EXPECT_TRUE(PhysicsLayers::ShouldCollide(GameLayers::kCar, pickup)) << "the matrix is symmetric";
    PhysicsLayers::ResetToDefaults();
    EXPECT_EQ(PhysicsLayers::NameToLayer("Pickup"), -1);
}

TEST_F(LayersTest, DeactiveRoadAndUiMeetNothing) {
    for (int i = 0; i < PhysicsLayers::kMaxLayers; ++i) {
        EXPECT_FALSE(PhysicsLayers::ShouldCollide(GameLayers::kDeactiveRoad, i)) << i;
        EXPECT_FALSE(PhysicsLayers::ShouldCollide(GameLayers::kUI, i)) << i;
    }
    // Bit n stands for layer n. Car's own bit is not set, so cars do not meet each other.
    EXPECT_EQ(PhysicsLayers::CollisionMask(GameLayers::kCar),
              (1u << PhysicsLayers::kDefault) | (1u << GameLayers::kRoad));
}

} // namespace
