/*
 * A throw switches on its text, and AnimateBanner then starts two tweens that ignore the time
 * scale. One is a 1.8 s timer on this object that ends in StartShake; the other shrinks
 * perfectText for 2 s and ends in OnAnimationComplete, which puts the ring and sparks away.
 * InActiveLevelUp goes the other way, fading the banner and then switching off the whole object.
 */
#include "feedback/ThrowCommentHandler.h"
#include "common/SoundService.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/input/Input.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/TextRenderer.h"
#include "feedback/Shake.h"

namespace {
void Show(td::TextRenderer* t) {
    if (t) t->Object().SetActive(true);
}
} // namespace

void ThrowCommentHandler::Start() {
    RememberRestSize();
}

// The banner always shrinks to the size it was laid out with, even when a new
// throw interrupts one still zooming.
void ThrowCommentHandler::RememberRestSize() {
    // Runs from Start and again before each zoom, since a throw may come before Start. restKnown_
    // is set only once there is a text to measure, and from then on a size read in mid-zoom cannot
    // replace the laid-out one.
    if (restKnown_ || !perfectText) return;
    restKnown_ = true;
    restSize_ = perfectText->GetSize();
    if (restSize_.x <= 0 || restSize_.y <= 0)
        td::Log::Warning("ThrowCommentHandler: the banner text has no rectangle, so it cannot zoom");
}

void ThrowCommentHandler::Update() {
    auto* input = td::Engine::Current().GetSystem<td::InputSystem>();
    if (!input) return;
    if (input->GetKeyDown(td::Key::L))
        CommentThrow(ThrowComment::Perfect, {});
    else if (input->GetKeyDown(td::Key::K))
        CommentThrow(ThrowComment::Great, {});
    else if (input->GetKeyDown(td::Key::J))
        CommentThrow(ThrowComment::Good, {});
}

void ThrowCommentHandler::CommentThrow(ThrowComment comment, std::string_view text) {
    switch (comment) {
    case ThrowComment::Perfect:
        Object().SetActive(true);
        Show(perfectText);
        AnimateBanner();
        if (circleAnim) {
            circleAnim->Object().SetActive(true);
            circleAnim->SetEnabled(true);
        }
        if (levelParticle) {
            levelParticle->Object().SetActive(true);
            levelParticle->Play();
        }
        break;
    case ThrowComment::Great:
        Show(greatText);
        AnimateBanner();
        break;
    case ThrowComment::Good:
        Show(goodText);
        AnimateBanner();
        // An empty text keeps the wording already on the label, as the J key does.
        if (goodText && !text.empty()) goodText->SetText(text);
        break;
    case ThrowComment::Normal:
        break;
    }
}

// Without a visible banner there is nothing to fade, so the object is hidden at once.
void ThrowCommentHandler::InActiveLevelUp() {
    if (!perfectText || !perfectText->Object().ActiveInHierarchy()) {
        Object().SetActive(false);
        return;
    }
    // A quick fade reads better than a cut; the next throw stops it.
    td::SceneObject* banner = &perfectText->Object();
    // Ends a zoom that is still running, so that the word does not go on changing size while it
    // fades.
    td::Tween::StopAll(banner);
    td::Tween::Alpha(banner, 0, kHideTime)
        .SetEase(td::Ease::InSine)
        .SetIgnoreTimeScale()
        .SetOnComplete([this] { Object().SetActive(false); });
}

void ThrowCommentHandler::AnimateBanner() {
    // The kick lands just before the word settles.
    td::Tween::StopByName(&Object(), "Kick");
    // The value itself is unused; the tween serves as a timer. It belongs to this object and not
    // to the banner, so stopping the banner's tweens below leaves it running.
    td::Tween::Value(&Object(), 0.0f, 1.0f, 1.8f)
        .SetName("Kick")
        .SetEase(td::Ease::OutSine)
        .SetIgnoreTimeScale()
        .SetOnComplete([this] { StartShake(); });
    RememberRestSize();
    if (!perfectText) return;
    td::SceneObject* banner = &perfectText->Object();
    // Clears an earlier zoom and also a pending hide fade, whose end would switch this object off
    // in the middle of the new throw.
    td::Tween::StopAll(banner);
    // A hide fade that was cut short leaves the text partly transparent.
    perfectText->SetColor(perfectText->GetColor().WithAlpha(1));
    const td::Vec3 rest{restSize_.x, restSize_.y, 0};
    // A text laid out at 200 by 50 starts at 1000 by 250 and shrinks back to 200 by 50.
    td::Tween::Value(banner, rest * 5, rest, 2.0f)
        .SetEase(td::Ease::OutSine)
        .SetIgnoreTimeScale()
        .SetUseFixedUpdate()
        .SetOnUpdateVec3([this](td::Vec3 s) {
            OnTextSizeUpdate({s.x, s.y});
        })
        .SetOnComplete([this] { OnAnimationComplete(); });
}

void ThrowCommentHandler::StartShake() {
    if (shake) {
        // Set for every kick, because Shake lowers its amount to 0.1 whenever it is idle.
        shake->shakeAmount = kShakeAmount;
        shake->shakeDuration = kShakeDuration;
    }
    Sound::Play(AudioTypes::LevelUp);
}

void ThrowCommentHandler::OnTextSizeUpdate(td::Vec2 size) {
    if (perfectText) perfectText->SetSize(size);
}

void ThrowCommentHandler::OnAnimationComplete() {
    OnTextSizeUpdate(restSize_);
    if (circleAnim) {
        circleAnim->Object().SetActive(false);
        circleAnim->SetEnabled(false);
    }
    if (levelParticle) {
        levelParticle->Object().SetActive(false);
        levelParticle->Stop();
    }
}
