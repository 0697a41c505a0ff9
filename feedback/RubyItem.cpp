#include "feedback/RubyItem.h"
#include "common/RunEvents.h"
#include "common/RunState.h"
#include "common/SoundService.h"
#include "common/SurfaceLayers.h"
#include "common/Tags.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "feedback/CollectDiamondAnimation.h"
#include "platform/Haptics.h"

using CorvidGames::Haptic::HapticFeedback;
using CorvidGames::Haptic::iOSFeedbackType;

void RubyItem::OnEnable() {
    layerFollowed_ = false;
    collected_ = false;
}

void RubyItem::Update() {
    if (!layerFollowed_) FollowRoadLayer();
}

// A coin on a piece laid over the track after a back turn is drawn and touched on that upper level,
// like the piece. The factory lays the piece's layer before it lays the coins, so one look suffices.
void RubyItem::FollowRoadLayer() {
    layerFollowed_ = true;
    // The piece itself, or the piece above a coin group (a level's coin slots).
    const SurfaceLayers* road = nullptr;
    for (td::SceneObject* p = Object().Parent(); p && !road; p = p->Parent())
        road = p->GetComponent<SurfaceLayers>();
    if (!road) return;
    Object().SetLayer(road->PhysicsLayer());
    const std::string layer = road->GetSortingLayerName();
    for (td::SpriteRenderer* r : sprites)
        if (r) r->SetSortingLayer(layer);
}

void RubyItem::OnTriggerEnter2D(td::Collider2D& other) {
    if (!other.CompareTag(GameTags::kCar) || !Object().ActiveSelf() || collected_) return;
    HapticFeedback::Instance().Trigger(iOSFeedbackType::ImpactLight);
    collected_ = true;
    // The coin pops and then goes back to the pool (CollectDiamondAnimation); without its
    // animation it hides at once.
    td::Animator* a = animator();
    if (a && a->HasState(CollectDiamondAnimation::kState)) {
        a->SetEnabled(true);
        a->Play(CollectDiamondAnimation::kState);
    } else {
        Object().SetActive(false);
    }
    RubyCollected();
}

void RubyItem::RubyCollected() {
    const int amount = PickupAmount(RunState::Current().IsFeverMode());
    MissionEvents::Report(MissionsType::RubiesCollected, amount);
    Sound::Play(AudioTypes::CoinGet);
    ++CollectedRubys;
    RunEvents::CoinsPicked().Invoke(&Object(), amount, CollectedRubys);
}
