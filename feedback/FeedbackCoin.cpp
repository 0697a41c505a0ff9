/*
 * Start launches two endless half-second tweens on the coin's object, one cross-fading the glints
 * and one moving the coin.
 */
#include "feedback/FeedbackCoin.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/core/Tweenable.h"
#include <cmath>

namespace {
void SetAlpha(td::IColorable* c, float a) {
    if (c) c->SetColor(c->GetColor().WithAlpha(a));
}
} // namespace

// At v = 0.3 the alphas are 0.3, 0.7 and 0; at v = 1 they are 1, 0 and 0.7, so the second glint
// dims as the others brighten.
void FeedbackCoin::ApplyShine(float v, td::IColorable* a, td::IColorable* b, td::IColorable* c) {
    SetAlpha(a, v);
    SetAlpha(b, std::fabs(v - 1));
    SetAlpha(c, std::fabs(v - 0.3f));
}

void FeedbackCoin::Start() {
    td::Tween::Value(&Object(), 0.3f, 1.0f, 0.5f)
        .SetLoop(td::LoopType::PingPong)
        .SetEase(td::Ease::InOutSine)
        .SetOnUpdate([this](float v) { ApplyShine(v, shining1, shining2, shining3); });
    td::Tween::MoveLocal(&Object(), td::Vec3{0, Object().LocalPosition().y + 0.1f, 0}, 0.5f)
        .SetRelative()
        .SetLoop(td::LoopType::PingPong)
        .SetEase(td::Ease::InOutQuad);
}
