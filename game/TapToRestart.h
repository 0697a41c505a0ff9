#pragma once
// Slides a restart prompt in and across the screen. Only the keyboard starts it
// (the T key): the game's own retry is the end screen's button.
#include "engine/core/Easing.h"
#include "framework/VexBehaviour.h"

namespace td {
class SceneObject;
}

class TapToRestart : public CorvidGames::VexBehaviour {
public:
    td::SceneObject* restartText = nullptr;
    td::Ease appearEase = td::Ease::OutBack;
    td::Ease showEase = td::Ease::Linear;
    td::Ease hideEase = td::Ease::InBack; // not used

    void Update() override;
    void CommentThrow();
    void CommentAnimation();
    void OnAppearComplete();
};
