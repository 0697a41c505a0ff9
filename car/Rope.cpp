/*
 * Stretches a sprite from the rope's object to a pin by setting the sprite's height.
 * CalculateForPin drives it: a first call tweens the length and tells the pin once the tween
 * completes, later calls set the length directly. Hide stops the tween and collapses the rope to
 * zero.
 */
#include "car/Rope.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/core/Tweenable.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/Helpers.h"
#include "track/Pin.h"

namespace {
// Asked several times a frame: the object's look-up keeps the answer until its components change.
td::ISizable* SizableOn(const td::SceneObject* o) {
    return o ? o->GetComponent<td::ISizable>() : nullptr;
}
} // namespace

td::ISizable* Rope::Sprite() const {
    return SizableOn(&Object());
}

td::ISizable* Rope::ShadowSprite() const {
    return SizableOn(ropeShadow);
}

float Rope::Height() const {
    td::ISizable* s = Sprite();
    return s ? s->GetSize().y : 0.0f;
}

void Rope::Start() {
    if (td::ISizable* s = Sprite()) s->SetSize({kWidth, s->GetSize().y});
}

void Rope::Update() {
    // As a child, the shadow would swing its offset round when the rope turns; setting its
    // position each frame keeps it 0.09 below.
    if (ropeShadow) ropeShadow->SetPosition(Object().Position() + td::Vec3{0, -0.09f, 0});
}

void Rope::CalculateForPin(Pin* pin, bool isFirst) {
    // A null pin still replaces the stored one, but length and angle stay as they were.
    pinToConnect = td::Handle<Pin>(pin);
    if (!pin) return;
    const td::Vec2 from = Object().Position().xy();
    const td::Vec2 to = pin->Object().Position().xy();
    const float h = td::Vec2::Distance(from, to);
    if (isFirst)
        AnimateToPin(h);
    else
        UpdateHeight(h);
    // The length runs along the sprite's y axis, hence the quarter turn.
    Object().SetRotation(CorvidGames::Helper::AngleBetweenVector2(from, to) - 90.0f);
}

void Rope::AnimateToPin(float height) {
    animatedHeight = height;
    td::Tween::StopByName(&Object(), kExtendTween);
    td::Tween::Value(&Object(), Height(), height, 0.08f)
        .SetName(kExtendTween)
        .SetEase(td::Ease::OutSine)
        .SetOnUpdate([this](float v) { UpdateHeight(v); })
        .SetOnComplete([this] { OnPinAttached(); });
}

void Rope::UpdateHeight(float height) {
    td::ISizable* s = Sprite();
    if (!s) return;
    s->SetSize({s->GetSize().x, height});
    if (td::ISizable* shadow = ShadowSprite()) shadow->SetSize(s->GetSize());
}

void Rope::Hide() {
    AnimateToCar();
}

void Rope::AnimateToCar() {
    // Stopped first, or a running extension would stretch the rope again after the release.
    td::Tween::StopByName(&Object(), kExtendTween);
    UpdateHeight(0);
}

void Rope::OnPinAttached() {
    // The pin may have gone during the tween's 0.08 seconds.
    if (Pin* p = pinToConnect.Get()) p->RopeConnected();
}

void Rope::ChangeSortingLayer(const std::string& sortingLayer) {
    if (auto* r = Object().GetComponent<td::SpriteRenderer>()) r->SetSortingLayer(sortingLayer);
    if (ropeShadow)
        if (auto* r = ropeShadow->GetComponent<td::SpriteRenderer>()) r->SetSortingLayer(sortingLayer);
}
