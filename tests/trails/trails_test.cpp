// Tyre marks, the car's light trail, the unscaled emitter, the speed lines and
// the speed gauge, on a headless endless track with the game's own builders.
#include "car/Car.h"
#include "car/CarTachometer.h"
#include "car/ParticleSystemUnscaledTime.h"
#include "car/SpeedParticle.h"
#include "car/WheelTrail.h"
#include "common/GameSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiText.h"
#include "framework/ObjectPooler.h"
#include "framework/TypeKey.h"
#include "game/GameManager.h"
#include "game/InputManager.h"
#include "scenes/CarEffects.h"
#include "scenes/TrackScene.h"
#include "track/RoadFactory.h"
#include "track/RoadObject.h"
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

using td::Color;

// Plays short scenes on a built track with a fixed frame step and checks how the car's effects
// start, change and fade. The TrailsTest fixture owns the engine, the track and the game manager,
// and the other fixtures extend it with touch input or test parameters. Tests call the car or the
// manager directly, advance time with Tick or TickSeconds, then read parents, alphas, rates and
// counts. Tyre marks travel from the pooler to the car, from there to the car's own parent while
// they fade, and back to the pooler.
constexpr float kFrame = 1.0f / 60.0f;

// Member order matters: physics and render take the engine's address, so the engine is declared
// before them and destroyed after them.
struct TrailsTest : ::testing::Test {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    td::Engine engine;
    td::PhysicsWorld physics{&engine};
    td::RenderSystem render{&engine}; // no device: trails and particles still advance
    GameSettings settings;
    TrackScene track;
    GameManager* gm = nullptr;

    void SetUp() override {
        // The current store is a plain pointer to a member of this fixture, so TearDown resets it
        // before the member is destroyed.
        td::Prefs::SetCurrent(prefs.get());
        // A fixed seed makes random choices repeat from run to run.
        td::Random::InitState(3);
        settings.TireTrailMin = Color{0.1f, 0.1f, 0.12f, 0.7f};
        settings.CarTrailMin = 0.15f;
        settings.CarTrailMax = 0.9f;
        TrackSetup setup;
        setup.opponentSlots = 0;
        track = BuildTrack(engine, setup);
        gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        // The manager keeps the address of the fixture's settings, so tests can read the same
        // values they expect it to use.
        gm->Settings = &settings;
        gm->car = track.playerCar;
        gm->cars = {track.playerCar};
        Tick();
    }
    void TearDown() override {
        // Time scale and layers are global state. One test stops time altogether, and without this
        // reset the next one would start with a standing clock.
        td::Time::SetTimeScale(1);
        td::PhysicsLayers::ResetToDefaults();
        td::Prefs::SetCurrent(nullptr);
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Tick(kFrame);
    }
    // Adding a half rounds to the nearest frame. Without it, a quotient such as 2.9999 for 0.05
    // seconds would be cut to two frames instead of three.
    void TickSeconds(float s) { Tick(static_cast<int>(s / kFrame + 0.5f)); }

    Car& CarRef() const { return *track.playerCar; }
    // Returns the pool's own list, so its size shows growth as soon as it happens.
    std::vector<CorvidGames::PoolableObject*>& Marks() const {
        return track.pooler->PoolDictionary[CorvidGames::QualifiedTypeNameOf<WheelTrail>()];
    }
    int IdleMarks() const {
        int n = 0;
        for (auto* p : Marks())
            if (!p->Object().ActiveInHierarchy()) ++n;
        return n;
    }
};

// Holds and releases pairs faster than they fade until the pool runs out, then lets everything
// return and checks that later drifts reuse it. The arithmetic needs an even pool size: with 6
// marks, 6 / 2 + 1 = 4 pairs use 8 marks, which is 6 + 2.
TEST_F(TrailsTest, DriftsReuseIdleMarksAndGrowThePoolOnlyWhenNoneIsIdle) {
    Car& car = CarRef();
    const std::size_t pooled = Marks().size();
    ASSERT_GE(pooled, 4u);

    car.StartDriftTrails();
    ASSERT_TRUE(car.HasDriftTrails());
    WheelTrail* firstLeft = car.leftActiveTrail;
    EXPECT_NE(car.leftActiveTrail, car.rightActiveTrail);
    EXPECT_EQ(car.leftActiveTrail->Object().Parent(), &car.Object());
    car.StartDriftTrails(); // a second frame of the same hold takes nothing more
    EXPECT_EQ(car.leftActiveTrail, firstLeft);
    EXPECT_EQ(IdleMarks(), static_cast<int>(pooled) - 2);

    // Releases and new holds within the fade delay: every older pair keeps fading on its own.
    std::set<WheelTrail*> used;
    const int pairsToExhaust = static_cast<int>(pooled) / 2 + 1;
    for (int i = 0; i < pairsToExhaust; ++i) {
        // The first pass still has the pair taken above, so it releases that one instead of
        // starting another.
        if (!car.HasDriftTrails()) car.StartDriftTrails();
        used.insert(car.leftActiveTrail);
        used.insert(car.rightActiveTrail);
        car.FinalizeDriftTrails();
        EXPECT_FALSE(car.HasDriftTrails());
        // Ten frames are a sixth of a second. All the passes together must fit inside the fade
        // delay, or the first pair would come home and be reused before the pool is exhausted.
        Tick(10);
    }
    // One pair more than the pool held: it grew by exactly that pair.
    EXPECT_EQ(Marks().size(), pooled + 2);
    // A set drops duplicates, so this size also proves that no mark was handed out twice while it
    // was fading.
    EXPECT_EQ(used.size(), pooled + 2);

    // The extra tenth of a second covers frame rounding, so that the last pair released is home as
    // well.
    TickSeconds(WheelTrail::kFadeDelay + WheelTrail::kFadeTime + 0.1f);
    EXPECT_EQ(IdleMarks(), static_cast<int>(pooled) + 2);
    for (auto* p : Marks())
        EXPECT_EQ(p->Object().Parent(), &track.pooler->Object());

    // With idle marks back in the pool, drifts take those and make no new objects.
    for (int i = 0; i < 3; ++i) {
        car.StartDriftTrails();
        // Membership in the set shows that an old mark was taken, which an unchanged pool size
        // alone would not tell for each side.
        EXPECT_EQ(used.count(car.leftActiveTrail), 1u);
        EXPECT_EQ(used.count(car.rightActiveTrail), 1u);
        car.FinalizeDriftTrails();
        TickSeconds(WheelTrail::kFadeDelay + WheelTrail::kFadeTime + 0.1f);
    }
    EXPECT_EQ(Marks().size(), pooled + 2);
}

TEST_F(TrailsTest, AReleaseLeavesTheMarksWhereTheyWereDrawnToFadeAndStopsTheSmoke) {
    Car& car = CarRef();
    car.StartDriftTrails();
    // The rates are set by hand so that the release has something to bring down to zero.
    car.smokeParticle->SetRateOverTime(2.5f);
    car.perfectSmokeParticle->SetRateOverTime(2.5f);
    WheelTrail* left = car.leftActiveTrail;
    WheelTrail* right = car.rightActiveTrail;
    // Only x and y are compared; the mark's depth may differ from the wheel's.
    EXPECT_NEAR(td::Vec2::Distance(left->Object().Position().xy(), car.leftWheelPosition->Position().xy()), 0,
                1e-4f);

    // The car drives on while the marks are drawn.
    for (int i = 0; i < 30; ++i) {
        car.Object().SetPosition(car.Object().Position() + td::Vec3{0, 0.1f, 0});
        Tick();
    }
    EXPECT_GT(left->trail->PointCount(), 10);
    const td::Vec3 leftAt = left->Object().Position();

    car.FinalizeDriftTrails();
    EXPECT_EQ(car.leftActiveTrail, nullptr);
    EXPECT_EQ(car.rightActiveTrail, nullptr);
    EXPECT_EQ(car.smokeParticle->RateOverTime(), 0);
    EXPECT_EQ(car.perfectSmokeParticle->RateOverTime(), 0);
    for (WheelTrail* t : {left, right}) {
        // The marks now hang beside the car instead of under it, so they no longer move with it.
        EXPECT_EQ(t->Object().Parent(), car.Object().Parent());
        EXPECT_TRUE(t->IsFading());
    }
    // Jumping the car three units away would drag along a mark that was still attached, and the
    // position check below would catch it.
    car.Object().SetPosition(car.Object().Position() + td::Vec3{0, 3, 0});
    // Stops a tenth of a second before the delay ends, when the mark must still be in place at
    // full alpha.
    TickSeconds(WheelTrail::kFadeDelay - 0.1f);
    EXPECT_EQ(left->Object().Position(), leftAt);
    EXPECT_TRUE(left->Object().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(left->trail->StartColor().a, left->initStartAlpha);

    // Half-way through the fade both ends are on their way to clear; then the mark goes home.
    TickSeconds(0.1f + WheelTrail::kFadeTime * 0.5f);
    EXPECT_LT(left->trail->StartColor().a, left->initStartAlpha);
    EXPECT_GT(left->trail->StartColor().a, 0);
    EXPECT_LT(left->trail->EndColor().a, left->initEndAlpha);
    TickSeconds(WheelTrail::kFadeTime * 0.5f + 0.05f);
    EXPECT_FALSE(left->Object().ActiveInHierarchy());
    EXPECT_FALSE(right->Object().ActiveInHierarchy());
    // Back in the pool with its authored alphas.
    EXPECT_FLOAT_EQ(left->trail->StartColor().a, left->initStartAlpha);
    EXPECT_FLOAT_EQ(left->trail->EndColor().a, left->initEndAlpha);
}

// Driven through the car's own frame step: a hold that circles the first curve draws marks and
// smoke; letting go leaves the marks and stops the smoke.
struct DrivenTrailsTest : TrailsTest {
    td::InputSystem input;
    void SetUp() override {
        // Registered before the base SetUp, because that already ticks the engine.
        engine.AddSystem(&input);
        TrailsTest::SetUp();
        engine.CreateObject("InputManager")->AddComponent<InputManager>();
        Tick();
        gm->StartGame();
    }
    void TearDown() override {
        // The input system belongs to this derived fixture and is destroyed before the engine in
        // the base, so the engine has to let go of it first.
        engine.RemoveSystem(&input);
        TrailsTest::TearDown();
    }
};

TEST_F(DrivenTrailsTest, AHoldThatCirclesDrawsMarksAndTheReleaseLeavesThem) {
    Car& car = CarRef();
    input.InjectTouchBegin(1, {360, 640});
    // Waits at most 360 frames, six seconds, for the car to reach the curve; the assertion below
    // fails if it never starts turning.
    for (int i = 0; i < 60 * 6 && !car.IsRotationStarted; ++i)
        Tick();
    ASSERT_TRUE(car.IsRotationStarted);
    Tick(30);
    ASSERT_TRUE(car.HasDriftTrails());
    WheelTrail* left = car.leftActiveTrail;
    EXPECT_GT(left->trail->PointCount(), 5);
    // The sum accepts either kind of smoke, since the test does not care which one this turn
    // earns.
    EXPECT_GT(car.smokeParticle->RateOverTime() + car.perfectSmokeParticle->RateOverTime(), 0);

    input.InjectTouchEnd(1, {360, 640});
    Tick(4); // the lift reaches the input manager, then the car
    // Makes sure the run is still going, so that the marks were dropped by the lifted finger and
    // not by the end of the game.
    ASSERT_FALSE(gm->IsFinished());
    EXPECT_FALSE(car.HasDriftTrails());
    EXPECT_TRUE(left->IsFading());
    EXPECT_NE(left->Object().Parent(), &car.Object());
    EXPECT_EQ(car.smokeParticle->RateOverTime(), 0);
    EXPECT_EQ(car.perfectSmokeParticle->RateOverTime(), 0);
}

// KillCar has to release held marks just as a lifted finger does, so that they fade where the
// crash happened.
TEST_F(TrailsTest, ACrashLeavesTheMarksAndLightsTheSmokeAndFire) {
    Car& car = CarRef();
    gm->StartGame();
    car.StartDriftTrails();
    WheelTrail* left = car.leftActiveTrail;
    car.KillCar();
    EXPECT_FALSE(car.HasDriftTrails());
    EXPECT_TRUE(left->IsFading());
    EXPECT_NE(left->Object().Parent(), &car.Object());
    EXPECT_TRUE(car.burningSmokeParticle->IsEmitting());
    EXPECT_TRUE(car.burningParticle->IsEmitting());

    // The revival puts both out and clears them.
    car.ReviveCar();
    EXPECT_FALSE(car.burningSmokeParticle->IsAlive());
    EXPECT_FALSE(car.burningParticle->IsAlive());
}

TEST_F(TrailsTest, LiveMarksFollowTheCarsDrawingLayer) {
    Car& car = CarRef();
    car.StartDriftTrails();
    car.ChangeSortingLayerOfCar(Car::kUpperLayer);
    EXPECT_EQ(car.leftActiveTrail->trail->SortingLayerName(), Car::kUpperLayer);
    EXPECT_EQ(car.rightActiveTrail->glow->SortingLayerName(), Car::kUpperLayer);
    car.FinalizeDriftTrails();
    // The first pair is still fading, so this takes other marks. They were not attached when the
    // layer changed and must get it from the car as they are spawned.
    car.StartDriftTrails();
    EXPECT_EQ(car.leftActiveTrail->trail->SortingLayerName(), Car::kUpperLayer);
}

// ---------------------------------------------------------------- the fever dial

class TrailColourTest : public TrailsTest, public ::testing::WithParamInterface<float> {};

// Dial 0 gives the settings' minimum colour, 1 the level's colour, and 0.4 a mix with 40 percent
// of the level's.
TEST_P(TrailColourTest, TyreMarksAndTheCarTrailFollowTheFeverDial) {
    const float dial = GetParam();
    Car& car = CarRef();
    const Color level = track.factory->GetCurrentLevelColor();
    const Color expected = Color::Lerp(settings.TireTrailMin, level, dial);
    // Alpha is left out because the marks keep their authored alphas whatever the dial says; those
    // are checked separately.
    auto sameRgb = [](Color a, Color b) {
        EXPECT_NEAR(a.r, b.r, 1e-4f);
        EXPECT_NEAR(a.g, b.g, 1e-4f);
        EXPECT_NEAR(a.b, b.b, 1e-4f);
    };

    car.StartDriftTrails(); // live marks are recoloured at once
    gm->OnFeverDialChange(dial);
    WheelTrail* live = car.leftActiveTrail;
    sameRgb(live->trail->StartColor(), expected);
    sameRgb(live->trail->EndColor(), expected);
    EXPECT_FLOAT_EQ(live->trail->StartColor().a, live->initStartAlpha);
    EXPECT_FLOAT_EQ(live->trail->EndColor().a, live->initEndAlpha);
    // The halo is dark out of fever and at its authored strength at a full dial.
    EXPECT_GT(live->initGlowAlpha, 0);
    EXPECT_NEAR(live->glow->StartColor().a, live->initGlowAlpha * dial, 1e-4f);

    car.FinalizeDriftTrails(); // and so are marks spawned later
    car.StartDriftTrails();
    sameRgb(car.rightActiveTrail->trail->StartColor(), expected);
    EXPECT_FLOAT_EQ(car.rightActiveTrail->trail->StartColor().a, car.rightActiveTrail->initStartAlpha);

    // With the limits from SetUp, a dial of 0.4 gives 0.15 + 0.75 * 0.4 = 0.45.
    EXPECT_FLOAT_EQ(car.carTrail->Time(), td::math::Lerp(settings.CarTrailMin, settings.CarTrailMax, dial));
    // The car trail's colour is checked only after this call, while its length already follows
    // from the dial change.
    gm->UpdateFeverValues();
    sameRgb(car.carTrail->StartColor(), level);
    EXPECT_FLOAT_EQ(car.carTrail->StartColor().a, level.a);
    EXPECT_FLOAT_EQ(car.carTrail->EndColor().a, 0);
}

INSTANTIATE_TEST_SUITE_P(Dial, TrailColourTest, ::testing::Values(0.0f, 0.4f, 1.0f));

// ---------------------------------------------------------------- real-time particles

TEST_F(TrailsTest, UnscaledEmittersAdvanceWhileTimeStandsStill) {
    auto emitterOn = [&](td::SceneObject* parent, const char* name) {
        td::SceneObject* o = engine.CreateObject(name, parent);
        auto* p = o->AddComponent<td::ParticleEmitter>();
        p->SetRateOverTime(60);
        // Five seconds outlast the half second simulated here, so no particle dies and the count
        // equals the number emitted.
        p->startLifetime = 5;
        return p;
    };
    td::ParticleEmitter* withKids = emitterOn(nullptr, "WithChildren");
    td::ParticleEmitter* child = emitterOn(&withKids->Object(), "Child");
    td::ParticleEmitter* alone = emitterOn(nullptr, "Alone");
    td::ParticleEmitter* lonelyChild = emitterOn(&alone->Object(), "LonelyChild");
    withKids->Object().AddComponent<ParticleSystemUnscaledTime>();
    alone->Object().AddComponent<ParticleSystemUnscaledTime>()->withChildren = false;

    // With the scale at zero, ordinary updates get a delta of 0, so any growth must come from the
    // unscaled component.
    td::Time::SetTimeScale(0);
    Tick(30);
    EXPECT_EQ(td::Time::deltaTime(), 0);
    // Half a second of real time at 60 a second, without restarting on the way.
    EXPECT_NEAR(withKids->ParticleCount(), 30, 2);
    EXPECT_NEAR(child->ParticleCount(), 30, 2);
    EXPECT_NEAR(alone->ParticleCount(), 30, 2);
    // The control case: this child is excluded by withChildren = false, and its zero shows that an
    // emitter nobody advances really stands still.
    EXPECT_EQ(lonelyChild->ParticleCount(), 0);
}

// ---------------------------------------------------------------- speed lines

TEST_F(TrailsTest, SpeedLinesTurnWithTheRunRiseQuicklyAndDieAwaySlowly) {
    SpeedParticle* lines = BuildSpeedLines(engine, nullptr);
    track.factory->speedParticle = lines;
    td::ParticleEmitter* p = lines->Object().GetComponent<td::ParticleEmitter>();
    // at(4) throws if fewer than five roads are active, instead of reading past the list.
    RoadObject* road = track.factory->ActiveRoads().at(4);
    road->Object().SetLocalRotation(90);

    lines->StartEmitting(road);
    EXPECT_FLOAT_EQ(lines->Object().LocalRotation(), 90);
    TickSeconds(SpeedParticle::kRiseTime * 0.5f);
    // easeInSine: well under half-way at half the time.
    EXPECT_GT(p->RateOverTime(), 0);
    // A sine ease-in reaches 1 - cos(45 degrees), about 0.29 of the full rate, at half time; a
    // linear rise would be at the half.
    EXPECT_LT(p->RateOverTime(), SpeedParticle::kFullRate * 0.5f);
    TickSeconds(SpeedParticle::kRiseTime * 0.5f + 0.05f);
    EXPECT_FLOAT_EQ(p->RateOverTime(), SpeedParticle::kFullRate);
    EXPECT_GT(p->ParticleCount(), 0);

    lines->StopEmitting();
    TickSeconds(SpeedParticle::kRiseTime + 0.05f);
    // Still emitting after a time in which the rise would have finished, so the fall is the slower
    // of the two.
    EXPECT_GT(p->RateOverTime(), 0);
    // Together with the wait above this comes to kFallTime + 0.05, just past the end of the fall.
    TickSeconds(SpeedParticle::kFallTime - SpeedParticle::kRiseTime);
    EXPECT_FLOAT_EQ(p->RateOverTime(), 0);
}

// ---------------------------------------------------------------- speed gauge

struct GaugeCase {
    float speed;
    int lit;
    const char* figure;
};

class GaugeTest : public TrailsTest, public ::testing::WithParamInterface<GaugeCase> {};

// The cases fit fifteen segments spread over a speed of 20, with a started segment counted as lit:
// 10 is 7.5 segments and lights 8. The figure is cut, not rounded, as 19.9 * 12 = 238.8 shows 238.
// Beyond 20 the segments stay at 15 while the figure goes on to 300.
TEST_P(GaugeTest, LightsSegmentsUpToTheSpeedAndShowsTwelveTimesIt) {
    const GaugeCase& c = GetParam();
    gm->carTachometer = BuildCarTachometer(engine);
    CarTachometer& gauge = *gm->carTachometer;
    ASSERT_EQ(gauge.itemList.size(), 15u);
    gm->UpdateCarTachometer(c.speed);
    int lit = 0;
    for (td::SceneObject* s : gauge.itemList)
        lit += s->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(lit, c.lit);
    // The first segment stays lit even at speed 0.
    EXPECT_TRUE(gauge.itemList.front()->ActiveSelf());
    EXPECT_EQ(gauge.speedText->Text(), c.figure);
}

INSTANTIATE_TEST_SUITE_P(Speeds, GaugeTest,
                         ::testing::Values(GaugeCase{0, 1, "0"}, GaugeCase{1.2f, 1, "14"},
                                           GaugeCase{10, 8, "120"}, GaugeCase{19.9f, 15, "238"},
                                           GaugeCase{20, 15, "240"}, GaugeCase{25, 15, "300"}));

TEST_F(TrailsTest, GaugeIsBuiltHiddenAndFadesInAndOutInHalfASecond) {
    gm->carTachometer = BuildCarTachometer(engine);
    td::UiGroup* cg = gm->carTachometer->cg;
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cg->Alpha(), 0);
    gm->ShowCarTachometer();
    TickSeconds(CarTachometer::kFadeTime * 0.5f);
    // The tolerance allows for the fade landing a frame or so to either side of the midpoint.
    EXPECT_NEAR(cg->Alpha(), 0.5f, 0.05f); // linear
    TickSeconds(CarTachometer::kFadeTime * 0.5f + 0.05f);
    EXPECT_FLOAT_EQ(cg->Alpha(), 1);
    gm->HideCarTachometer();
    TickSeconds(CarTachometer::kFadeTime + 0.05f);
    EXPECT_FLOAT_EQ(cg->Alpha(), 0);
}

} // namespace
