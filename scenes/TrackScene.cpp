/*
 * Assembles the playable track: the road pools, the road factory with its colour levels, the high
 * score line, the player's car and the opponents. BuildTrack is the entry point and calls BuildCar
 * for each car; BuildCar adds physics and rope first and then, only if there is art, the pictures,
 * particles and trail. The same code therefore also builds a track without any pictures. The
 * factory receives the parent object, the line and the cars through its fields, and the returned
 * TrackScene points to the same objects.
 */
#include "scenes/TrackScene.h"
#include "car/BatCar.h"
#include "car/Car.h"
#include "car/EndLine.h"
#include "car/Obstacle.h"
#include "car/ParticleSystemUnscaledTime.h"
#include "car/PinkCar.h"
#include "car/PoliceCar.h"
#include "car/RainbowCar.h"
#include "car/Rope.h"
#include "common/ComfortFlash.h"
#include "common/GameLayers.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "framework/ObjectPooler.h"
#include "scenes/CarEffects.h"
#include "scenes/CarKinds.h"
#include "track/CurvedRoad.h"
#include "track/DirectRoad.h"
#include "track/HalfTurnRoad.h"
#include "track/RoadFactory.h"
#include "track/RoadTemplates.h"
#include "track/TrackArt.h"
#include "track/WholeCircleRoad.h"

namespace {

using td::SceneObject;
using td::Vec2;

constexpr const char* kCarLayer = "Car";
// The car's own sprite order; the other parts are placed relative to it. From back to front: halo
// and trail 14, shadow 15, rope shadow 16, rope 17, smoke and dust 18, body 20, debris 21, crash
// smoke 22, fire 23, sparks 24, flash 25. Keep the offsets apart when adding a part.
constexpr int kCarOrder = 20;

// The position is relative to the parent, so the child moves and turns with it.
SceneObject* Child(td::Engine& e, SceneObject* parent, const char* name, Vec2 at) {
    SceneObject* o = e.CreateObject(name, parent);
    o->SetLocalPosition(td::Vec3{at, 0});
    return o;
}

// Gives the emitter its shared defaults: under the car body and with the "particle" sprite.
// Callers override what differs. `playing` decides whether it runs as soon as it is enabled or
// waits to be started.
td::ParticleEmitter* Emitter(td::Engine& e, SceneObject* car, const char* name, Vec2 at, bool playing) {
    SceneObject* o = Child(e, car, name, at);
    auto* p = o->AddComponent<td::ParticleEmitter>();
    p->SetSortingLayer(kCarLayer);
    p->SetSortingOrder(kCarOrder - 2);
    p->playOnEnable = playing;
    p->sprite = td::SpriteFactory::Instance().Get("particle");
    return p;
}

Car* AddCarOfType(SceneObject& o, CarTypes type) {
    switch (type) {
    case CarTypes::PoliceCar:
        return o.AddComponent<PoliceCar>();
    case CarTypes::BatCar:
        return o.AddComponent<BatCar>();
    case CarTypes::PinkCar:
        return o.AddComponent<PinkCar>();
    case CarTypes::RainbowCar:
        return o.AddComponent<RainbowCar>();
    // A type without a case of its own becomes a plain Car, so a new kind needs a case here to get
    // its own behaviour.
    default:
        return o.AddComponent<Car>();
    }
}

// The smoke, burst, dust and crash emitters of a car.
void CarEffects(td::Engine& e, Car& car) {
    // Fills the emitter fields of the car. The drift smokes and the dust run from the start, while
    // the transition burst and the crash effects wait for a call. Sparks and flash have no field
    // on the car: they are reached only as children of the crash smoke.
    SceneObject* o = &car.Object();
    // Tyre smoke: the car sets the rates while it drifts.
    car.smokeParticle = Emitter(e, o, "Smoke", {0, -0.45f}, true);
    // The emitter is already running with nothing to emit, so raising the rate is enough to make
    // smoke.
    car.smokeParticle->SetRateOverTime(0);
    // Few puffs a second: each one is large and lives long enough to overlap the next.
    car.smokeParticle->startLifetime = {0.9f, 1.5f};
    car.smokeParticle->startSpeed = {0.2f, 0.6f};
    car.smokeParticle->startSize = {0.4f, 0.65f};
    car.smokeParticle->sizeOverLifeEnd = 2.8f;
    car.smokeParticle->drag = 0.8f;
    car.smokeParticle->angularVelocity = {-60.0f, 60.0f};
    car.smokeParticle->sprite = td::SpriteFactory::Instance().Get("circle_soft");
    car.smokeParticle->SetStartColor(td::Color{0.85f, 0.86f, 0.9f, 0.32f});

    car.perfectSmokeParticle = Emitter(e, o, "PerfectSmoke", {0, -0.45f}, true);
    car.perfectSmokeParticle->SetRateOverTime(0);
    car.perfectSmokeParticle->startLifetime = {0.5f, 0.9f};
    car.perfectSmokeParticle->startSpeed = {0.3f, 0.8f};
    car.perfectSmokeParticle->startSize = {0.3f, 0.55f};
    car.perfectSmokeParticle->sizeOverLifeEnd = 2.0f;
    // Additive blending makes this smoke glow on the road, while the plain smoke above covers it.
    // Both leave the same point behind the car.
    car.perfectSmokeParticle->blend = td::BlendMode::Additive;
    car.perfectSmokeParticle->SetStartColor(td::Color{1.0f, 0.85f, 0.45f, 0.6f});
    // Tyre smoke keeps curling while the tutorial holds the game still.
    for (td::ParticleEmitter* smoke : {car.smokeParticle, car.perfectSmokeParticle})
        smoke->Object().AddComponent<ParticleSystemUnscaledTime>();

    // The burst of a colour-level transition.
    car.perfectParticle = Emitter(e, o, "TransitionBurst", {0, 0}, false);
    // With lives of 0.3 to 0.6 s, 40 a second keeps about 12 to 24 sparks alive while it plays.
    car.perfectParticle->SetRateOverTime(40);
    car.perfectParticle->startSpeed = {2.0f, 4.0f};
    car.perfectParticle->startSize = {0.08f, 0.16f};
    car.perfectParticle->startLifetime = {0.3f, 0.6f};
    car.perfectParticle->blend = td::BlendMode::Additive;
    car.perfectParticle->sprite = td::SpriteFactory::Instance().Get("spark");

    car.dustParticle = Emitter(e, o, "Dust", {0, -0.5f}, true);
    // A faint constant trace: 3 a second living 0.4 to 0.7 s means one or two puffs at a time.
    car.dustParticle->SetRateOverTime(3);
    car.dustParticle->startLifetime = {0.4f, 0.7f};
    car.dustParticle->startSpeed = {0.1f, 0.3f};
    car.dustParticle->startSize = {0.12f, 0.22f};
    car.dustParticle->SetStartColor(td::Color{0.7f, 0.7f, 0.75f, 0.25f});

    // The root of the crash effects: fire, sparks, flash and debris are its children. Moving one
    // of them out would cut it off from the call that plays them together.
    car.burningSmokeParticle = Emitter(e, o, "CrashSmoke", {0, 0.2f}, false);
    // At 16 a second and lives of 1.4 to 2.2 s, roughly 22 to 35 puffs hang over the wreck.
    car.burningSmokeParticle->SetRateOverTime(16);
    car.burningSmokeParticle->startLifetime = {1.4f, 2.2f};
    car.burningSmokeParticle->startSpeed = {0.3f, 0.9f};
    car.burningSmokeParticle->startSize = {0.5f, 0.8f};
    car.burningSmokeParticle->sizeOverLifeEnd = 3.0f;
    car.burningSmokeParticle->startColorA = td::Color{0.2f, 0.2f, 0.23f, 0.6f};
    car.burningSmokeParticle->startColorB = td::Color{0.5f, 0.49f, 0.53f, 0.45f};
    car.burningSmokeParticle->sprite = td::SpriteFactory::Instance().Get("circle_soft");
    car.burningSmokeParticle->angularVelocity = {-40.0f, 40.0f};
    // Crash smoke and fire rise over the wreck rather than hiding under it.
    car.burningSmokeParticle->SetSortingOrder(kCarOrder + 2);
    car.burningSmokeParticle->gravity = {0.2f, 1.2f};
    car.burningSmokeParticle->drag = 0.8f;

    // The fire hangs under the smoke, so playing the smoke with its children lights both.
    car.burningParticle = Emitter(e, &car.burningSmokeParticle->Object(), "CrashFire", {0, 0}, false);
    car.burningParticle->SetRateOverTime(30);
    car.burningParticle->startLifetime = {0.25f, 0.5f};
    car.burningParticle->startSpeed = {0.4f, 1.2f};
    car.burningParticle->startSize = {0.2f, 0.35f};
    car.burningParticle->blend = td::BlendMode::Additive;
    car.burningParticle->startColorA = td::Color{1.0f, 0.55f, 0.1f, 0.9f};
    car.burningParticle->startColorB = td::Color{1.0f, 0.85f, 0.3f, 0.9f};
    car.burningParticle->SetSortingOrder(kCarOrder + 3);
    // With 30 a second, lives of 0.35 to 0.7 s keep about 10 to 21 flames alive, far shorter lived
    // than the smoke above them.
    car.burningParticle->startLifetime = {0.35f, 0.7f};
    car.burningParticle->startSize = {0.3f, 0.55f};
    car.burningParticle->sizeOverLifeEnd = 0.35f;
    car.burningParticle->radius = 0.15f;
    car.burningParticle->gravity = {0.1f, 0.9f};
    car.burningParticle->colorOverLifeEnd = td::Color{1.0f, 0.25f, 0.1f, 0};

    // One shower of sparks at the impact, lit with the smoke.
    td::ParticleEmitter* sparks =
        Emitter(e, &car.burningSmokeParticle->Object(), "CrashSparks", {0, 0}, false);
    sparks->SetSortingOrder(kCarOrder + 4);
    sparks->looping = false;
    sparks->duration = 0.6f;
    // With a rate of 0 the burst is the only source of particles, and without looping it does not
    // repeat by itself. Flash and debris are set up the same way.
    sparks->SetRateOverTime(0);
    sparks->bursts = {td::ParticleBurst{0, 28, 1, 0.1f}};
    sparks->startSpeed = {2.5f, 5.5f};
    sparks->startLifetime = {0.25f, 0.55f};
    sparks->startSize = {0.05f, 0.1f};
    sparks->stretch = 0.05f;
    sparks->drag = 2.5f;
    sparks->blend = td::BlendMode::Additive;
    sparks->startColorA = td::Color{1.0f, 0.9f, 0.5f, 1};
    sparks->startColorB = td::Color{1.0f, 0.6f, 0.2f, 1};

    // The hit: one soft white flash over the wreck, gone in a fifth of a second.
    td::ParticleEmitter* flash = Emitter(e, &car.burningSmokeParticle->Object(), "CrashFlash", {0, 0}, false);
    flash->SetSortingOrder(kCarOrder + 5);
    flash->looping = false;
    flash->duration = 0.3f;
    flash->SetRateOverTime(0);
    flash->bursts = {td::ParticleBurst{0, 1, 1, 0.1f}};
    flash->startSpeed = 0;
    flash->startLifetime = 0.2f;
    flash->startSize = 3.2f;
    flash->sizeOverLifeEnd = 1.6f;
    flash->blend = td::BlendMode::Additive;
    flash->sprite = td::SpriteFactory::Instance().Get("circle_soft");
    flash->SetStartColor(td::Color{1.0f, 0.97f, 0.9f, 0.95f});
    // Fades to transparent white, so the flash dies away rather than vanishing at full strength.
    flash->colorOverLifeEnd = td::Color::White().WithAlpha(0);
    flash->Object().AddComponent<ComfortFlash>()->flash = flash;

    // Debris: tumbling shards of the body (its colour is set with the car) and of dark trim.
    car.crashDebris = Emitter(e, &car.burningSmokeParticle->Object(), "CrashDebris", {0, 0}, false);
    // Over the car body but under the smoke and fire.
    car.crashDebris->SetSortingOrder(kCarOrder + 1);
    car.crashDebris->looping = false;
    car.crashDebris->duration = 1.0f;
    car.crashDebris->SetRateOverTime(0);
    car.crashDebris->bursts = {td::ParticleBurst{0, 22, 1, 0.1f}};
    car.crashDebris->radius = 0.2f;
    car.crashDebris->startSpeed = {2.5f, 6.5f};
    car.crashDebris->startLifetime = {0.7f, 1.2f};
    car.crashDebris->startSize = {0.1f, 0.22f};
    car.crashDebris->startRotation = {0.0f, 360.0f};
    car.crashDebris->angularVelocity = {-720.0f, 720.0f};
    car.crashDebris->drag = 2.2f;
    car.crashDebris->sprite = td::SpriteFactory::Instance().Get("white");
    car.crashDebris->startColorA = td::Color{0.9f, 0.2f, 0.25f, 1};
    car.crashDebris->startColorB = td::Color{0.16f, 0.16f, 0.2f, 1};
    car.crashDebris->colorOverLifeEnd = td::Color::White().WithAlpha(0.2f);
}

} // namespace

Car* BuildCar(td::Engine& e, const char* name, bool opponent, int carId, const TrackArt* art,
              SceneObject* parent, CarTypes type) {
    // The batch stays open until the function returns, so it closes only after the car's fields
    // are filled, on the early return without art as well.
    td::Engine::AwakeBatch batch(e);
    SceneObject* o = e.CreateObject(name, parent);
    o->SetTag(opponent ? Car::kAICarTag : Car::kCarTag);
    o->SetLayer(GameLayers::kCar);
    auto* body = o->AddComponent<td::RigidBody2D>(td::BodyType::Dynamic);
    // The track is seen from above, so nothing may pull the car down the screen. With sleeping
    // off, the body stays in the simulation even while the car stands still.
    body->SetGravityScale(0);
    body->SetSleepingAllowed(false);
    auto* capsule = o->AddComponent<td::CapsuleCollider2D>(Vec2{0.5f, 1.0f},
                                                           td::CapsuleCollider2D::Direction::Vertical, true);
    Car* car = AddCarOfType(*o, type);
    o->AddComponent<Obstacle>();
    car->carClider = capsule;
    car->isOtherPlayer = opponent;
    car->carId = carId;
    // Opponents let go somewhere between these distances to a curve's out point.
    car->start = 0.3f + 0.15f * carId;
    // The window is one unit wide and moves out with the id: car 1 gets 0.45 to 1.45, car 4 gets
    // 0.9 to 1.9, so opponents do not all let go at the same point.
    car->end = car->start + 1.0f;
    // Wheels and rope are made before the art test, because a car without pictures has them too.
    car->leftWheelPosition = Child(e, o, "LeftWheel", {-0.22f, -0.35f});
    car->rightWeelPosition = Child(e, o, "RightWheel", {0.22f, -0.35f});

    SceneObject* ropeObj = Child(e, o, "Rope", {0, 0.1f});
    car->rope = ropeObj->AddComponent<Rope>();
    // The shadow hangs under the rope object, so its offset adds to the rope's: 0.1 - 0.09 puts it
    // at 0.01 in the car's own space.
    car->rope->ropeShadow = Child(e, ropeObj, "RopeShadow", {0, -0.09f});
    // Without art the car is complete for physics only. The shadow, trail and emitter fields are
    // not set here and the special dressing is skipped, so code that uses them must allow for a
    // car without them.
    if (!art) return car;

    auto* picture = o->AddComponent<td::SpriteRenderer>(td::SpriteFactory::Instance().Get("pill"));
    picture->SetSortingLayer(kCarLayer);
    picture->SetSortingOrder(kCarOrder);

    SceneObject* shadowObj = Child(e, o, "Shadow", {0, -0.17f});
    car->shadow = shadowObj->AddComponent<td::SpriteRenderer>(art->carShadow, td::Color{0, 0, 0, 0.35f});
    car->shadow->SetSortingLayer(kCarLayer);
    car->shadow->SetSortingOrder(kCarOrder - 5);
    // A soft dark halo under the car: a red car stays clear on the brightest fever road.
    SceneObject* haloObj = Child(e, o, "Halo", {0, -0.05f});
    haloObj->SetLocalScale(td::Vec3{1.7f, 1.7f, 1});
    auto* halo = haloObj->AddComponent<td::SpriteRenderer>(td::SpriteFactory::Instance().Get("circle_soft"),
                                                           td::Color{0.02f, 0, 0.06f, 0.4f});
    halo->SetSortingLayer(kCarLayer);
    halo->SetSortingOrder(kCarOrder - 6);

    // Rope and shadow get the same renderer setup and differ only in colour and order, which keeps
    // their shapes alike.
    for (SceneObject* part : {ropeObj, car->rope->ropeShadow}) {
        const bool isShadow = part != ropeObj;
        auto* r = part->AddComponent<td::SpriteRenderer>(
            art->rope, isShadow ? td::Color{0, 0, 0, 0.3f} : td::Color{0.96f, 0.95f, 0.9f, 1});
        r->SetDrawMode(td::DrawMode::Sliced);
        // The width is fixed and the length starts at 0, so no rope shows until its size is set.
        // Sliced drawing lets the length change without stretching the ends of the picture.
        r->SetSize({Rope::kWidth, 0});
        r->SetSortingLayer(kCarLayer);
        r->SetSortingOrder(isShadow ? kCarOrder - 4 : kCarOrder - 3);
    }

    CarEffects(e, *car);

    SceneObject* trailObj = Child(e, o, "Trail", {0, -0.4f});
    car->carTrail = trailObj->AddComponent<td::TrailRenderer>();
    car->carTrail->SetTime(0.3f);
    // Tapers from 0.3 to nothing and fades out along the way, so the streak has no hard end.
    car->carTrail->SetWidths(0.3f, 0);
    car->carTrail->SetColors(td::Color{1, 1, 1, 0.5f}, td::Color{1, 1, 1, 0});
    // A light streak: it brightens whatever it crosses in the level's colour.
    car->carTrail->SetBlendMode(td::BlendMode::Additive);
    car->carTrail->SetTexture(td::SpriteFactory::Instance().Get("trail")->texture);
    car->carTrail->SetSortingLayer(kCarLayer);
    car->carTrail->SetSortingOrder(kCarOrder - 6);
    // Comes last, when the renderers, emitters and trail it may change are all in place.
    DressSpecialCar(e, *car, type);
    return car;
}

void AddRoadPoolEntries(CorvidGames::ObjectPooler& pooler, const std::shared_ptr<const TrackArt>& art,
                        int roadsOnGround) {
    using CorvidGames::ObjPoolEntry;
    // Enough for every piece on the ground to be of one kind only rarely; all may grow. The turn pools
    // are sized for what an hour of endless play asks at most, so a long run does not build pieces.
    // Straights carry the level's finish line: its trigger and the line's own component.
    td::Prefab straight = [base = RoadTemplates::DirectRoadPrefab(art)](SceneObject* parent) {
        // Wraps the plain road template: the pool calls this for each straight it builds, so
        // pieces added later by growth carry the finish line parts as well.
        SceneObject* root = base(parent);
        auto* road = root->GetComponent<DirectRoad>();
        if (road && road->endLineObj) {
            // The trigger is 3 units wide across the road and 0.3 deep.
            road->endLineObj->AddComponent<td::BoxCollider2D>(Vec2{3.0f, 0.3f}, true);
            auto* line = road->endLineObj->AddComponent<EndLine>();
            // The two sides are copied from the road to the line's component, since that component
            // is added only here and knows nothing of the road by itself.
            line->EndLineLeft = road->EndLineLeft;
            line->EndLineRight = road->EndLineRight;
        }
        return root;
    };
    // Sized from the number of roads on the ground plus 2 spare, so 10 roads give 12 straights.
    // The turn pools below have fixed sizes.
    pooler.ItemsToPool.push_back(ObjPoolEntry::Of<DirectRoad>(std::move(straight), roadsOnGround + 2, true));
    pooler.ItemsToPool.push_back(
        ObjPoolEntry::Of<CurvedRoad>(RoadTemplates::CurvedRoadPrefab(art), 12, true));
    pooler.ItemsToPool.push_back(
        ObjPoolEntry::Of<HalfTurnRoad>(RoadTemplates::HalfTurnRoadPrefab(art), 4, true));
    pooler.ItemsToPool.push_back(
        ObjPoolEntry::Of<WholeCircleRoad>(RoadTemplates::WholeCircleRoadPrefab(art), 12, true));
}

TrackScene BuildTrack(td::Engine& e, const TrackSetup& setup) {
    td::Engine::AwakeBatch batch(e);
    TrackScene out;
    // Given art wins over painting new art, so several tracks can share one set. With neither,
    // `art` stays null and everything below is built without pictures.
    out.art = setup.art ? setup.art : setup.withArt ? TrackArt::Paint(setup.roadLooks) : nullptr;

    out.pooler = setup.pooler;
    if (!out.pooler) out.pooler = e.CreateObject("ObjectPooler")->AddComponent<CorvidGames::ObjectPooler>();
    // The entries are appended without looking for existing ones. A caller that passes a pooler
    // already holding them must turn this off, or each kind would be listed twice.
    if (setup.addPoolEntries) {
        AddRoadPoolEntries(*out.pooler, out.art, setup.poolCount);
        AddWheelTrailPoolEntry(*out.pooler);
    }

    out.roads = e.CreateObject("Roads");
    // The object exists with or without art, so the factory gets a valid line either way; only the
    // stripe on it depends on art.
    out.highScoreLine = e.CreateObject("HighScoreLine", out.roads);
    if (out.art) {
        auto* stripe = out.highScoreLine->AddComponent<td::SpriteRenderer>(
            td::SpriteFactory::Instance().Get("white"), td::Color::Hex(0xFFD43B, 0.85f));
        stripe->SetDrawMode(td::DrawMode::Sliced);
        stripe->SetSize({3.0f, 0.12f});
        stripe->SetSortingLayer("Road");
        stripe->SetSortingOrder(3);
    }
    // Hidden from the start; whatever places the line must also switch it on.
    out.highScoreLine->SetActive(false);

    SceneObject* factoryObj = e.CreateObject("RoadFactory");
    RoadFactory* factory = factoryObj->AddComponent<RoadFactory>();
    // Colour levels come from the setup if given, as a copy, and otherwise from the file.
    if (setup.roadLevels) {
        factory->roadLevels.List = setup.roadLevels->List;
    } else if (!factory->roadLevels.Load(setup.roadLevelsPath)) {
        td::Log::Warning("BuildTrack: the colour levels did not load; the track keeps one default level");
        // Replaces whatever a failed load may have left behind, so the list holds exactly one
        // usable level and is not empty.
        factory->roadLevels.List.assign(1, RoadLevelFeature{});
    }
    factory->roadsParent = out.roads;
    // The same number sizes the pool of straights above, so the factory and the pool agree on how
    // many roads lie on the ground.
    factory->poolCount = setup.poolCount;
    factory->highScoreLine = out.highScoreLine;
    // Until the game's background handler takes the slot, the main camera shows the colour at once.
    factory->camBackground.Set([](td::Color c, float) {
        // The camera is looked up at each call, not now, so the track may be built before a main
        // camera exists. The second argument is ignored.
        if (td::Camera* cam = td::Camera::Main()) cam->SetBackgroundColor(c);
    });
    out.factory = factory;

    out.playerCar = BuildCar(e, "PlayerCar", false, 0, out.art.get());
    out.playerCar->Object().SetPosition(td::Vec3{0, kCarStartY, 0});
    // currentCar and slot 0 must be the same car: slot 0 belongs to the player, and opponents
    // start at slot 1.
    factory->currentCar = out.playerCar;
    factory->currentCars[0] = out.playerCar;

    // Slot 0 is taken, so at most kCarSlots - 1 opponents are built, however many the setup asks
    // for.
    for (int i = 0; i < setup.opponentSlots && i + 1 < RoadFactory::kCarSlots; ++i) {
        const int id = i + 1;
        Car* ai = BuildCar(e, "OpponentCar", true, id, out.art.get());
        // A starting grid on the same road: two ahead of the player, two behind, so a race is
        // won by overtaking.
        const float x = (i % 2 == 0) ? -0.75f : 0.75f;
        // With i from 0 to 3 the places are left front, right front, left back and right back: x
        // is -0.75 or 0.75, y is 1.5 ahead of the player's start or 1.4 behind it.
        const float y = i < 2 ? kCarStartY + 1.5f : kCarStartY - 1.4f;
        ai->Object().SetPosition(td::Vec3{x, y, 0});
        factory->currentCars[static_cast<std::size_t>(id)] = ai;
        out.aiCars.push_back(ai);
        // Opponents are built and registered up front but stay inactive until a race switches them
        // on, so a solo run has them only as idle objects.
        ai->Object().SetActive(false);
    }
    return out;
}
