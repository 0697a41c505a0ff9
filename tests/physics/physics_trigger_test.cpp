/*
 * Checks when a trigger entry is reported and to whom: one report to each side when an overlap
 * begins, none while it lasts, and a new one after it has ended and begun again. The tests end
 * contacts by moving, disabling, deactivating, relayering, reshaping or destroying one side, then
 * step and compare the logs on both objects with the world's count of touching pairs. Some destroy
 * objects from inside a report, while the world is still in the middle of a step.
 */
#include "PhysicsFixture.h"
#include "common/GameLayers.h"
#include "engine/physics/CircleCollider2D.h"

using namespace td;
using namespace td::test;

namespace {

// The last field is the number of entries each side should log, 0 or 1, and it also says whether
// the two should be touching.
struct LayerCase {
    int carLayer;
    int wallLayer;
    int reports;
};

class LayerMatrixTest : public PhysicsFixture, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerMatrixTest, OverlapReportsOnceToBothSidesOnlyWhenLayersMeet) {
    const LayerCase& p = GetParam();
    SceneObject* car = Car("car", {0, 0}, p.carLayer);
    SceneObject* wall = Wall("wall", {0, 0}, {3, 0.4f}, p.wallLayer);
    Step(5); // staying inside is one entry
    EXPECT_EQ(Hits(car), p.reports);
    EXPECT_EQ(Hits(wall), p.reports);
    if (p.reports) {
        EXPECT_EQ(car->GetComponent<TriggerLog>()->hits[0], "wall");
        EXPECT_EQ(wall->GetComponent<TriggerLog>()->hits[0], "car");
    }
    EXPECT_EQ(Col(car)->IsTouching(*Col(wall)), p.reports == 1);
}

using L = GameLayers;
INSTANTIATE_TEST_SUITE_P(
    DefaultMatrix, LayerMatrixTest,
    ::testing::Values(LayerCase{L::kCar, L::kRoad, 1}, LayerCase{L::kCar, L::kOverRoad, 0},
                      LayerCase{L::kOverCar, L::kOverRoad, 1}, LayerCase{L::kOverCar, L::kRoad, 0},
                      LayerCase{L::kCar, L::kDeactiveRoad, 0}, LayerCase{L::kOverCar, L::kDeactiveRoad, 0},
                      LayerCase{L::kCar, L::kDefault, 1}, LayerCase{L::kDefault, L::kDefault, 1},
                      LayerCase{L::kDefault, L::kUI, 0}, LayerCase{L::kCar, L::kCar, 0}),
    [](const ::testing::TestParamInfo<LayerCase>& info) {
        // Builds test names such as Car_Road. GoogleTest needs them unique within the suite, so a
        // pair of layers may be listed only once in this order.
        return std::string(L::LayerToName(info.param.carLayer)) + "_" +
               std::string(L::LayerToName(info.param.wallLayer));
    });

using TriggerTest = PhysicsFixture;

TEST_F(TriggerTest, CapsuleOfThreePiecesReportsOncePerPassAndAgainOnReentry) {
    // Horizontal capsule driving through a thin wall: its circles and box touch in turn.
    SceneObject* car = Car("car", {-2, 0}, L::kCar, CapsuleCollider2D::Direction::Horizontal);
    // The wall spans x from -0.1 to 0.1 and the car starts with its front at -1.4, so the first
    // step finds them apart.
    SceneObject* wall = Wall("wall", {0, 0}, {0.2f, 3});
    Step();
    EXPECT_EQ(Col(car)->FixtureCount(), 3);
    Body(car)->SetVelocity({5, 0});
    // 40 steps of 0.02 seconds at speed 5 cover 4 units, from -2 to 2. The three fixtures enter
    // and leave the wall at different moments, yet the pass must count as one entry.
    Step(40); // to x = 2, through the wall
    EXPECT_NEAR(car->Position().x, 2.0f, 0.05f);
    EXPECT_EQ(Hits(car), 1);
    EXPECT_EQ(Hits(wall), 1);
    EXPECT_FALSE(Col(car)->IsTouching(*Col(wall)));
    Body(car)->SetVelocity({-5, 0});
    Step(40);
    EXPECT_EQ(Hits(car), 2);
    EXPECT_EQ(Hits(wall), 2);
}

TEST_F(TriggerTest, CapsuleInsideLargeBoxIsOneTouchingPair) {
    SceneObject* car = Car("car", {0, 0});
    Wall("zone", {0, 0}, {4, 4});
    Step(3);
    EXPECT_EQ(Col(car)->FixtureCount(), 3);
    // Pairs are counted by collider, so three fixtures inside one box still make a single pair.
    EXPECT_EQ(world.TouchingPairCount(), 1u);
    EXPECT_EQ(Hits(car), 1);
}

TEST_F(TriggerTest, DisablingEitherColliderEndsContactAndEnablingReports) {
    // The first round switches off the car's collider, the second the wall's. Both must behave
    // alike.
    for (int side = 0; side < 2; ++side) {
        SceneObject* car = Car("car", {0, 0});
        SceneObject* wall = Wall("wall", {0, 0}, {3, 0.4f});
        Step();
        ASSERT_EQ(Hits(car), 1);
        Collider2D* off = side == 0 ? Col(car) : Col(wall);
        off->SetEnabled(false);
        // Fixtures and contact are gone as soon as the collider is disabled, before any step.
        EXPECT_EQ(off->FixtureCount(), 0);
        EXPECT_FALSE(Col(car)->IsTouching(*Col(wall))) << "side " << side;
        Step(3);
        EXPECT_EQ(Hits(car), 1) << "side " << side;
        EXPECT_EQ(world.TouchingPairCount(), 0u);
        off->SetEnabled(true);
        Step();
        EXPECT_EQ(Hits(car), 2) << "side " << side;
        EXPECT_EQ(Hits(wall), 2) << "side " << side;
        engine.DestroyImmediate(car);
        engine.DestroyImmediate(wall);
        Step();
    }
}

TEST_F(TriggerTest, LayerChangesTakeEffectAtTheNextStep) {
    SceneObject* car = Car("car", {0, 0}, L::kCar);
    SceneObject* wall = Wall("wall", {0, 0}, {3, 0.4f}, L::kOverRoad);
    Step();
    EXPECT_EQ(Hits(car), 0);
    // Nothing moves in this test, so every new entry comes from the change of layer alone.
    car->SetLayer(L::kOverCar); // crossing onto the upper leg
    Step();
    EXPECT_EQ(Hits(car), 1);
    car->SetLayer(L::kCar);
    Step();
    EXPECT_FALSE(Col(car)->IsTouching(*Col(wall)));
    car->SetLayer(L::kOverCar);
    Step();
    EXPECT_EQ(Hits(car), 2);
    wall->SetLayer(L::kDeactiveRoad); // the piece was left behind
    Step();
    EXPECT_FALSE(Col(car)->IsTouching(*Col(wall)));
    // The matrix itself may change at run time too.
    PhysicsLayers::SetCollision(L::kOverCar, L::kDeactiveRoad, true);
    Step();
    EXPECT_EQ(Hits(car), 3);
    EXPECT_EQ(Hits(wall), 3);
}

TEST_F(TriggerTest, ReshapingATriggerKeepsItsContacts) {
    // A pickup that pulses its size while the car sits in it is picked up once.
    SceneObject* car = Car("car", {0, 0});
    SceneObject* zone = Wall("zone", {0, 0}, {2, 2});
    auto* box = zone->GetComponent<BoxCollider2D>();
    Step();
    // The zone never gets smaller than 2 by 2, which covers the car's 0.5 by 1.2 throughout. The
    // overlap never really ends, so a second entry could only come from the reshaping itself.
    for (int i = 0; i < 10; ++i) {
        zone->SetLocalScale({1.0f + 0.05f * i, 1, 1});
        box->SetSize({2.0f + 0.1f * (i % 3), 2});
        Step();
    }
    EXPECT_EQ(Hits(car), 1);
    EXPECT_EQ(Hits(zone), 1);
    box->SetSize({0.2f, 0.2f});
    zone->SetPosition(Vec2{3, 0});
    Step();
    EXPECT_FALSE(Col(car)->IsTouching(*box)) << "shrunk away from the car";
    EXPECT_EQ(world.TouchingPairCount(), 0u);
    // The loop left the x scale at 1.45, so a width of 8 becomes 11.6. Centred on x = 3, the box
    // reaches back to -2.8 and covers the car again.
    box->SetSize({8, 2});
    Step();
    EXPECT_EQ(Hits(car), 2);
}

TEST_F(TriggerTest, SpinningCarTouchedByCodeStaysOneEntry) {
    // The body's angle runs far past a full turn while game code keeps re-placing the object.
    SceneObject* car = Car("car", {0, 0});
    Wall("zone", {0, 0}, {6, 6});
    Body(car)->SetAngularVelocity(720);
    // 1000 steps are 20 seconds, and at 720 degrees per second that is 40 full turns.
    for (int i = 0; i < 1000; ++i) {
        // Writes back the position the car already has, which must not count as leaving the zone
        // and entering it again.
        car->SetPosition(car->Position().xy());
        Step();
    }
    EXPECT_EQ(Hits(car), 1);
    EXPECT_EQ(Col(car)->FixtureCount(), 3);
}

// Destroys the other object at once from inside its report.
struct Crusher : Component {
    int calls = 0;
    void OnTriggerEnter2D(Collider2D& other) override {
        ++calls;
        Object().GetEngine().DestroyImmediate(&other.Object());
    }
};

TEST_F(TriggerTest, DestroyingAnObjectInsideItsReportIsSafe) {
    // The car touches two walls in the same step; whoever hears first destroys the car.
    Car("car", {0, 0});
    // The walls cover y from 0.2 to 0.4 and from -0.4 to -0.2. The upright car reaches 0.6 either
    // way from the centre, so it overlaps both in the first step.
    SceneObject* w1 = Wall("w1", {0, 0.3f}, {3, 0.2f});
    SceneObject* w2 = Wall("w2", {0, -0.3f}, {3, 0.2f});
    auto* c1 = w1->AddComponent<Crusher>();
    auto* c2 = w2->AddComponent<Crusher>();
    Step();
    EXPECT_EQ(engine.FindObject("car"), nullptr);
    // Which wall hears first is left open, so only the sum of the two counts is checked.
    EXPECT_EQ(c1->calls + c2->calls, 1) << "the destroyed car is not reported again";
    EXPECT_EQ(world.TouchingPairCount(), 0u);
    Step(3);
    EXPECT_EQ(c1->calls + c2->calls, 1);
    // A wall that destroys itself from its own report: the world carries on.
    SceneObject* car2 = Car("car2", {5, 0});
    SceneObject* w3 = Wall("w3", {5, 0}, {3, 0.4f});
    struct SelfDestruct : Component {
        void OnTriggerEnter2D(Collider2D&) override { Object().GetEngine().DestroyImmediate(&Object()); }
    };
    w3->AddComponent<SelfDestruct>();
    Step(3);
    EXPECT_EQ(engine.FindObject("w3"), nullptr);
    // The car may hear of w3 before w3 destroys itself or not at all, depending on which side is
    // told first.
    EXPECT_LE(Hits(car2), 1);
    EXPECT_EQ(world.TouchingPairCount(), 0u);
    // A new wall in the same place shows that the car still receives reports after the other side
    // vanished during one.
    Wall("w4", {5, 0}, {3, 0.4f});
    Step();
    ASSERT_FALSE(car2->GetComponent<TriggerLog>()->hits.empty());
    EXPECT_EQ(car2->GetComponent<TriggerLog>()->hits.back(), "w4");
}

TEST_F(TriggerTest, DestroyingAnObjectMidContactReleasesItsPair) {
    SceneObject* car = Car("car", {0, 0});
    SceneObject* wall = Wall("wall", {0, 0}, {3, 0.4f});
    Step();
    ASSERT_EQ(world.TouchingPairCount(), 1u);
    // Taken while both objects exist. The car and the wall each account for one body, so the count
    // drops by one for each that goes.
    int bodies = world.BodyCount();
    engine.Destroy(wall); // deferred to the end of the frame
    Step();
    EXPECT_EQ(world.TouchingPairCount(), 0u);
    EXPECT_EQ(world.BodyCount(), bodies - 1);
    engine.DestroyImmediate(car);
    EXPECT_EQ(world.BodyCount(), bodies - 2);
    // Runs the world once more after both are gone, so anything still pointing at them would be
    // met here.
    Step();
}

TEST_F(TriggerTest, InactiveObjectsTakeNoPart) {
    // A pooled piece whose walls are switched on when the car arrives.
    SceneObject* piece = engine.CreateObject("piece");
    SceneObject* wall = Wall("wall", {0, 0}, {3, 0.4f}, L::kRoad, piece);
    wall->SetActive(false);
    SceneObject* car = Car("car", {0, 0});
    Step(2);
    EXPECT_EQ(Hits(car), 0);
    // The car was already standing there, so switching the wall on has to count as an entry
    // although nothing moved.
    wall->SetActive(true);
    Step();
    EXPECT_EQ(Hits(car), 1);
    // A car switched off neither moves nor touches.
    car->SetActive(false);
    EXPECT_FALSE(Col(car)->IsTouching(*Col(wall)));
    // Set while the car is off: it has no effect on the position during the ten steps, but it is
    // kept and moves the car by 0.1 in the first step after activation.
    Body(car)->SetVelocity({5, 0});
    Step(10);
    EXPECT_FLOAT_EQ(car->Position().x, 0.0f);
    EXPECT_EQ(Hits(wall), 1);
    car->SetActive(true);
    Step();
    // Switching the car off ended the contact, so coming back on the wall is a second entry.
    EXPECT_EQ(Hits(wall), 2);
    EXPECT_GT(car->Position().x, 0.0f);
    // Deactivating the parent takes the child's wall out as well.
    piece->SetActive(false);
    EXPECT_EQ(Col(wall)->FixtureCount(), 0);
    EXPECT_FALSE(Col(car)->IsTouching(*Col(wall)));
}

TEST_F(TriggerTest, NonTriggerPairsAreNotReported) {
    SceneObject* car = Car("car", {0, 0});
    // Both colliders are solid here, and their layers, Car and Road, do meet. The absence of
    // reports therefore comes from neither being a trigger, and the world's pair count leaves such
    // contacts out too.
    Col(car)->SetIsTrigger(false);
    SceneObject* block = engine.CreateObject("block");
    block->AddComponent<CircleCollider2D>(0.3f, false);
    block->SetLayer(L::kRoad);
    Step(3);
    EXPECT_EQ(Hits(car), 0);
    EXPECT_EQ(world.TouchingPairCount(), 0u);
}

} // namespace
