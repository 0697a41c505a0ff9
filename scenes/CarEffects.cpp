/*
 * Builds three car effects in code: pooled wheel marks, speed lines attached to the camera object
 * and the speed gauge. Each builder creates its scene objects, sets up their rendering and wires
 * them to the component that goes with them. The marks come from a factory given to the pooler,
 * while the other two are built at once and returned to the caller.
 */
#include "scenes/CarEffects.h"
#include "car/CarTachometer.h"
#include "car/SpeedParticle.h"
#include "car/WheelTrail.h"
#include "engine/core/Engine.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "framework/ObjectPooler.h"
#include <cmath>

using td::Color;
using td::SceneObject;
using td::Vec2;

namespace {

// A mark may be several seconds old before its fade starts; its points last that long.
constexpr float kMarkSeconds = 6.0f;
constexpr int kMarkPoints = 256;
// Under the car's own trail (order 14) and its shadow.
constexpr int kMarkOrder = 12;

SceneObject* WheelTrailCopy(SceneObject* parent) {
    td::Engine& e = td::Engine::Current();
    // The mark reads its authored alphas when it wakes, so it wakes once it is whole.
    td::Engine::AwakeBatch batch(e);
    const td::TexturePtr soft = td::SpriteFactory::Instance().Get("trail")->texture;
    SceneObject* o = e.CreateObject("WheelTrail", parent);

    // The halo is dark (alpha 0) until the fever dial lights it.
    SceneObject* glowObj = e.CreateObject("Glow", o);
    auto* glow = glowObj->AddComponent<td::TrailRenderer>(kMarkPoints);
    glow->SetTime(kMarkSeconds);
    glow->SetWidths(0.34f, 0.22f);
    glow->SetMinVertexDistance(0.08f);
    glow->SetColors(Color{1, 1, 1, 0.5f}, Color{1, 1, 1, 0});
    glow->SetBlendMode(td::BlendMode::Additive);
    glow->SetTexture(soft);
    glow->SetSortingLayer("Car");
    glow->SetSortingOrder(kMarkOrder - 1);

    auto* mark = o->AddComponent<td::TrailRenderer>(kMarkPoints);
    mark->SetTime(kMarkSeconds);
    mark->SetWidths(0.13f, 0.1f);
    mark->SetMinVertexDistance(0.08f);
    mark->SetColors(Color{0.1f, 0.11f, 0.14f, 0.72f}, Color{0.1f, 0.11f, 0.14f, 0.12f});
    mark->SetTexture(soft);
    mark->SetSortingLayer("Car");
    mark->SetSortingOrder(kMarkOrder);

    auto* wheel = o->AddComponent<WheelTrail>();
    // Both links must be set before this function returns: the batch ends there and lets the
    // object wake.
    wheel->trail = mark;
    wheel->glow = glow;
    return o;
}

} // namespace

// Passes the factory, not a finished mark, so nothing is created here and each copy gets its own
// pair of trail renderers.
void AddWheelTrailPoolEntry(CorvidGames::ObjectPooler& pooler, int count) {
    pooler.ItemsToPool.push_back(CorvidGames::ObjPoolEntry::Of<WheelTrail>(WheelTrailCopy, count, true));
}

SpeedParticle* BuildSpeedLines(td::Engine& e, SceneObject* camObj) {
    SceneObject* o = e.CreateObject("SpeedLines", camObj);
    auto* p = o->AddComponent<td::ParticleEmitter>(96);
    // Lines in the camera's frame stream past at their own speed whatever the camera does.
    p->worldSpace = false;
    // Nothing streams at a rate of zero; the emitter stays quiet until something raises it.
    p->SetRateOverTime(0);
    p->shape = td::EmitterShape::Cone;
    p->coneAngle = 0;
    p->radius = 7.5f;
    // Negative speeds run against the cone's direction. A line covers from 24 x 0.7, about 17
    // units, to 34 x 1.0 = 34 units in its life.
    p->startSpeed = {-34.0f, -24.0f};
    p->startLifetime = {0.7f, 1.0f};
    p->startSize = {0.06f, 0.13f};
    p->stretch = 0.11f;
    p->startColorA = Color{1, 1, 1, 0.8f};
    p->startColorB = Color{0.75f, 0.9f, 1.0f, 0.5f};
    p->colorOverLifeStart = Color::White();
    p->colorOverLifeEnd = Color::White().WithAlpha(0.2f);
    p->blend = td::BlendMode::Additive;
    p->sprite = td::SpriteFactory::Instance().Get("particle");
    p->SetSortingLayer("Effects");
    p->SetSortingOrder(2);
    auto* lines = o->AddComponent<SpeedParticle>();
    lines->leadDistance = 13;
    return lines;
}

CarTachometer* BuildCarTachometer(td::Engine& e, int sortOrder) {
    using td::UiBuild;
    td::Canvas* canvas = UiBuild::NewCanvas(e, "CarTachometer", sortOrder);
    SceneObject* root = &canvas->Object();
    td::UiRect* gauge = UiBuild::NewRect(root, "Gauge");
    gauge->Place({0.5f, 0}, {0.5f, 0}, {0, 120}, {560, 320});
    auto* group = gauge->Object().AddComponent<td::UiGroup>();
    // The gauge starts invisible, and with raycasts off it does not take touches meant for what
    // lies beneath it.
    group->SetAlpha(0);
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);

    auto* tach = gauge->Object().AddComponent<CarTachometer>();
    tach->cg = group;

    // A half ring of segments, slowest at the left; each lit one sits over a dim slot.
    constexpr int kSegments = 15;
    constexpr float kRadius = 230;
    // Half the gauge's width and 40 above its bottom edge: the segment centres run from x 50 to
    // 510 and up to y 270, inside the 560 x 320 frame.
    const Vec2 centre{280, 40};
    const Color slow = Color::Hex(0x3DE8D0), mid = Color::Hex(0xFFD43B), fast = Color::Hex(0xFF4D6D);
    for (int i = 0; i < kSegments; ++i) {
        // Dividing by 14 puts the last segment exactly at 1. Segment 7 has t = 0.5, so it stands
        // at 90 degrees, straight above the centre, in the middle colour.
        const float t = static_cast<float>(i) / (kSegments - 1);
        const float deg = 180.0f - 180.0f * t;
        const float a = deg * td::kDeg2Rad;
        const Vec2 at = centre + Vec2{std::cos(a), std::sin(a)} * kRadius;
        // The dim slot is made first so that the lit segment, a later sibling, is drawn over it.
        for (int lit = 0; lit < 2; ++lit) {
            const Color c =
                lit ? (t < 0.5f ? Color::Lerp(slow, mid, t * 2) : Color::Lerp(mid, fast, t * 2 - 1))
                    : Color{1, 1, 1, 0.14f};
            td::UiImage* seg = UiBuild::NewImage(&gauge->Object(), lit ? "Segment" : "Slot", c, {64, 24}, 12);
            seg->GetRect()->Place({0, 0}, {0.5f, 0.5f}, at, {64, 24});
            seg->Object().SetLocalRotation(deg);
            seg->SetRaycastTarget(false);
            if (lit) {
                seg->SetShadow(c.WithAlpha(0.55f), {0, 0}, 14);
                // Only lit segments are listed, from slow to fast, so the list holds 15 entries
                // and its order matches the ring from left to right.
                tach->itemList.push_back(&seg->Object());
            }
        }
    }

    td::UiText* figure = UiBuild::NewText(&gauge->Object(), "Speed", "0", 120, td::FontFace::Heavy);
    figure->GetRect()->Place({0, 0}, {0.5f, 0.5f}, centre + Vec2{0, 80}, {300, 130});
    figure->SetWrap(false);
    figure->SetRaycastTarget(false);
    figure->SetShadow(Color{0, 0, 0, 0.4f}, {0, -6}, 4);
    tach->speedText = figure;

    td::UiText* unit =
        UiBuild::NewText(&gauge->Object(), "Unit", "hud.kmh", 36, td::FontFace::Title, Color::Hex(0xFFD43B));
    unit->GetRect()->Place({0, 0}, {0.5f, 0.5f}, centre + Vec2{0, 10}, {200, 50});
    unit->SetWrap(false);
    unit->SetRaycastTarget(false);
    // Runs last, as the segment list and the speed text must be in place before the gauge is set
    // to zero.
    tach->UpdateRotation(0);
    return tach;
}
