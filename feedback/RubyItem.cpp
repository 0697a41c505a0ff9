#include "feedback/RubyItem.h"
#include "car/Car.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/GameManager.h"
#include "platform/Haptics.h"
#include "progress/Currency.h"
#include "progress/MissionsManager.h"
#include "track/RoadObject.h"
#include "ui/SoundManager.h"

using CorvidGames::Haptic::HapticFeedback;
using CorvidGames::Haptic::iOSFeedbackType;

void RubyItem::OnEnable() {
    layerFollowed_ = false;
}

void RubyItem::Update() {
    if (!layerFollowed_) FollowRoadLayer();
}

// A coin on a piece laid over the track after a back turn is drawn and touched on that upper level,
// like the piece. The factory lays the piece's layer before it lays the coins, so one look suffices.
void RubyItem::FollowRoadLayer() {
    layerFollowed_ = true;
    td::SceneObject* parent = Object().Parent();
    const RoadObject* road = parent ? parent->GetComponent<RoadObject>() : nullptr;
    if (!road) return;
    Object().SetLayer(road->PhysicsLayer());
    const std::string layer = road->GetSortingLayerName();
    for (td::SpriteRenderer* r : sprites)
        if (r) r->SetSortingLayer(layer);
}

void RubyItem::OnTriggerEnter2D(td::Collider2D& other) {
    if (!other.CompareTag(Car::kCarTag) || !Object().ActiveSelf()) return;
    HapticFeedback::Instance().Trigger(iOSFeedbackType::ImpactLight);
    Object().SetActive(false);
    RubyCollected();
}

void RubyItem::RubyCollected() {
    GameManager* gm = GameManager::Instance();
    const int amount = PickupAmount(gm && gm->IsFeverMode());
    MissionsManager::Report(MissionsType::RubiesCollected, amount);
    SoundManager::PlaySound(AudioTypes::CoinGet);
    if (gm && gm->CurrencyPanel) gm->CurrencyPanel->AddSingleCoinAnimation(&Object());
    if (gm) gm->IncreaseCurrency(amount);
    ++CollectedRubys;
    if (gm) gm->UpdateCollected(CollectedRubys);
}
