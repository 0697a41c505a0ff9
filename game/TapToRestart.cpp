/*
 * Plays a two-step slide when T is pressed: a quick move to x -100, whose completion starts a slow
 * one to x 8.
 */
#include "game/TapToRestart.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/input/Input.h"

void TapToRestart::Update() {
    auto* input = td::Engine::Current().GetSystem<td::InputSystem>();
    if (input && input->GetKeyDown(td::Key::T)) CommentThrow();
}

void TapToRestart::CommentThrow() {
    if (restartText) restartText->SetActive(true);
    CommentAnimation();
}

void TapToRestart::CommentAnimation() {
    td::SceneObject* self = &Object();
    td::Vec3 p = self->LocalPosition();
    td::Tween::MoveLocal(self, td::Vec3{-100, p.y, p.z}, 0.25f)
        .SetName("Appear")
        .SetEase(appearEase)
        .SetOnComplete([this] { OnAppearComplete(); });
    // Only the y scale is animated, to 1, alongside the quick move.
    td::Vec3 s = self->LocalScale();
    td::Tween::Scale(self, td::Vec3{s.x, 1, s.z}, 0.25f).SetName("AppearS").SetEase(appearEase);
}

void TapToRestart::OnAppearComplete() {
    // Read again here, so the slow move keeps the y and z the object has by now.
    td::Vec3 p = Object().LocalPosition();
    td::Tween::MoveLocal(&Object(), td::Vec3{8, p.y, p.z}, 2.0f).SetName("Show").SetEase(showEase);
}
