/*
 * Builds three kinds of coin objects and lists their builders for the pool. Each builder assembles
 * a small tree of child objects, stores pointers to the parts in the root's component and returns
 * the root. The icon and the falling piece are canvas images, while the road pickup is made of
 * world sprites through Picture, with an animator for its collect pop. AddCoinPoolEntries pairs
 * every builder with the component type on its root and a count.
 */
#include "feedback/CoinTemplates.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiBuild.h"
#include "feedback/CollectDiamondAnimation.h"
#include "feedback/FeedbackCoin.h"
#include "feedback/FeedbackCoinShadow.h"
#include "feedback/Ruby.h"
#include "feedback/RubyItem.h"
#include "feedback/UIRubyPiece.h"
#include "feedback/UiSparkTrail.h"

namespace CoinTemplates {

namespace {

using td::Color;
using td::SceneObject;
using td::Vec3;

constexpr float kIconSize = 84;      // canvas units
constexpr float kPickupScale = 0.6f; // world units across
constexpr float kPickupRadius = 0.42f;
// Above the road's marks and numbers, below its pins.
constexpr int kPickupOrder = 30;
constexpr const char* kPickupLayer = "Road";

const Color kGlintColor = Color::Hex(0xFFF8E0);

td::SpritePtr Art(std::string_view key) {
    return td::SpriteFactory::Instance().Get(key);
}

// Creates one child sprite of the pickup and also adds it to item->sprites, so that the item can
// reach all its layers. The coin art is one unit wide, so for it the scale is the width in world
// units.
td::SpriteRenderer* Picture(SceneObject* parent, const char* name, const char* key, Color color, Vec3 at,
                            float scale, int order, RubyItem* item) {
    SceneObject* o = td::Engine::Current().CreateObject(name, parent);
    o->SetLocalPosition(at);
    o->SetLocalScale(Vec3{scale, scale, 1});
    auto* r = o->AddComponent<td::SpriteRenderer>(Art(key), color);
    r->SetSortingLayer(kPickupLayer);
    r->SetSortingOrder(order);
    item->sprites.push_back(r);
    return r;
}

} // namespace

SceneObject* BuildRubyIcon(SceneObject* parent) {
    td::UiRect* root = td::UiBuild::NewRect(parent, "Ruby", {kIconSize, kIconSize});
    SceneObject* o = &root->Object();
    auto* ruby = o->AddComponent<CorvidGames::RubyFlow::Ruby>();

    td::UiRect* trailRect = td::UiBuild::NewRect(o, "Trail", {kIconSize, kIconSize});
    ruby->trail = trailRect->Object().AddComponent<CorvidGames::RubyFlow::UiSparkTrail>();

    td::UiImage* icon = td::UiBuild::NewImage(o, "Icon", Color::White(), {kIconSize, kIconSize});
    icon->SetSprite(Art("coin"));
    icon->SetPreserveAspect(true);
    // Keeps flying coins from catching touches meant for the controls beneath them.
    icon->SetRaycastTarget(false);
    icon->SetShadow(Color{0.25f, 0.12f, 0, 0.35f}, {0, -5}, 8);
    ruby->icon = icon;

    // A child of the icon, so it moves and hides with it; the trail is the icon's sibling and is
    // not affected when the icon is switched off.
    td::UiImage* glint = td::UiBuild::NewImage(&icon->Object(), "Glint", kGlintColor, {40, 40});
    glint->SetSprite(Art("spark"));
    glint->SetBlendMode(td::BlendMode::Additive);
    glint->SetRaycastTarget(false);
    glint->GetRect()->SetAnchoredPosition({-17, 19});
    ruby->glint = glint;

    // Shown when the flight launches.
    icon->Object().SetActive(false);
    return o;
}

SceneObject* BuildRubyItem(SceneObject* parent) {
    td::Engine& e = td::Engine::Current();
    SceneObject* o = e.CreateObject("RubyItem", parent);
    // Added before any picture, since Picture writes into the item's list.
    auto* item = o->AddComponent<RubyItem>();
    o->AddComponent<td::CircleCollider2D>(kPickupRadius, true);
    // Picked up, the coin swells and shrinks away; it steps only while it plays.
    auto* pop = o->AddComponent<td::Animator>();
    td::AnimationClip clip;
    // Grows to 1.45 in 0.08 seconds, then shrinks to nothing by 0.24. The scale is left at 0, and
    // CollectDiamondAnimation sets it back to 1.
    clip.Key(td::AnimProperty::Scale, 0, 1)
        .Key(td::AnimProperty::Scale, 0.08f, 1.45f, td::Ease::OutBack)
        .Key(td::AnimProperty::Scale, 0.24f, 0, td::Ease::InBack);
    pop->AddState("Idle");
    pop->AddState(CollectDiamondAnimation::kState, std::move(clip));
    pop->AddState("Collected");
    pop->SetEntryState("Idle");
    // Leaving the collect state is the event that CollectDiamondAnimation waits for; without this
    // transition the coin would never be put away.
    pop->AddTransition(CollectDiamondAnimation::kState, "Collected").AfterExitTime(1);
    pop->SetEnabled(false);
    // Comes after the Animator because its Awake looks that component up to subscribe.
    o->AddComponent<CollectDiamondAnimation>();

    // Hangs from the root rather than from "Coin", so moving the coin alone leaves the shadow in
    // place, while the pop scales both.
    td::SpriteRenderer* shadow = Picture(o, "Shadow", "shadow_round", Color{0, 0, 0, 0.6f},
                                         Vec3{0.04f, -0.09f, 0}, kPickupScale * 1.35f, kPickupOrder, item);
    shadow->Object().AddComponent<FeedbackCoinShadow>();

    SceneObject* coin = e.CreateObject("Coin", o);
    auto* feedback = coin->AddComponent<FeedbackCoin>();
    // A warm halo and a dark rim keep the coin readable on the glowing fever road.
    Picture(coin, "Halo", "glow", Color{1, 0.72f, 0.2f, 0.35f}, Vec3{}, kPickupScale * 1.9f, kPickupOrder + 1,
            item);
    Picture(coin, "Rim", "circle", Color::Hex(0x6B3A00, 0.85f), Vec3{0, -0.01f, 0}, kPickupScale * 1.07f,
            kPickupOrder + 1, item);
    Picture(coin, "Face", "coin", Color::White(), Vec3{}, kPickupScale, kPickupOrder + 2, item);
    // Three glints over the face that take turns to catch the light.
    struct Spot {
        const char* name;
        Vec3 at;
        float size;
    };
    // Offsets are in world units from the coin's centre and stay within half of kPickupScale, 0.3,
    // so the glints are centred on the face.
    const Spot spots[3] = {{"Shining1", {-0.13f, 0.15f, 0}, 0.3f},
                           {"Shining2", {0.15f, -0.07f, 0}, 0.22f},
                           {"Shining3", {0.03f, 0.2f, 0}, 0.16f}};
    td::SpriteRenderer* shinings[3] = {};
    for (int i = 0; i < 3; ++i) {
        shinings[i] = Picture(coin, spots[i].name, "spark", kGlintColor, spots[i].at, spots[i].size,
                              kPickupOrder + 3, item);
        shinings[i]->SetBlendMode(td::BlendMode::Additive);
    }
    feedback->shining1 = shinings[0];
    feedback->shining2 = shinings[1];
    feedback->shining3 = shinings[2];
    return o;
}

SceneObject* BuildUIRubyPiece(SceneObject* parent) {
    td::UiImage* image = td::UiBuild::NewImage(parent, "UIRubyPiece", Color::White(), {72, 72});
    image->SetSprite(Art("coin"));
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    image->Object().AddComponent<UIRubyPiece>();
    return &image->Object();
}

// Appends without looking for existing entries, so call it once per pool. The type given to Of
// must be the component its builder puts on the returned root.
void AddCoinPoolEntries(CorvidGames::ObjectPooler& pool) {
    using CorvidGames::ObjPoolEntry;
    pool.ItemsToPool.push_back(ObjPoolEntry::Of<CorvidGames::RubyFlow::Ruby>(&BuildRubyIcon, 50, true));
    // A transition run lays up to six coins on each of eight straights: enough for one without growing.
    pool.ItemsToPool.push_back(ObjPoolEntry::Of<RubyItem>(&BuildRubyItem, 56, true));
    pool.ItemsToPool.push_back(ObjPoolEntry::Of<UIRubyPiece>(&BuildUIRubyPiece, 24, true));
}

} // namespace CoinTemplates
