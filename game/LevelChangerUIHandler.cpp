/*
 * Zooms the camera with tweens on this object that start from its current size and write through
 * OnCameraSizeUpdate. A transition start widens the view to 10.5 and turns blur on; its end
 * returns to 8.5. AnimateToZoom takes the caller's size instead.
 */
#include "game/LevelChangerUIHandler.h"
#include "engine/core/Tween.h"
#include "engine/render/Camera.h"
#include "engine/render/PostEffects.h"
#include "feedback/ThrowCommentHandler.h"
#include "game/GameManager.h"

namespace {
// Without a camera the tweens still run, from 8.5, and OnCameraSizeUpdate drops their values.
float CurrentSize(td::Camera* cam) {
    return cam ? cam->OrthographicSize() : 8.5f;
}
} // namespace

void LevelChangerUIHandler::OnCameraSizeUpdate(float size) {
    if (currentCamera) currentCamera->SetOrthographicSize(size);
}

void LevelChangerUIHandler::TransitionStart() {
    td::Tween::Value(&Object(), CurrentSize(currentCamera), 10.5f, 1.0f)
        .SetEase(td::Ease::OutSine)
        .SetOnUpdate([this](float v) { OnCameraSizeUpdate(v); });
    if (postProcessing) postProcessing->motionBlur = true;
    if (throwCommentHandler) throwCommentHandler->CommentThrow(ThrowComment::Perfect, {});
    if (GameManager* gm = GameManager::Instance()) gm->UpdateFeverValues();
}

void LevelChangerUIHandler::TransitionEnd() {
    td::Tween::Value(&Object(), CurrentSize(currentCamera), 8.5f, 1.0f)
        .SetEase(td::Ease::InSine)
        .SetOnUpdate([this](float v) { OnCameraSizeUpdate(v); });
    const float blending = postProcessing ? postProcessing->frameBlending : 0.0f;
    // Blur lasts through the first 0.25 seconds of the one-second zoom back, then completion
    // switches it off.
    td::Tween::Value(&Object(), blending, 0.0f, 0.25f).SetEase(td::Ease::OutSine).SetOnComplete([this] {
        if (postProcessing) postProcessing->motionBlur = false;
    });
    if (throwCommentHandler) throwCommentHandler->InActiveLevelUp();
}

void LevelChangerUIHandler::AnimateToZoom(float size) {
    // A transition zoom still running would otherwise keep writing its own size against this one.
    td::Tween::StopAll(&Object());
    td::Tween::Value(&Object(), CurrentSize(currentCamera), size, 2.0f)
        .SetEase(td::Ease::OutSine)
        .SetOnUpdate([this](float v) { OnCameraSizeUpdate(v); });
}
