/*
 * Adds the sprites, emitters and material values that set one special car type apart, hung as
 * children under a car object that already exists. DressSpecialCar picks the parts by type and
 * builds them with two helpers, one for glow sprites and one for particle streams. It then stores
 * the pointers in the car's own fields, where the car's code can reach them. The type passed in
 * must match the real class of the car, because four of the cases downcast without a check. A type
 * without a case leaves the car as it was.
 */
#include "scenes/CarKinds.h"
#include "car/BatCar.h"
#include "car/Car.h"
#include "car/PinkCar.h"
#include "car/PoliceCar.h"
#include "car/RainbowCar.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"

using td::Color;
using td::SceneObject;
using td::Vec2;

namespace {

constexpr const char* kLayer = "Car";
// The parts sort by offsets from this value: 16 for the bat car's bottom glow, 19 for the particle
// streams, 21 and 22 for the overlays and lights.
constexpr int kCarOrder = 20;

// The sprite is a child of the car, so position and scale are in the car's local space and follow
// it as it moves and turns.
td::SpriteRenderer* Decal(td::Engine& e, SceneObject* car, const char* name, const char* sprite, Color c,
                          Vec2 at, Vec2 scale, int order, bool additive) {
    SceneObject* o = e.CreateObject(name, car);
    o->SetLocalPosition({at.x, at.y, 0});
    o->SetLocalScale({scale.x, scale.y, 1});
    auto* r = o->AddComponent<td::SpriteRenderer>(td::SpriteFactory::Instance().Get(sprite), c);
    r->SetSortingLayer(kLayer);
    r->SetSortingOrder(order);
    if (additive) r->SetBlendMode(td::BlendMode::Additive);
    return r;
}

// Colour b serves twice: as the second start colour and, with its alpha at 0, as the colour at the
// end of life, so particles fade out instead of vanishing.
td::ParticleEmitter* Stream(td::Engine& e, SceneObject* car, const char* name, Vec2 at, Color a, Color b,
                            float rate) {
    SceneObject* o = e.CreateObject(name, car);
    o->SetLocalPosition({at.x, at.y, 0});
    auto* p = o->AddComponent<td::ParticleEmitter>();
    p->SetSortingLayer(kLayer);
    p->SetSortingOrder(kCarOrder - 1);
    p->sprite = td::SpriteFactory::Instance().Get("particle");
    p->blend = td::BlendMode::Additive;
    p->playOnEnable = true;
    p->SetRateOverTime(rate);
    p->startColorA = a;
    p->startColorB = b;
    // Lifetime tops out at 0.5 s, so a stream of 40 a second keeps about 20 particles alive at
    // most, and one of 18 about 9.
    p->startLifetime = {0.25f, 0.5f};
    p->startSpeed = {0.2f, 0.8f};
    p->startSize = {0.12f, 0.26f};
    p->sizeOverLifeEnd = 0.2f;
    p->colorOverLifeEnd = b.WithAlpha(0);
    return p;
}

} // namespace

// Call it once per car: a second call would add another set of children and overwrite the pointers
// to the first.
void DressSpecialCar(td::Engine& e, Car& car, CarTypes type) {
    SceneObject* o = &car.Object();
    switch (type) {
    case CarTypes::PoliceCar: {
        auto& police = static_cast<PoliceCar&>(car);
        police.policeLight = Decal(e, o, "PoliceLight", "glow", Color{1, 0.16f, 0.22f, 0.95f}, {0, -0.02f},
                                   {1.1f, 1.1f}, kCarOrder + 2, true);
        police.subParticle = Stream(e, o, "PoliceSparks", {0, -0.05f}, Color{0.3f, 0.5f, 1, 0.9f},
                                    Color{1, 0.25f, 0.3f, 0.9f}, 18);
        break;
    }
    case CarTypes::BatCar: {
        auto& bat = static_cast<BatCar&>(car);
        bat.bottomLight = Decal(e, o, "BottomLight", "glow", Color{0.62f, 0.3f, 1, 1}, {0, 0}, {2.2f, 2.8f},
                                kCarOrder - 4, true);
        bat.topLight = Decal(e, o, "TopLight", "glow", Color{1, 0.72f, 0.2f, 0.85f}, {0, 0.3f},
                             {0.45f, 0.45f}, kCarOrder + 2, true);
        const Vec2 corners[] = {{-0.34f, 0.38f}, {0.34f, 0.38f}, {-0.34f, -0.38f}, {0.34f, -0.38f}};
        // Addresses of the four fields, so the loop can fill them by index; the order matches the
        // corners, from top left to bottom right.
        td::SpriteRenderer** arrows[] = {&bat.arrow1, &bat.arrow2, &bat.arrow3, &bat.arrow4};
        // The sign of x picks the rotation: the corners at -0.34 turn by 135 degrees and those at
        // 0.34 by 45, so the two sides mirror each other.
        for (int i = 0; i < 4; ++i) {
            *arrows[i] = Decal(e, o, "Arrow", "spark", Color{1, 0.72f, 0.2f, 0.9f}, corners[i],
                               {0.18f, 0.18f}, kCarOrder + 1, true);
            (*arrows[i])->Object().SetLocalRotation(corners[i].x < 0 ? 135.0f : 45.0f);
        }
        break;
    }
    case CarTypes::PinkCar: {
        auto& pink = static_cast<PinkCar&>(car);
        pink.PinkCarMaterial.baseHue = 0.95f;
        pink.PinkCarMaterial.baseSaturation = 0.3f;
        pink.PinkCarAnima = Decal(e, o, "PinkOverlay", "glow", Color{1, 0.45f, 0.75f, 0.55f}, {0, 0},
                                  {1.2f, 1.6f}, kCarOrder + 1, true);
        auto* anim = pink.PinkCarAnima->Object().AddComponent<td::Animator>();
        td::AnimationClip beat;
        // A double beat: peaks of 1.25 at 0.15 s and 1.18 at 0.45 s, then rest from 0.6 to 1.1 s.
        // The first and last keys are both 1, so the loop restarts without a jump.
        beat.Key(td::AnimProperty::Scale, 0, 1)
            .Key(td::AnimProperty::Scale, 0.15f, 1.25f, td::Ease::OutQuad)
            .Key(td::AnimProperty::Scale, 0.3f, 1, td::Ease::InQuad)
            .Key(td::AnimProperty::Scale, 0.45f, 1.18f, td::Ease::OutQuad)
            .Key(td::AnimProperty::Scale, 0.6f, 1, td::Ease::InQuad)
            .Key(td::AnimProperty::Scale, 1.1f, 1)
            .SetLoop();
        anim->AddState("Beat", std::move(beat));
        // Added switched off: the overlay holds still until something enables it through
        // PinkCarAnimator.
        anim->SetEnabled(false);
        pink.PinkCarAnimator = anim;
        break;
    }
    case CarTypes::RainbowCar: {
        auto& rainbow = static_cast<RainbowCar&>(car);
        rainbow.RainbowCarMaterial.baseHue = 0;
        rainbow.RainbowCarMaterial.baseSaturation = 0.65f;
        break;
    }
    // This type and the two below keep their emitter in a field of Car itself, so they need no
    // cast.
    case CarTypes::FireCar:
        car.fireParticle = Stream(e, o, "FireParticle", {0, -0.55f}, Color{1, 0.55f, 0.1f, 0.95f},
                                  Color{1, 0.2f, 0.05f, 0.9f}, 40);
        car.fireParticle->gravity = {0, -0.5f};
        break;
    case CarTypes::LightCar:
        car.lightParticle = Stream(e, o, "LightParticle", {0, -0.45f}, Color{0.6f, 0.95f, 1, 0.9f},
                                   Color{0.3f, 0.7f, 1, 0.8f}, 30);
        break;
    case CarTypes::RedLightCar:
        car.redParticle = Stream(e, o, "RedParticle", {0, -0.45f}, Color{1, 0.2f, 0.3f, 0.9f},
                                 Color{1, 0.05f, 0.15f, 0.8f}, 30);
        break;
    default:
        break;
    }
}
