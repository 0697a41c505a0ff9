#pragma once
// The big banner thrown over the screen when the track changes colour level:
// the word shrinks in from five times its size while a ring pulses and sparks
// fly, then the camera gives a short kick. "Great" and "Good" banners are the
// smaller variants. L, K and J throw them by hand for tuning.
#include "common/SharedTypes.h"
#include "framework/MonoSingleton.h"
#include <string_view>

namespace td {
class Animator;
class ParticleEmitter;
class TextRenderer;
} // namespace td
class Shake;

class ThrowCommentHandler : public CorvidGames::MonoSingleton<ThrowCommentHandler> {
public:
    td::TextRenderer* perfectText = nullptr; // sized (auto-size), so a size tween zooms it
    td::TextRenderer* greatText = nullptr;
    td::TextRenderer* goodText = nullptr;
    td::ParticleEmitter* levelParticle = nullptr;
    td::Animator* circleAnim = nullptr;
    Shake* shake = nullptr;

    static constexpr float kShakeAmount = 0.6f;
    static constexpr float kShakeDuration = 0.3f;
    // The banner fades this long before its object is hidden.
    static constexpr float kHideTime = 0.2f;

    void CommentThrow(ThrowComment comment, std::string_view text);
    void InActiveLevelUp();

    void Start() override;
    void Update() override;

protected:
    void Awake() override {} // own creation handler: found through Instance

private:
    void AnimateBanner();
    void StartShake();
    void OnTextSizeUpdate(td::Vec2 size);
    void OnAnimationComplete();
    void RememberRestSize();

    td::Vec2 restSize_{};
    bool restKnown_ = false;
};
