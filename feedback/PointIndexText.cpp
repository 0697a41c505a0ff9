/*
 * Drives a number's text and its spark burst as one unit. AddTo wires both onto an existing text
 * object, SetIndex fills in the number, and LightText recolours it, pops its scale and plays the
 * burst. The tween runs on the text's object, which need not be this one, so Reset and LightText
 * stop tweens there.
 */
#include "feedback/PointIndexText.h"
#include "common/SoundService.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/TextRenderer.h"
#include "feedback/EncourageColorHelper.h"

namespace {
// Text() returns a reference, so its fallback needs a string that outlives the call.
const std::string kNoText;
}

PointIndexText* PointIndexText::AddTo(td::TextRenderer& text) {
    td::SceneObject& number = text.Object();
    auto* point = number.AddComponent<PointIndexText>();
    point->text = &text;
    point->initialAlpha = text.GetColor().a;

    td::SceneObject* burstObj = number.GetEngine().CreateObject("IndexBurst", &number);
    auto* burst = burstObj->AddComponent<td::ParticleEmitter>(20);
    burst->playOnEnable = false;
    burst->looping = false;
    burst->duration = 0.6f;
    // With no steady rate, particles come only from the burst entry below.
    burst->rateOverTime = 0;
    burst->bursts = {td::ParticleBurst{0, 14, 1, 0.1f}};
    burst->radius = 0.3f;
    burst->startSpeed = td::FloatRange{2.0f, 5.0f};
    burst->startLifetime = td::FloatRange{0.3f, 0.55f};
    burst->startSize = td::FloatRange{0.2f, 0.4f};
    burst->angularVelocity = td::FloatRange{-180, 180};
    burst->drag = 3.5f;
    burst->sizeOverLifeEnd = 0.2f;
    burst->sprite = td::SpriteFactory::Instance().Get("spark");
    burst->blend = td::BlendMode::Additive;
    burst->SetSortingLayer(text.SortingLayerName());
    // One order above the number, so the sparks draw over the digits.
    burst->SetSortingOrder(text.SortingOrder() + 1);
    point->indexEmitter = burst;
    return point;
}

td::TextRenderer* PointIndexText::Label() {
    if (!text) text = GetComponent<td::TextRenderer>();
    return text;
}

// Also records the alpha for objects that were not set up through AddTo.
void PointIndexText::Awake() {
    if (td::TextRenderer* t = Label()) initialAlpha = t->GetColor().a;
}

void PointIndexText::Start() {
    if (indexEmitter) indexEmitter->Stop(true, true);
}

void PointIndexText::SetIndex(int value) {
    index = value;
    if (td::TextRenderer* t = Label()) t->SetText(std::to_string(value));
}

// Being const, this can't call Label(), which caches its lookup; until text is set the result is
// the empty fallback.
const std::string& PointIndexText::Text() const {
    return text ? text->Text() : kNoText;
}

td::Color PointIndexText::GetColor() const {
    return text ? text->GetColor() : td::Color::Clear();
}

void PointIndexText::SetColor(td::Color c) {
    if (td::TextRenderer* t = Label()) t->SetColor(c);
}

// Text and burst change layer together, otherwise the sparks could end up on a different layer
// from their number.
void PointIndexText::ChangeSortingLayer(std::string_view layer) {
    if (td::TextRenderer* t = Label()) t->SetSortingLayer(layer);
    if (indexEmitter) indexEmitter->SetSortingLayer(layer);
}

void PointIndexText::Reset() {
    if (td::TextRenderer* t = Label()) td::Tween::StopAll(&t->Object());
}

void PointIndexText::LightText() {
    td::TextRenderer* t = Label();
    if (!t) return;
    td::SceneObject& o = t->Object();
    td::Tween::StopAll(&o);
    const td::Color c = EncourageColorHelper::GetIndexTextColor().WithAlpha(1);
    t->SetColor(c);
    // From a resting scale of 1 the number jumps to 1.25 and eases back to 1 in a quarter second;
    // z is left alone.
    const td::Vec3 s = o.LocalScale();
    o.SetLocalScale(td::Vec3{s.x * kLitPop, s.y * kLitPop, s.z});
    td::Tween::Scale(&o, s, 0.25f).SetEase(td::Ease::InSine);
    if (indexEmitter) {
        // The sparks take the same colour as the lit text, so it is set before the burst plays.
        indexEmitter->SetStartColor(c);
        indexEmitter->Play();
    }
    Sound::Play(AudioTypes::DriftIndex);
}
