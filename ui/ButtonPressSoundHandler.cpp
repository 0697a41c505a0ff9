/*
 * Attaches a press handler to buttons and answers each accepted press with a haptic and a sound.
 * AddToButtons adds the component, Awake subscribes it to the button on its own object, and
 * OnPressed checks the button's state at the moment of the press.
 */
#include "ui/ButtonPressSoundHandler.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiSelectable.h"
#include "platform/Haptics.h"
#include "ui/SoundManager.h"
#include <vector>

void ButtonPressSoundHandler::AddToButtons(td::SceneObject* root) {
    if (!root) return;
    std::vector<td::UiButton*> buttons;
    root->GetComponentsInChildren<td::UiButton>(buttons, true);
    // A button that already has a handler is skipped, so calling this again for the same root does
    // not double the click.
    for (td::UiButton* b : buttons)
        if (!b->Object().GetComponent<ButtonPressSoundHandler>())
            b->Object().AddComponent<ButtonPressSoundHandler>();
}

td::UiButton* ButtonPressSoundHandler::Selectable() {
    if (!_selectable) _selectable = GetComponent<td::UiButton>();
    return _selectable;
}

void ButtonPressSoundHandler::Awake() {
    // The button lives on the same object, so the listener never outlives either.
    if (td::UiButton* b = Selectable()) b->onPointerDown.Add([this] { OnPressed(); });
}

void ButtonPressSoundHandler::OnPressed() {
    td::UiButton* b = Selectable();
    // Checked on every press, because a button can be disabled after Awake has subscribed.
    if (!b || !b->IsInteractable() || !Object().ActiveInHierarchy()) return;
    CorvidGames::Haptic::HapticFeedback::Instance().Trigger(
        CorvidGames::Haptic::iOSFeedbackType::SelectionChange);
    SoundManager::PlaySound(AudioTypes::BtnClickDown);
}
