/*
 * Tests how coins are laid, collected and given back to the pool, together with thrown coin pieces
 * and the glints of FeedbackCoin. PickupTest adds a physics world and a game manager to the shared
 * coin fixture, so a body driven through a pickup sets off the whole chain: payment, mission
 * report, haptic tap and one coin flying to the counter. LayPickup and DriveThrough stage that
 * chain, while other tests call the collecting or recycling code directly. Some of the state is
 * static and outlives a test, so it is reset, unsubscribed or compared with its earlier value.
 */
#include "CoinFixture.h"
#include "car/Car.h"
#include "common/GameLayers.h"
#include "common/GameSettings.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiText.h"
#include "feedback/FeedbackCoin.h"
#include "feedback/RubyItem.h"
#include "feedback/UIRubyPiece.h"
#include "game/GameManager.h"
#include "platform/Haptics.h"
#include "progress/MissionsManager.h"
#include "track/RoadObject.h"
#include "track/RoadTemplates.h"

using namespace coins_test;
using CorvidGames::Haptic::HapticFeedback;
using CorvidGames::Haptic::iOSFeedbackType;

namespace {

class PickupTest : public CoinFixture {
protected:
    td::PhysicsWorld physics{&engine};
    GameSettings settings;
    GameManager* gm = nullptr;
    std::vector<std::pair<MissionsType, int>> missions;
    td::ListenerId missionListener = 0;

    PickupTest() {
        gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        gm->Settings = &settings;
        gm->CurrencyPanel = &counter();
        // The listener captures this and the event is static, so the destructor has to remove it;
        // otherwise a later report would call into a destroyed fixture.
        missionListener =
            MissionsManager::Reported().Add([this](MissionsType t, int n) { missions.emplace_back(t, n); });
        // A static count that would otherwise carry over from an earlier test.
        RubyItem::CollectedRubys = 0;
        Frame();
    }
    ~PickupTest() override { MissionsManager::Reported().Remove(missionListener); }

    // Takes a coin from the pool and detaches it from its parent, so that it stands in the world
    // on its own. A coin that nobody collects has to be given back with Deactivate().
    RubyItem* LayPickup(td::Vec2 at) {
        RubyItem* item = pool->GetPooledObject<RubyItem>();
        item->Object().SetParent(nullptr);
        item->Object().SetPosition({at, 0});
        return item;
    }
    // A body driven through the pickup on the next physics step.
    void DriveThrough(td::Vec2 at, const char* tag) {
        td::SceneObject* car = engine.CreateObject("Car");
        car->SetTag(tag);
        car->SetLayer(GameLayers::kCar);
        car->SetPosition({at + td::Vec2{0, -1.5f}, 0});
        auto* body = car->AddComponent<td::RigidBody2D>(td::BodyType::Dynamic);
        // Without gravity the body keeps a straight course up through the pickup.
        body->SetGravityScale(0);
        car->AddComponent<td::BoxCollider2D>(td::Vec2{0.6f, 1.0f});
        // At 6 units a second, 40 frames cover 4 units: from 1.5 below the pickup to 2.5 beyond
        // it.
        body->SetVelocity({0, 6});
        Frame(40);
    }
    int Stored() { return prefs->GetInt(VexUserDataManager::CurrencyKey, -1); }
};

} // namespace

// Driving through a coin pays it at once (double in fever), counts it and flies one coin to the counter.
TEST_F(PickupTest, ThePlayersCarCollectsACoinForTwoOrFourInFever) {
    struct Case {
        const char* tag;
        bool fever;
        int paid;
    };
    const Case cases[] = {{Car::kCarTag, false, 2}, {Car::kCarTag, true, 4}, {Car::kAICarTag, false, 0}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The rows share one game manager, so fever is switched to match the row. With these
        // settings two perfect results start it and one failure ends it, and the assertion below
        // makes sure of that.
        if (c.fever && !gm->IsFeverMode()) {
            gm->PerfectSuccess();
            gm->PerfectSuccess();
        }
        if (!c.fever && gm->IsFeverMode()) gm->PerfectFail();
        ASSERT_EQ(gm->IsFeverMode(), c.fever);
        missions.clear();
        // Balance, count and taps run on from row to row, so each row is judged by the difference.
        const int before = Stored();
        const int collected = RubyItem::CollectedRubys;
        const int taps = HapticFeedback::Instance().Count(iOSFeedbackType::ImpactLight);
        std::vector<std::uint64_t> landed;
        // The callback holds a reference to landed, which lives for one row only, so it is removed
        // before the row ends.
        const td::ListenerId id = flow().OnRubyReach.Add([&](std::uint64_t v) { landed.push_back(v); });

        // Each row has its own lane at x = 0, 3 or 6, because the cars of earlier rows are still
        // in the world.
        const td::Vec2 at{3.0f * static_cast<float>(i), 1};
        RubyItem* item = LayPickup(at);
        DriveThrough(at, c.tag);

        const bool taken = c.paid > 0;
        EXPECT_EQ(Stored(), before + c.paid) << c.tag;
        EXPECT_EQ(counter().valueText->Text(), std::to_string(before + c.paid));
        EXPECT_EQ(RubyItem::CollectedRubys, collected + (taken ? 1 : 0));
        EXPECT_EQ(HapticFeedback::Instance().Count(iOSFeedbackType::ImpactLight), taps + (taken ? 1 : 0));
        if (taken) {
            ASSERT_FALSE(missions.empty());
            // The report carries the amount paid, 2 or 4, and not the number of coins picked up.
            EXPECT_EQ(missions.back(), std::make_pair(MissionsType::RubiesCollected, c.paid));
            // The coin may already have landed during the 40 frames of the drive, so flying and
            // landed coins are added up.
            EXPECT_EQ(RubiesOut().size() + landed.size(), 1u) << "one coin flies to the counter";
            UntilLanded();
            EXPECT_EQ(landed, std::vector<std::uint64_t>{0}) << "the flying copy carries nothing";
            EXPECT_EQ(Stored(), before + c.paid) << "and pays nothing more when it lands";
            EXPECT_FALSE(item->Object().ActiveSelf()) << "a collected coin pops and goes back to the pool";
            EXPECT_EQ(item->Object().LocalScale().x, 1.0f) << "ready to be laid again";
        } else {
            EXPECT_TRUE(missions.empty());
            EXPECT_TRUE(RubiesOut().empty());
        }
        flow().OnRubyReach.Remove(id);
        // Needed for the AI car's row, where the pickup is still lying there.
        item->Deactivate();
    }
}

TEST_F(PickupTest, CollectingPlaysTheCoinSound) {
    // Calls the collecting code directly, with no car or physics contact involved.
    RubyItem* item = LayPickup({0, 0});
    item->RubyCollected();
    EXPECT_EQ(CoinSounds(), 1);
}

// Straights lay their coins from the pool; recycling the piece gives every coin back, collected or not.
TEST_F(PickupTest, ARoadPieceLaysPooledCoinsAndGivesThemBack) {
    td::SceneObject* roadObj = RoadTemplates::BuildDirectRoad(nullptr, nullptr);
    auto* road = roadObj->GetComponent<RoadObject>();
    road->ShowGolds(4);
    ASSERT_EQ(road->activeRubies.size(), 4u);
    for (CorvidGames::PoolableObject* p : road->activeRubies) {
        EXPECT_NE(dynamic_cast<RubyItem*>(p), nullptr);
        EXPECT_EQ(p->Object().Parent(), roadObj);
        EXPECT_TRUE(p->Object().ActiveInHierarchy());
    }
    Frame();
    static_cast<RubyItem*>(road->activeRubies[1])->Object().SetActive(false); // collected
    // Copied first, so the checks below do not depend on what WashOut does to the road's own list.
    std::vector<CorvidGames::PoolableObject*> laid = road->activeRubies;
    road->WashOut();
    for (CorvidGames::PoolableObject* p : laid) {
        // Giving back means both: the coin hangs under the pool again and is inactive, including
        // the one switched off earlier.
        EXPECT_EQ(p->Object().Parent(), &pool->Object());
        EXPECT_FALSE(p->Object().ActiveSelf());
    }
}

TEST_F(PickupTest, AThrownPieceFallsAndGoesBackToThePool) {
    UIRubyPiece* piece = pool->GetPooledObject<UIRubyPiece>();
    piece->Object().SetParent(&hud.canvas->Object(), false);
    piece->StartAnimation();
    const td::Vec3 p = piece->Object().LocalPosition();
    // The starting place is checked as a range whose lower end counts and whose upper end does
    // not: x may be -300 but not 300.
    EXPECT_GE(p.x, -300);
    EXPECT_LT(p.x, 300);
    EXPECT_GE(p.y, -300);
    EXPECT_LT(p.y, 200);
    const float s = piece->Object().LocalScale().x;
    EXPECT_GE(s, 0.5f);
    EXPECT_LE(s, 1.0f);
    EXPECT_LE(std::abs(piece->Object().LocalRotation()), 45.0f);
    EXPECT_GT(piece->velocity.y, 0) << "thrown upwards";
    Frame(15);
    EXPECT_TRUE(piece->Object().ActiveSelf()) << "still in the air";
    // Starts at 15 for the frames already run, so the limit of 300 means 5 s from the throw.
    int frames = 15;
    while (piece->Object().ActiveSelf() && frames < 300) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(piece->Object().ActiveSelf()) << "fallen below the screen within " << frames << " frames";
    EXPECT_EQ(piece->Object().Parent(), &pool->Object());
}

// Needs no coin fixture: ApplyShine is static and works on the three renderers passed to it.
TEST(FeedbackCoinTest, TheThreeGlintsTakeTurns) {
    td::Engine engine;
    td::SpriteRenderer* glints[3];
    for (auto*& g : glints)
        g = engine.CreateObject("Glint")->AddComponent<td::SpriteRenderer>();
    struct Case {
        float v, a, b, c;
    };
    // The rows fit opacities of v, 1 - v and v - 0.3: at 0.65 the first glint has 0.65 and the
    // other two meet at 0.35.
    const Case cases[] = {{0.3f, 0.3f, 0.7f, 0}, {1, 1, 0, 0.7f}, {0.65f, 0.65f, 0.35f, 0.35f}};
    for (const Case& k : cases) {
        FeedbackCoin::ApplyShine(k.v, glints[0], glints[1], glints[2]);
        EXPECT_NEAR(glints[0]->GetColor().a, k.a, 1e-5f) << k.v;
        EXPECT_NEAR(glints[1]->GetColor().a, k.b, 1e-5f) << k.v;
        EXPECT_NEAR(glints[2]->GetColor().a, k.c, 1e-5f) << k.v;
    }
}
