/*
 * Follows the number painted on a turn from faint to lit and back to the pool. A real curved road
 * is built on top of the feedback fixture, and the tests call its trigger handler with tagged
 * colliders instead of driving a car through it. The game manager's streak decides the lit colour,
 * so the streak is built before the trigger is called.
 */
#include "FeedbackFixture.h"
#include "car/Car.h"
#include "engine/core/Tween.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleEmitter.h"
#include "feedback/EncourageColorHelper.h"
#include "feedback/PointCollider.h"
#include "feedback/PointIndexText.h"
#include "track/CurvedRoad.h"
#include "track/RoadTemplates.h"
#include "track/TrackArt.h"
#include <algorithm>

using namespace feedback_test;

namespace {

struct IndexPointTest : FeedbackTest {
    td::PhysicsWorld physics{&engine};
    // Held by the fixture for the whole test, since the road builder receives only a raw pointer.
    std::shared_ptr<const TrackArt> art = TrackArt::Paint({});
    CurvedRoad* turn = nullptr;

    void SetUp() override {
        FeedbackTest::SetUp();
        turn = RoadTemplates::BuildCurvedRoad(nullptr, art.get())->GetComponent<CurvedRoad>();
        engine.Tick(1.0f / 60);
    }
    // Only the tag differs between the player's car and an opponent; the box is the same, so the
    // tag decides the outcome.
    td::Collider2D& CarCollider(const char* tag) {
        td::SceneObject* car = engine.CreateObject(tag);
        car->SetTag(tag);
        return *car->AddComponent<td::BoxCollider2D>(td::Vec2{1, 2}, true);
    }
    void FeverStreakOf(int n) {
        for (int i = 0; i < n; ++i)
            gm->PerfectSuccess();
        Run(1.0f); // the counter's sounds end
    }
};

TEST_F(IndexPointTest, NumberRestsFaintThenTheCarLightsItInTheStreakColour) {
    turn->SetFlick(true);
    turn->SetPointTarget(12, td::Color::Hex(0x336699));
    PointIndexText* number = turn->RoadIndexText;
    ASSERT_NE(number, nullptr);
    ASSERT_EQ(turn->indexPoint->PointIndex, number);
    EXPECT_EQ(number->Text(), "12");
    EXPECT_EQ(number->Index(), 12);
    EXPECT_EQ(number->GetColor(), td::Color::Hex(0x336699).WithAlpha(0.3f));
    const td::Vec3 rest = number->Object().LocalScale(); // cancels the mirroring of a left turn

    // Six successes fall in the 5 to 9 band, hence the middle streak colour expected below.
    FeverStreakOf(6);
    turn->indexPoint->OnTriggerEnter2D(CarCollider(Car::kAICarTag));
    EXPECT_EQ(number->GetColor().a, 0.3f) << "opponents do not light the player's numbers";

    turn->indexPoint->OnTriggerEnter2D(CarCollider(Car::kCarTag));
    EXPECT_EQ(number->GetColor(), kIndexColors[EncourageColorHelper::kStreakMid].WithAlpha(1));
    // Checked before any tick, while the pop is at its largest. It is measured against the resting
    // scale because a mirrored turn has a negative factor there.
    EXPECT_FLOAT_EQ(number->Object().LocalScale().x, rest.x * PointIndexText::kLitPop);
    EXPECT_TRUE(number->indexEmitter->IsPlaying());
    EXPECT_EQ(number->indexEmitter->StartColor(), number->GetColor());
    const std::vector<std::string> sounds = Playing();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "DriftIndex"), sounds.end());
    Run(0.3f);
    EXPECT_EQ(number->Object().LocalScale(), rest) << "popped back, still unmirrored";
}

TEST_F(IndexPointTest, GivenBackMidPopStopsTheLightUpAndNewLayersReachTheBurst) {
    turn->SetPointTarget(3, td::Color::White());
    PointIndexText* number = turn->RoadIndexText;
    number->LightText();
    // One frame leaves the pop unfinished, so washing the road out has a running tween to stop.
    // Left alone, it would go on scaling a number already given back.
    engine.Tick(1.0f / 60);
    ASSERT_TRUE(td::Tween::IsTweening(&number->Object()));
    turn->WashOut();
    EXPECT_FALSE(td::Tween::IsTweening(&number->Object()));

    turn->TransformSortLayer("OverRoad");
    EXPECT_EQ(number->text->SortingLayerName(), "OverRoad");
    EXPECT_EQ(number->indexEmitter->SortingLayerName(), "OverRoad");
}

} // namespace
