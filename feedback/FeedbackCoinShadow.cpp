/*
 * Swings the object's scale between its starting size and 70% of it for ever.
 */
#include "feedback/FeedbackCoinShadow.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"

void FeedbackCoinShadow::Start() {
    td::Tween::Scale(&Object(), Object().LocalScale() * 0.7f, 0.5f)
        .SetLoop(td::LoopType::PingPong)
        .SetEase(td::Ease::InOutSine);
}
