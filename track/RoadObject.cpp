/*
 * Runs a laid road piece through its life in the pool. Init clears the flags and coin list and
 * fades the surfaces to the present fever dial; WashOut later cuts the piece's ties to factory,
 * ropes and coins, so the next use starts clean. In between, the entry trigger switches on the
 * walls and tells the factory who drove in, while the layer methods move sprites and colliders
 * together. Skins are swapped by list index, so the order in which the templates fill the renderer
 * and sprite lists matters here.
 */
#include "track/RoadObject.h"
#include "common/RunState.h"
#include "common/Tags.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "framework/Helpers.h"
#include "framework/ObjectPooler.h"
#include "track/Pin.h"
#include "track/RoadFactory.h"
#include "track/RoadRender.h"
#include "track/RoadRider.h"
#include <algorithm>

namespace {
const GameSettings& Settings() {
    return RunState::Current().Tuning();
}
} // namespace

float RoadObject::FeverDial() {
    return RunState::Current().FeverDial();
}

void RoadObject::Init() {
    IsLevelChangerBegin = IsLevelChangerMid = IsLevelChangerEnd = false;
    activeRubies.clear();
    HandlePerfectRoad();
}

void RoadObject::WashOut() {
    // The factory that listened may be gone with its scene; it subscribes again when it lays the piece.
    OnCarEntered.Clear();
    // The id belonged to a listener Clear has just dropped, so it must go with it.
    factoryListener = 0;
    // A rope still heading for one of this piece's pins lets go of it.
    if (pin) td::HandleSlots::Invalidate(pin);
    for (Pin* p : Pins)
        if (p) td::HandleSlots::Invalidate(p);
    if (enterCollider) enterCollider->SetEnabled(true);
    SetPhysicsLayer(kLowerLayer);
    // A coin that has since moved to another parent is no longer this piece's to put away and
    // stays as it is.
    for (CorvidGames::PoolableObject* ruby : activeRubies)
        if (ruby && ruby->Object().Parent() == &Object()) ruby->Deactivate();
    activeRubies.clear();
    Object().SetPosition(td::Vec3{0, 0, 0});
    Object().SetRotation(0);
}

// On back turns this is the end of the loop, before the exit leg; other kinds, and a back turn
// without an out point, answer with the end point.
td::SceneObject* RoadObject::GetOutPoint() const {
    const RoadTypes style = GetRoadStyle();
    if (style == RoadTypes::RightBackTurn && OutPointRight) return OutPointRight;
    if (style == RoadTypes::LeftBackTurn && OutPointLeft) return OutPointLeft;
    return EndPoint;
}

namespace {
// The fever surface glows in a bright version of the colour level's colour.
td::Color FeverTint() {
    // Saturation is capped and brightness fixed: a level colour with s 0.9 and v 0.5 becomes s
    // 0.6, v 0.92, while s 0.3 stays 0.3. Without a factory, white comes out as a light grey.
    RoadFactory* factory = RoadFactory::Instance();
    CorvidGames::ColorHSV hsv(factory ? factory->GetCurrentLevelColor() : td::Color::White());
    hsv.s = std::min(hsv.s, 0.6f);
    hsv.v = 0.92f;
    return hsv.ToColor();
}
} // namespace

void RoadObject::HandlePerfectRoad() {
    // A dial of 0.25 draws the fever surface at alpha 0.25 and the normal one at 0.75. At 0 or 1
    // SetAlpha disables the invisible set altogether.
    const float f = FeverDial();
    const td::Color tint = perfectRoads.empty() ? td::Color::White() : FeverTint();
    for (td::SpriteRenderer* r : perfectRoads) {
        // Colour first, then alpha: SetColor replaces the whole colour, alpha included, and would
        // undo the fade if it came second.
        roadrender::SetColor(r, tint);
        roadrender::SetAlpha(r, f);
    }
    for (td::SpriteRenderer* r : normalRoads)
        roadrender::SetAlpha(r, 1 - f);
}

void RoadObject::SetPosition(td::Vec3 position) {
    Object().SetPosition(position);
}

void RoadObject::SetRotation(float degrees) {
    Object().SetRotation(degrees);
}

void RoadObject::OnCarExit() {
    SetPhysicsLayer(kLeftLayer);
}

// One name serves as sorting layer and as physics layer. If no physics layer has that name, the
// sprites move but the colliders stay where they were.
void RoadObject::TransformSortLayer(const std::string& sortingLayer) {
    roadrender::SetSortingLayer(promptArrow, sortingLayer);
    for (td::SpriteRenderer* r : perfectRoads)
        roadrender::SetSortingLayer(r, sortingLayer);
    for (td::SpriteRenderer* r : normalRoads)
        roadrender::SetSortingLayer(r, sortingLayer);
    SetPhysicsLayer(sortingLayer);
}

void RoadObject::SetPhysicsLayer(const std::string& layerName) {
    const int layer = td::PhysicsLayers::NameToLayer(layerName);
    if (layer < 0) return;
    Object().SetLayer(layer);
    for (td::SceneObject* o : layerObjects)
        if (o) o->SetLayer(layer);
}

int RoadObject::PhysicsLayer() const {
    return Object().Layer();
}

// With a base scope of 3 and a threshold of 0.2, the perfect band runs from 2.8 to 3.2.
float RoadObject::GetInnerPerfectRadius() const {
    return GetBaseScope() - Settings().PerfectDistanceThreshold;
}

float RoadObject::GetOuterPerfectRadius() const {
    return GetBaseScope() + Settings().PerfectDistanceThreshold;
}

void RoadObject::ActivatePin() {
    if (pin) pin->Enable();
}

void RoadObject::DeactivatePin() {
    if (pin) pin->Disable();
}

// An id outside the list gives none, and so does an empty slot, such as slot 0 in the templates'
// pieces; callers must test the result.
Pin* RoadObject::PinFor(int carId) const {
    if (Pins.empty() || carId < 0 || carId >= static_cast<int>(Pins.size())) return nullptr;
    return Pins[static_cast<std::size_t>(carId)];
}

void RoadObject::ActivatePin(int carId) {
    if (Pin* p = PinFor(carId)) p->Enable();
}

void RoadObject::DeactivatePin(int carId) {
    if (Pin* p = PinFor(carId)) p->Disable();
}

CorvidGames::PoolableObject* RoadObject::SpawnRuby(td::Vec3 position) {
    CorvidGames::ObjectPooler* pool = CorvidGames::ObjectPooler::Instance();
    CorvidGames::PoolableObject* ruby = pool ? pool->GetPooledObject(kRubyItemKey) : nullptr;
    if (!ruby) return nullptr;
    // Room is made in steps of 16 before the list is full: 20 children at capacity 20 ask for 36.
    if (Object().ChildCount() + 1 > Object().Children().capacity())
        Object().ReserveChildren(Object().ChildCount() + 16);
    ruby->Object().SetParent(&Object(), false);
    ruby->Object().SetLocalPosition(position);
    ruby->Object().SetRotation(0);
    // WashOut finds the coins to put away through this list.
    activeRubies.push_back(ruby);
    return ruby;
}

void RoadObject::ShowCoin(bool isShow, int position) {
    if (!coin) return;
    coin->SetActive(isShow);
    if (!isShow) return;
    // A position outside the list hides all the items, though their group stays on.
    for (std::size_t i = 0; i < coinItems.size(); ++i)
        if (coinItems[i]) coinItems[i]->SetActive(static_cast<int>(i) == position);
}

std::string RoadObject::GetSortingLayerName() const {
    return roadrender::SortingLayerOf(Object());
}

namespace {
// A renderer or skin index out of range changes nothing, so the old sprite stays.
void SetSpriteAt(std::vector<td::SpriteRenderer*>& renderers, std::size_t i,
                 const std::vector<td::SpritePtr>& sprites, int index) {
    if (i >= renderers.size() || index < 0 || static_cast<std::size_t>(index) >= sprites.size()) return;
    roadrender::SetSprite(renderers[i], sprites[static_cast<std::size_t>(index)]);
}
} // namespace

// On a straight piece the root's own renderer is also normalRoads[0]. Turns built without one rely
// on SetSprite skipping a missing renderer. The U-turn's surface is two quarter rings, hence the
// second index.
void RoadObject::ChangeNormalRoad(const std::string& type, int roadCount) {
    if (roadCount >= 0 && static_cast<std::size_t>(roadCount) < normalBoughtRoads.size())
        roadrender::SetSprite(roadrender::OwnRenderer(Object()),
                              normalBoughtRoads[static_cast<std::size_t>(roadCount)]);
    SetSpriteAt(normalRoads, 0, normalBoughtRoads, roadCount);
    if (type == WholeCircleRoad) SetSpriteAt(normalRoads, 1, normalBoughtRoads, roadCount);
}

void RoadObject::ChangePerfectRoad(const std::string& type, int roadCount) {
    SetSpriteAt(perfectRoads, 0, perfectBoughtRoads, roadCount);
    if (type == WholeCircleRoad) SetSpriteAt(perfectRoads, 1, perfectBoughtRoads, roadCount);
}

// Indices 0 to 2 are the loop's quarter rings, so this depends on BuildHalfTurnRoad adding the
// rings before the legs and patches.
void RoadObject::ChangeFullTurnRoad(int roadCount) {
    for (std::size_t i = 0; i < 3; ++i) {
        SetSpriteAt(normalRoads, i, normalBoughtRoads, roadCount);
        SetSpriteAt(perfectRoads, i, perfectBoughtRoads, roadCount);
    }
    // The legs (3, 4) and, on our back turn, the two crossing patches (5, 6) share the straight sprites.
    for (std::size_t i = 3; i < normalRoads.size() || i < perfectRoads.size(); ++i) {
        SetSpriteAt(normalRoads, i, normalBoughtRoads1, roadCount);
        SetSpriteAt(perfectRoads, i, perfectBoughtRoads1, roadCount);
    }
}

void RoadObject::OnTriggerEnter2D(td::Collider2D& other) {
    td::SceneObject& o = other.Object();
    if (o.CompareTag(GameTags::kCar)) {
        // Outside level mode the trigger goes quiet after the first entry, until WashOut enables
        // it again.
        if (!RoadFactory::LevelModeOn && enterCollider) enterCollider->SetEnabled(false);
        for (td::SceneObject* w : Walls)
            if (w) w->SetActive(true);
        OnCarEntered.Invoke(this, o.GetComponent<RoadRider>());
    } else if (o.CompareTag(GameTags::kAICar)) {
        if (RoadFactory* factory = RoadFactory::Instance())
            factory->UpdateLastEnterRoads(this, o.GetComponent<RoadRider>());
    }
}
