/*
 * Builds the pooled track pieces (straight, quarter turn, U-turn and back turn) as object trees
 * with colliders, pins, marker points and, when art is given, pictures. Each builder adds its road
 * component first, lets EntryTrigger set up the root, then hangs walls, points and surfaces below
 * it and stores pointers to them in the road component, through which the piece is driven later. A
 * null art pointer leaves out the road surfaces but keeps everything the physics needs. All
 * positions are in the piece's own space: entry at the origin, travel along +y, turns to the
 * right. The prefab functions at the end wrap the builders and share ownership of the art.
 */
#include "track/RoadTemplates.h"
#include "common/ComfortFlash.h"
#include "common/GameLayers.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "feedback/CoinTemplates.h"
#include "feedback/PointCollider.h"
#include "feedback/PointIndexText.h"
#include "track/CurvedRoad.h"
#include "track/DirectRoad.h"
#include "track/HalfTurnRoad.h"
#include "track/ObstacleCube.h"
#include "track/Pin.h"
#include "track/WholeCircleRoad.h"
#include <algorithm>
#include <cmath>

namespace RoadTemplates {

namespace {

using td::SceneObject;
using td::Vec2;

// Sorting layer names, the same strings as RoadObject::kLowerLayer and RoadObject::kUpperLayer.
// They must stay equal to those, since pieces change layers by name.
constexpr const char* kRoadLayer = "Road";
constexpr const char* kUpperLayer = "OverRoad";
// Orders within one sorting layer. The fever surface lies one above the normal surface it is
// cross-faded with, and road marks and score numbers come above both.
constexpr int kNormalOrder = 0;
constexpr int kFeverOrder = 1;
constexpr int kMarkOrder = 3;
constexpr int kNumberOrder = 4;
constexpr int kPinOrder = 50;
constexpr int kObstacleOrder = 20;
// Opponent pins are indexed by car id; id 0 is the player's, who uses RoadObject::pin.
constexpr int kCarSlots = 5;

td::Engine& E() {
    return td::Engine::Current();
}

// The position and the rotation, in degrees counter-clockwise, are relative to the parent, so
// anything made here moves, turns and mirrors with its piece.
SceneObject* Node(SceneObject* parent, const char* name, Vec2 pos, float rotation = 0) {
    SceneObject* o = E().CreateObject(name, parent);
    o->SetLocalPosition(td::Vec3{pos, 0});
    o->SetLocalRotation(rotation);
    return o;
}

// Zero degrees points along +x and angles grow counter-clockwise. With a pivot at (r, 0), 180
// degrees gives (0, 0), the piece's entry, so a right turn runs through falling angles.
Vec2 OnCircle(Vec2 centre, float radius, float deg) {
    const float a = deg * td::kDeg2Rad;
    return centre + Vec2{std::cos(a), std::sin(a)} * radius;
}

// ---- collision ----

void WallSegment(SceneObject* group, Vec2 a, Vec2 b, std::vector<SceneObject*>& layerList) {
    // The box is centred between the two points with its long axis along them. From (0, 0) to (0,
    // 2) the difference is (0, 2), which gives a centre of (0, 1) and a rotation of 90 degrees.
    const Vec2 d = b - a;
    SceneObject* o = Node(group, "Wall", (a + b) * 0.5f, std::atan2(d.y, d.x) * td::kRad2Deg);
    o->SetTag(RoadObject::kWallTag);
    o->SetLayer(GameLayers::kRoad);
    // The extra 0.04 makes each box reach 0.02 past both ends, so neighbouring boxes of a chain
    // overlap and leave no slit at the joint.
    o->AddComponent<td::BoxCollider2D>(Vec2{d.Length() + 0.04f, kWallThickness}, true);
    // The list the caller passes decides which physics layer the wall follows: layerObjects go
    // with the piece, otherLayerObjects take the opposite one.
    layerList.push_back(o);
}

void WallLine(SceneObject* group, Vec2 a, Vec2 b, std::vector<SceneObject*>& layerList) {
    WallSegment(group, a, b, layerList);
}

// A chain of boxes along an arc (degrees about centre, either direction).
void WallArc(SceneObject* group, Vec2 centre, float radius, float fromDeg, float toDeg,
             std::vector<SceneObject*>& layerList) {
    // The sweep is taken without its sign because right turns run downwards, as from 180 to 90.
    // That quarter needs at least ceil(90 / 10) = 9 boxes, and more when the arc is long compared
    // with kWallSegment.
    const float sweep = std::fabs(toDeg - fromDeg);
    const float length = sweep * td::kDeg2Rad * radius;
    // Short enough along the arc, and no more than 10 degrees each so the chords hug tight rings.
    const int n = std::max(
        {1, static_cast<int>(std::ceil(length / kWallSegment)), static_cast<int>(std::ceil(sweep / 10))});
    for (int k = 0; k < n; ++k) {
        // The signed difference keeps the direction of the arc: 180 to 90 in 9 steps gives 180 to
        // 170, then 170 to 160. The end of one step is computed like the start of the next, so the
        // boxes share their corner points.
        const float a0 = fromDeg + (toDeg - fromDeg) * k / n;
        const float a1 = fromDeg + (toDeg - fromDeg) * (k + 1) / n;
        WallSegment(group, OnCircle(centre, radius, a0), OnCircle(centre, radius, a1), layerList);
    }
}

// Both walls of a stretch of arc, in two groups switched on when the car enters.
void ArcWalls(RoadObject& road, SceneObject* root, const char* name, Vec2 centre, float radius, float fromDeg,
              float toDeg, std::vector<SceneObject*>& layerList) {
    // The group goes into road.Walls so that one switch turns both sides on or off, while the
    // single boxes go into layerList because a physics layer is set per object.
    SceneObject* group = Node(root, name, {});
    group->SetActive(false);
    // The inner ring needs a radius larger than kHalfWidth; at or below that it would shrink to
    // the centre or come out on the far side of it.
    WallArc(group, centre, radius - kHalfWidth, fromDeg, toDeg, layerList);
    WallArc(group, centre, radius + kHalfWidth, fromDeg, toDeg, layerList);
    road.Walls.push_back(group);
}

void LineWalls(RoadObject& road, SceneObject* root, const char* name, Vec2 from, Vec2 to,
               std::vector<SceneObject*>& layerList) {
    SceneObject* group = Node(root, name, {});
    group->SetActive(false);
    const Vec2 dir = (to - from).Normalized();
    // This is the direction turned 90 degrees counter-clockwise and scaled to half the road's
    // width. For a leg along (0, 1) it is (-kHalfWidth, 0), so the first wall is the left one as
    // the car drives. The two ends must differ, or there is no direction to take the sides from.
    const Vec2 side{-dir.y * kHalfWidth, dir.x * kHalfWidth};
    WallLine(group, from + side, to + side, layerList);
    WallLine(group, from - side, to - side, layerList);
    road.Walls.push_back(group);
}

void EntryTrigger(RoadObject& road) {
    SceneObject& root = road.Object();
    root.SetTag(RoadObject::kRoadTag);
    root.SetLayer(GameLayers::kRoad);
    // Every collider of the piece rides on one static body, so the physics world holds one body per
    // piece in the pool, however many walls a piece has switched on.
    root.AddComponent<td::RigidBody2D>(td::BodyType::Static);
    road.enterCollider = root.AddComponent<td::BoxCollider2D>(Vec2{kRoadWidth, kTriggerDepth}, true);
    // The shift by half the depth puts the box between y = 0 and y = kTriggerDepth. It starts at
    // the seam and does not reach back into the piece before.
    road.enterCollider->SetOffset({0, kTriggerDepth / 2});
}

// The index-point zone across the road at `deg` round the pivot, and the number shown there.
void IndexPoint(CurvedRoad& road, Vec2 pivot, float radius, float deg, bool sortChanger,
                const TrackArt* art) {
    SceneObject& root = road.Object();
    const Vec2 at = OnCircle(pivot, radius, deg);
    // Turning the zone by its own angle lays its long side along the radius, straight across the
    // road. At 90 degrees, the top of the circle, the long side stands upright.
    SceneObject* zone = Node(&root, "IndexPoint", at, deg);
    zone->SetTag("IndexPoint");
    zone->SetLayer(GameLayers::kRoad);
    // The zone is 0.2 wider than the road, 0.1 beyond each edge, so a car hugging a wall still
    // crosses it.
    zone->AddComponent<td::BoxCollider2D>(Vec2{kRoadWidth + 0.2f, kTriggerDepth}, true);
    road.indexPoint = zone->AddComponent<PointCollider>();
    road.indexPoint->IsSortChanger = sortChanger;
    // The zone follows the piece's own layer, also when it is a sort changer, because the car
    // arrives on that layer and changes only after touching it.
    road.layerObjects.push_back(zone);
    if (!art) return;
    // The number hangs from the root and not from the zone, whose rotation would otherwise tilt
    // it.
    SceneObject* number = Node(&root, "IndexNumber", at);
    auto* text = number->AddComponent<td::TextRenderer>("0", 1.2f, td::FontFace::Title);
    text->SetSortingLayer(kRoadLayer);
    text->SetSortingOrder(kNumberOrder);
    text->SetColor(td::Color::White().WithAlpha(0.3f));
    road.RoadIndexText = PointIndexText::AddTo(*text);
    road.indexPoint->PointIndex = road.RoadIndexText;
}

// ---- pins ----

Pin* MakePin(SceneObject* parent, const char* name, Vec2 at, const TrackArt* art) {
    SceneObject* o = Node(parent, name, at);
    Pin* pin = o->AddComponent<Pin>();
    pin->pinJoint = o->AddComponent<td::HingeJoint2D>();
    if (art) {
        // The picture is a child at the pin's own position, so scaling it leaves the joint's
        // object alone. Pins built without art have no such child.
        SceneObject* picture = Node(o, "Picture", {});
        auto* r = picture->AddComponent<td::SpriteRenderer>(art->pin);
        r->SetSortingLayer(kUpperLayer);
        r->SetSortingOrder(kPinOrder);
        pin->picture = picture;
    }
    return pin;
}

void Pins(RoadObject& road, Vec2 pivot, const TrackArt* art) {
    SceneObject& root = road.Object();
    road.PivotPoint = Node(&root, "PivotPoint", pivot);
    road.pin = MakePin(&root, "Pin", pivot, art);
    // Opponents' pins hold their cars without a picture of their own.
    road.Pins.assign(kCarSlots, nullptr);
    // Slot 0 stays null, so looking up an opponent pin by id 0 finds none. All the pins share the
    // pivot, which makes every car circle the same centre.
    for (int id = 1; id < kCarSlots; ++id)
        road.Pins[static_cast<std::size_t>(id)] = MakePin(&root, "OpponentPin", pivot, nullptr);
}

// ---- pictures ----

td::SpriteRenderer* Picture(SceneObject* o, const td::SpritePtr& sprite, const char* layer, int order) {
    auto* r = o->AddComponent<td::SpriteRenderer>(sprite);
    r->SetSortingLayer(layer);
    r->SetSortingOrder(order);
    return r;
}

td::SpriteRenderer* Strip(SceneObject* o, const td::SpritePtr& sprite, float length, const char* layer,
                          int order) {
    td::SpriteRenderer* r = Picture(o, sprite, layer, order);
    // Tiling repeats the surface pattern along the strip, so one sprite serves legs of any length
    // without being stretched.
    r->SetDrawMode(td::DrawMode::Tiled);
    r->SetSize({kRoadWidth, length});
    return r;
}

// A straight stretch of surface from `from` along `deg` (0 = +y), in both looks.
void StraightSurface(RoadObject& road, SceneObject* parent, const char* name, Vec2 from, float deg,
                     float length, const RoadSkinArt& skin, const char* layer) {
    // The strip starts at the node and runs along the node's own +y. With deg = 90 that axis
    // points to -x, which is how the back turn's exit leg is laid.
    SceneObject* n = Node(parent, name, from, deg);
    road.normalRoads.push_back(Strip(n, skin.straight, length, layer, kNormalOrder));
    SceneObject* f = Node(n, "Fever", {});
    road.perfectRoads.push_back(Strip(f, skin.straightFever, length, layer, kFeverOrder));
}

// A quarter ring round `pivot`, turned by `deg` from the 90..180 degree quadrant.
void ArcSurface(RoadObject& road, SceneObject* parent, Vec2 pivot, float deg, const td::SpritePtr& normal,
                const td::SpritePtr& fever) {
    // The sprite shows the quarter from 90 to 180 degrees, the first one a right turn drives
    // through. A deg of -90 moves it to 0..90 and -180 moves it to -90..0. The normal and fever
    // renderers are added as a pair, so equal indices in both lists mean the same stretch.
    SceneObject* n = Node(parent, "Surface", pivot, deg);
    road.normalRoads.push_back(Picture(n, normal, kRoadLayer, kNormalOrder));
    SceneObject* f = Node(n, "Fever", {});
    road.perfectRoads.push_back(Picture(f, fever, kRoadLayer, kFeverOrder));
}

void SkinLists(RoadObject& road, const TrackArt& art, td::SpritePtr RoadSkinArt::*normal,
               td::SpritePtr RoadSkinArt::*fever) {
    // The two member pointers choose which sprite of each skin this kind of piece uses. The lists
    // keep the order of art.skins, so a skin has the same index in both.
    for (const RoadSkinArt& s : art.skins) {
        road.normalBoughtRoads.push_back(s.*normal);
        road.perfectBoughtRoads.push_back(s.*fever);
    }
}

SceneObject* Root(SceneObject* parent, const char* name) {
    return E().CreateObject(name, parent);
}

} // namespace

// ---------------------------------------------------------------- finish fireworks and obstacles

// One side of the finish fireworks: shells that burst over the road edge in two colours, each
// with a flash at its heart, and a second pair further up the road in two others.
td::ParticleEmitter* FireworkShells(SceneObject* parent, const char* name, Vec2 at, td::Color a, td::Color b,
                                    float delay, const TrackArt* art) {
    SceneObject* o = Node(parent, name, at);
    // The two bursts emit 64 + 56 = 120 sparks, and with lifetimes up to 1.4 seconds and 0.6
    // seconds between them both can be alive at once. The limit of 200 leaves room for that.
    auto* f = o->AddComponent<td::ParticleEmitter>(200);
    // Switching the end line on must not set the shells off; they wait for an explicit Play.
    f->playOnEnable = false;
    f->looping = false;
    f->duration = 2.0f;
    f->SetRateOverTime(0);
    f->bursts = {td::ParticleBurst{delay, 64, 1, 0.1f}, td::ParticleBurst{delay + 0.6f, 56, 1, 0.1f}};
    f->shape = td::EmitterShape::Circle;
    f->radius = 0.08f;
    f->startSpeed = {3.0f, 7.0f};
    f->startLifetime = {0.8f, 1.4f};
    f->startSize = {0.35f, 0.6f};
    f->drag = 2.0f;
    f->gravity = {0, -1.5f};
    f->stretch = 0.05f;
    f->startColorA = a;
    f->startColorB = b;
    f->colorOverLifeStart = td::Color::White();
    f->colorOverLifeEnd = td::Color::White().WithAlpha(0);
    f->sizeOverLifeEnd = 0.3f;
    f->blend = td::BlendMode::Additive;
    if (art) f->sprite = art->spark;
    f->SetSortingLayer("Effects");
    f->SetSortingOrder(10);

    SceneObject* flashObj = Node(o, "Flash", {});
    auto* flash = flashObj->AddComponent<td::ParticleEmitter>(4);
    flash->playOnEnable = false;
    flash->looping = false;
    flash->duration = 1.0f;
    flash->SetRateOverTime(0);
    flash->bursts = {td::ParticleBurst{delay, 1, 1, 0.1f}, td::ParticleBurst{delay + 0.6f, 1, 1, 0.1f}};
    flash->startSpeed = 0;
    flash->startLifetime = 0.25f;
    flash->startSize = 2.6f;
    flash->sizeOverLifeEnd = 1.5f;
    flash->SetStartColor(td::Color::Lerp(a, td::Color::White(), 0.5f).WithAlpha(0.8f));
    flash->colorOverLifeEnd = td::Color::White().WithAlpha(0);
    flash->blend = td::BlendMode::Additive;
    // This sprite comes from the factory and not from the art, so the flash has a picture even
    // when art is null.
    flash->sprite = td::SpriteFactory::Instance().Get("circle_soft");
    flash->SetSortingLayer("Effects");
    flash->SetSortingOrder(9);
    // ComfortFlash is handed the emitter it governs, and has to sit beside it for each flash built
    // here.
    flashObj->AddComponent<ComfortFlash>()->flash = flash;
    return f;
}

void FinishFireworks(DirectRoad& road, const TrackArt* art) {
    // The end line object must exist before this call, as both sides are attached to it and become
    // visible only with it.
    SceneObject* line = road.endLineObj;
    road.EndLineLeft = FireworkShells(line, "EndLineLeft", {-1.6f, 1.0f}, td::Color::Hex(0xFFD43B),
                                      td::Color::Hex(0xFF5D8F), 0.0f, art);
    road.EndLineRight = FireworkShells(line, "EndLineRight", {1.6f, 1.6f}, td::Color::Hex(0x4CC9F0),
                                       td::Color::Hex(0xB8F35B), 0.2f, art);
    // The second pair, higher over the road: children follow their side's Play.
    FireworkShells(&road.EndLineLeft->Object(), "HighShells", {0.9f, 3.2f}, td::Color::Hex(0xF8F9FA),
                   td::Color::Hex(0xFF9F1C), 0.35f, art);
    // The offset counts from the parent shells: (1.6, 1.6) plus (-0.9, 3.6) puts this pair at
    // (0.7, 5.2) from the end line. The left one ends at (-0.7, 4.2).
    FireworkShells(&road.EndLineRight->Object(), "HighShells", {-0.9f, 3.6f}, td::Color::Hex(0xC77DFF),
                   td::Color::Hex(0xFFD43B), 0.5f, art);
}

SceneObject* BuildObstacle(SceneObject* parent, int kind, const TrackArt* art) {
    td::Engine::AwakeBatch batch(E());
    SceneObject* o = E().CreateObject("Obstacle", parent);
    o->SetTag(ObstacleCube::kTag);
    o->AddComponent<ObstacleCube>();
    auto* body = o->AddComponent<td::RigidBody2D>(td::BodyType::Dynamic);
    // The track is seen from above, so nothing may fall. The damping below brings an obstacle to
    // rest after a car has knocked it away.
    body->SetGravityScale(0);
    body->SetLinearDamping(1.6f);
    body->SetAngularDamping(1.2f);
    // Kinds 0 and 2 are round, kind 3 is a long bar and any other value gets a square box. The
    // sprite index is clamped to 0..3, so an odd kind still finds a picture.
    if (kind == 0 || kind == 2)
        o->AddComponent<td::CircleCollider2D>(0.3f);
    else
        o->AddComponent<td::BoxCollider2D>(kind == 3 ? Vec2{1.28f, 0.36f} : Vec2{0.6f, 0.6f});
    if (art) {
        auto* r = o->AddComponent<td::SpriteRenderer>(
            art->obstacles[static_cast<std::size_t>(std::clamp(kind, 0, 3))]);
        r->SetSortingLayer(kRoadLayer);
        r->SetSortingOrder(kObstacleOrder);
    }
    // The obstacle is handed over switched off; whoever makes a copy has to activate it.
    o->SetActive(false);
    return o;
}

// ---------------------------------------------------------------- straight

SceneObject* BuildDirectRoad(SceneObject* parent, const TrackArt* art) {
    td::Engine::AwakeBatch batch(E());
    SceneObject* root = Root(parent, "DirectRoad");
    auto* road = root->AddComponent<DirectRoad>();
    EntryTrigger(*road);
    // The end point has no rotation, so the next piece goes on in the same direction.
    road->EndPoint = Node(root, "EndPoint", {0, kStraightLength});
    LineWalls(*road, root, "Walls", {0, 0}, {0, kStraightLength}, road->layerObjects);

    for (int slot = 1; slot <= 3; ++slot) {
        // The list order is left, right, middle: slots 1, 2 and 3 give x = -0.8, 0.8 and 0 at
        // indices 0, 1 and 2.
        const float x = slot == 1 ? -0.8f : (slot == 2 ? 0.8f : 0.0f);
        road->obstaclePositions.push_back(Node(root, "ObstacleSlot", {x, kStraightLength / 2}));
    }
    road->coin = Node(root, "Coins", {});
    // The level's coin slots across the road, one of which a level shows.
    for (int slot = 0; slot < 3; ++slot) {
        SceneObject* item = CoinTemplates::BuildRubyItem(road->coin);
        // Coins run left, middle, right at x = -0.8, 0 and 0.8, unlike the obstacle slots, so the
        // same index means a different place in the two lists.
        item->SetLocalPosition(td::Vec3{-0.8f + 0.8f * slot, kStraightLength / 2, 0});
        road->coinItems.push_back(item);
    }
    road->coin->SetActive(false);

    road->arrows = Node(root, "Arrows", {});
    road->endLineObj = Node(root, "EndLine", {0, kStraightLength / 2});
    FinishFireworks(*road, art);
    // These are functions that build an obstacle on demand, with the list index as its kind. They
    // keep the bare art pointer, so the art has to outlive their use.
    for (int kind = 0; kind < 4; ++kind)
        road->obstacles.push_back(
            [kind, art](SceneObject* parent) { return BuildObstacle(parent, kind, art); });
    SceneObject* prompt = Node(root, "PromptArrow", {0, kStraightLength / 2});
    if (art) {
        const RoadSkinArt& skin = art->Skin(0);
        // The piece's own renderer is its normal surface.
        td::SpriteRenderer* surface =
            Strip(root, skin.straight, kStraightLength + 0.04f, kRoadLayer, kNormalOrder);
        // The strip is 0.04 longer than the piece and so overlaps the start of the next one, which
        // keeps a hairline from showing at the seam.
        road->normalRoads.push_back(surface);
        SceneObject* fever = Node(root, "Fever", {});
        road->perfectRoads.push_back(
            Strip(fever, skin.straightFever, kStraightLength + 0.04f, kRoadLayer, kFeverOrder));
        SkinLists(*road, *art, &RoadSkinArt::straight, &RoadSkinArt::straightFever);

        for (int k = 0; k < 3; ++k) {
            // The arrows stand at y = 1.0, 2.1 and 3.2 along the centre line.
            SceneObject* a = Node(road->arrows, "SpeedArrow", {0, 1.0f + 1.1f * k});
            td::SpriteRenderer* r = Picture(a, art->speedArrow, kRoadLayer, kMarkOrder);
            r->SetColor(td::Color::White().WithAlpha(0.55f));
            road->arrowSprites.push_back(r);
        }
        // The arrow starts with the second sprite, so the art must supply at least two. The whole
        // set is copied in order to roadsPromptArrow for later changes.
        road->promptArrow = Picture(prompt, art->promptArrows[1], kRoadLayer, kMarkOrder);
        road->promptArrow->SetColor(td::Color::White().WithAlpha(0.4f));
        for (const td::SpritePtr& s : art->promptArrows)
            road->roadsPromptArrow.push_back(s);
        Picture(road->endLineObj, art->finishLine, kRoadLayer, kMarkOrder);
    }
    // The extras start hidden and are switched on per use. The prompt object exists without art
    // too, so hiding it here needs no check.
    road->arrows->SetActive(false);
    road->endLineObj->SetActive(false);
    prompt->SetActive(false);
    return root;
}

// ---------------------------------------------------------------- quarter turn

SceneObject* BuildCurvedRoad(SceneObject* parent, const TrackArt* art) {
    td::Engine::AwakeBatch batch(E());
    SceneObject* root = Root(parent, "CurvedRoad");
    auto* road = root->AddComponent<CurvedRoad>();
    EntryTrigger(*road);
    // With the pivot one radius to the right, the entry lies on the circle at 180 degrees and +y
    // is the tangent there, so the car joins the arc without a kink.
    const Vec2 pivot{kQuarterRadius, 0};
    Pins(*road, pivot, art);
    // This is the circle's point at 90 degrees. The rotation of -90 turns +y into +x, the heading
    // after a right turn, and the next piece takes over both.
    road->EndPoint = Node(root, "EndPoint", {kQuarterRadius, kQuarterRadius}, -90);
    ArcWalls(*road, root, "Walls", pivot, kQuarterRadius, 180, 90, road->layerObjects);
    // 135 is the middle of the arc from 180 to 90, so the point is scored halfway through the
    // turn.
    IndexPoint(*road, pivot, kQuarterRadius, 135, false, art);
    if (art) {
        const RoadSkinArt& skin = art->Skin(0);
        ArcSurface(*road, root, pivot, 0, skin.quarter, skin.quarterFever);
        SkinLists(*road, *art, &RoadSkinArt::quarter, &RoadSkinArt::quarterFever);
    }
    return root;
}

// ---------------------------------------------------------------- U-turn

SceneObject* BuildWholeCircleRoad(SceneObject* parent, const TrackArt* art) {
    td::Engine::AwakeBatch batch(E());
    SceneObject* root = Root(parent, "WholeCircleRoad");
    auto* road = root->AddComponent<WholeCircleRoad>();
    EntryTrigger(*road);
    const Vec2 pivot{kCircleRadius, 0};
    Pins(*road, pivot, art);
    // Half a circle ends one diameter to the right of the entry, at 0 degrees, with the car
    // heading back along -y.
    road->EndPoint = Node(root, "EndPoint", {2 * kCircleRadius, 0}, 180);
    ArcWalls(*road, root, "Walls", pivot, kCircleRadius, 180, 0, road->layerObjects);
    IndexPoint(*road, pivot, kCircleRadius, 90, false, art);
    if (art) {
        const RoadSkinArt& skin = art->Skin(0);
        ArcSurface(*road, root, pivot, 0, skin.small, skin.smallFever);
        // The second quarter, turned by -90, covers 0 to 90 degrees and completes the half ring.
        ArcSurface(*road, root, pivot, -90, skin.small, skin.smallFever);
        SkinLists(*road, *art, &RoadSkinArt::small, &RoadSkinArt::smallFever);
    }
    return root;
}

// ---------------------------------------------------------------- back turn

SceneObject* BuildHalfTurnRoad(SceneObject* parent, const TrackArt* art) {
    td::Engine::AwakeBatch batch(E());
    SceneObject* root = Root(parent, "HalfTurnRoad");
    auto* road = root->AddComponent<HalfTurnRoad>();
    EntryTrigger(*road);
    // HalfTurnRoad::GetBaseScope reports its own kRadius as the drift circle, so the radius used
    // here has to agree with it.
    const float r = kCircleRadius;
    const float y0 = kBackTurnPivotHeight;
    const float yc = kBackTurnCrossingY;
    const Vec2 pivot{r, y0};
    Pins(*road, pivot, art);
    // Turning right by 270 degrees leaves the car heading along -x, hence the rotation of +90. The
    // exit leg crosses the entry leg at (0, yc) and runs on for another yc, as far as the entry
    // leg runs before the crossing.
    road->EndPoint = Node(root, "EndPoint", {-yc, yc}, 90);
    // The loop ends at -90 degrees, its lowest point, at height y0 - r. The exit leg starts at yc,
    // so the two values must match for the legs to meet the loop.
    SceneObject* loopEnd = Node(root, "OutPoint", {r, yc}, 90);
    road->OutPointLeft = road->OutPointRight = road->PerfectPoint = loopEnd;

    // The car reaches the sort changer on the piece's layer and leaves it on the other one.
    LineWalls(*road, root, "EntryWalls", {0, 0}, {0, y0}, road->layerObjects);
    // This group ends at the angle where the next begins and where the sort changer sits. The
    // walls stay unbroken there while their layer changes.
    ArcWalls(*road, root, "LoopWalls", pivot, r, 180, kBackTurnSortChangerDeg, road->layerObjects);
    ArcWalls(*road, root, "LoopExitWalls", pivot, r, kBackTurnSortChangerDeg, -90, road->otherLayerObjects);
    LineWalls(*road, root, "ExitWalls", {r, yc}, {-yc, yc}, road->otherLayerObjects);
    IndexPoint(*road, pivot, r, kBackTurnSortChangerDeg, true, art);

    // Patches over the crossing: the lower one under the entry leg, the upper one (with its
    // shadow) showing the leg that passes on top; laying the piece high turns both.
    road->EnterRoad = Node(root, "EnterRoad", {0, yc});
    road->ExitRoad = Node(root, "ExitRoad", {0, yc});
    if (art) {
        const RoadSkinArt& skin = art->Skin(0);
        ArcSurface(*road, root, pivot, 0, skin.small, skin.smallFever);
        ArcSurface(*road, root, pivot, -90, skin.small, skin.smallFever);
        ArcSurface(*road, root, pivot, -180, skin.small, skin.smallFever);
        // The legs reach a little into the loop so no hairline shows where they meet it.
        StraightSurface(*road, root, "EntryLeg", {0, 0}, 0, y0 + 0.03f, skin, kRoadLayer);
        // Starting at r + 0.03 and running r + yc + 0.03 towards -x, the leg ends at exactly -yc,
        // on the end point.
        StraightSurface(*road, root, "ExitLeg", {r + 0.03f, yc}, 90, r + yc + 0.03f, skin, kRoadLayer);
        // The patch reaches 0.2 past each edge of the crossed road. Both patches start half their
        // length before the crossing, which centres them on it.
        const float patch = kRoadWidth + 0.4f;
        StraightSurface(*road, road->EnterRoad, "Patch", {0, -patch / 2}, 0, patch, skin, kRoadLayer);
        StraightSurface(*road, road->ExitRoad, "Patch", {patch / 2, 0}, 90, patch, skin, kUpperLayer);
        // Child 0 is the patch node StraightSurface has just made, so nothing else may be added to
        // ExitRoad before it.
        SceneObject* top = road->ExitRoad->Child(0);
        for (int side = -1; side <= 1; side += 2) {
            // In the patch's own space the strip runs along +y, so patch / 2 is its middle and the
            // sides lie at plus and minus kHalfWidth. Side 1 turns by -90 and side -1 by +90, so
            // each shadow points outwards.
            SceneObject* shade = Node(top, "Shadow", {side * kHalfWidth, patch / 2}, side * -90.0f);
            // Order -1 puts the shadow beneath the patch's surface while it stays on the same
            // upper layer.
            Picture(shade, art->crossingShadow, kUpperLayer, -1);
        }
        // This piece mixes both surface shapes, so the ring sprites and the strip sprites get
        // separate lists. In normalRoads the three arcs come first, at 0 to 2, and the four strips
        // follow at 3 to 6; changing the building order above changes which renderer is which.
        for (const RoadSkinArt& s : art->skins) {
            road->normalBoughtRoads.push_back(s.small);
            road->perfectBoughtRoads.push_back(s.smallFever);
            road->normalBoughtRoads1.push_back(s.straight);
            road->perfectBoughtRoads1.push_back(s.straightFever);
        }
    }
    return root;
}

// ---------------------------------------------------------------- prefabs

td::Prefab DirectRoadPrefab(std::shared_ptr<const TrackArt> art) {
    // The returned function holds its own share of the art, so the art lives at least as long as
    // the prefab. Each call builds a complete new piece under the given parent.
    return [art](SceneObject* parent) { return BuildDirectRoad(parent, art.get()); };
}
td::Prefab CurvedRoadPrefab(std::shared_ptr<const TrackArt> art) {
    return [art](SceneObject* parent) { return BuildCurvedRoad(parent, art.get()); };
}
td::Prefab WholeCircleRoadPrefab(std::shared_ptr<const TrackArt> art) {
    return [art](SceneObject* parent) { return BuildWholeCircleRoad(parent, art.get()); };
}
td::Prefab HalfTurnRoadPrefab(std::shared_ptr<const TrackArt> art) {
    return [art](SceneObject* parent) { return BuildHalfTurnRoad(parent, art.get()); };
}

} // namespace RoadTemplates
