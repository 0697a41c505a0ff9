#pragma once
// The press click of a button: when a pointer goes down on an interactable,
// active button, a selection haptic and the button-down sound.
#include "engine/core/Event.h"
#include "framework/VexBehaviour.h"

namespace td {
class SceneObject;
class UiButton;
} // namespace td

class ButtonPressSoundHandler : public CorvidGames::VexBehaviour {
public:
    // Gives every button under root (inactive ones too) its handler, once.
    static void AddToButtons(td::SceneObject* root);

    void Awake() override;
    void OnPressed();

private:
    td::UiButton* Selectable();
    td::UiButton* _selectable = nullptr;
};
