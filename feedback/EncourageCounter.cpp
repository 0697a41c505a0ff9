/*
 * Shows, shakes and fades the streak counter with tweens on its own object and on the text's
 * object, which may be a different one. LightCounter stops running tweens, resets the look, then
 * starts the pop and the drop; the landing calls OnMoveComplete for the shake. LostCounter fades
 * the text, while HideNow blanks it at once.
 */
#include "feedback/EncourageCounter.h"
#include "common/RunState.h"
#include "common/SoundService.h"
#include "engine/content/Language.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/TextRenderer.h"
#include "feedback/EncourageColorHelper.h"
#include <cstdio>

td::TextRenderer* EncourageCounter::Text() {
    if (!CounterText) CounterText = GetComponent<td::TextRenderer>();
    return CounterText;
}

void EncourageCounter::Start() {
    // Runs once, whoever calls first: a second run during a drop would record a raised height as
    // the resting one.
    if (started_) return;
    started_ = true;
    originalPosY_ = Object().LocalPosition().y;
    // The streak's label is formatted on every perfect drift: its storage is made here.
    label_.reserve(64);
    if (td::TextRenderer* text = Text()) text->ReserveText(64);
}

void EncourageCounter::LightCounter() {
    const RunState* run = RunState::Loaded();
    td::TextRenderer* text = Text();
    if (!run || !text) return;
    // Called before the first frame, the resting height is still the one to keep.
    Start();
    const int s = run->PerfectStreak();
    const td::Color c = EncourageColorHelper::GetIndexTextColor();
    // A smaller "x" before the number; formatted into kept storage, as this runs on every perfect drift.
    td::Language::Format(label_, "hud.streak", {{"n", s}});
    text->SetText(label_);

    td::SceneObject& o = Object();
    td::Tween::StopAll(&o);
    if (&text->Object() != &o) td::Tween::StopAll(&text->Object());
    // An interrupted rotation shake would otherwise leave the counter tilted.
    text->Object().SetLocalRotation(0);
    o.SetLocalScale(td::Vec3{0, 0, 0});
    text->SetColor(c.WithAlpha(1));
    td::Tween::Scale(&o, td::Vec3{1, 1, 1} * ScaleSize, 0.25f).SetEase(td::Ease::OutBack);

    // The recorded height is used because an interrupted drop leaves y above it. With a resting y
    // of 3 and DropHeight 1.2, the counter starts at 4.2 and lands on 3.
    const td::Vec3 rest{o.LocalPosition().x, originalPosY_, o.LocalPosition().z};
    o.SetLocalPosition(rest + td::Vec3{0, DropHeight, 0});
    td::Tween::MoveLocal(&o, rest, 0.15f).SetEase(td::Ease::OutQuad).SetOnComplete([this] {
        OnMoveComplete();
    });

    for (td::ParticleEmitter* burst : {counterParticle, cycleParticle}) {
        if (!burst) continue;
        burst->SetStartColor(c);
        burst->Play();
    }

    Sound::Play(AudioTypes::NumberHit);
    // Tested for equality, so a growing streak triggers each sound at one length and not on every
    // later hit.
    if (s == 2) Sound::Play(AudioTypes::Accelerator1);
    if (s == 7) Sound::Play(AudioTypes::Accelerator2);
}

void EncourageCounter::OnMoveComplete() {
    const RunState* run = RunState::Loaded();
    td::TextRenderer* text = Text();
    // The streak is read again on landing; below 5 the counter lands without a shake.
    if (!run || !text || run->PerfectStreak() < 5) return;
    td::Tween::RotateShake(&text->Object(), 15, 0.5f).SetEase(td::Ease::Linear);
}

void EncourageCounter::HideNow() {
    td::Tween::StopAll(&Object());
    if (td::TextRenderer* text = Text()) {
        if (&text->Object() != &Object()) td::Tween::StopAll(&text->Object());
        text->SetColor(text->GetColor().WithAlpha(0));
    }
}

void EncourageCounter::LostCounter() {
    // Only alpha changes: at v = 0.25 it is 0.75. The tween belongs to this object, so the StopAll
    // in LightCounter or HideNow ends it.
    td::Tween::Value(&Object(), 0.0f, 1.0f, 0.75f).SetEase(td::Ease::InCirc).SetOnUpdate([this](float v) {
        if (td::TextRenderer* text = Text()) text->SetColor(text->GetColor().WithAlpha(1 - v));
    });
}
