#pragma once
// Zooms the game camera for road-level transitions, the end of a run and a
// continue, and switches the motion blur around transitions.
#include "framework/VexBehaviour.h"
#include "track/RoadRider.h"

namespace td {
class Camera;
struct PostEffects;
} // namespace td
class ThrowCommentHandler;

class LevelChangerUIHandler : public CorvidGames::VexBehaviour, public TransitionEffect {
public:
    td::PostEffects* postProcessing = nullptr;
    td::Camera* currentCamera = nullptr;
    // The level-up comment (shown at a transition start, hidden at its end).
    ThrowCommentHandler* throwCommentHandler = nullptr;

    void TransitionStart();
    void TransitionEnd();
    void OnTransitionStart(RoadObject*) override { TransitionStart(); }
    void OnTransitionEnd() override { TransitionEnd(); }
    void AnimateToZoom(float size);
    void OnCameraSizeUpdate(float size);
};
