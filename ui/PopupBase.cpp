/*
 * Takes a popup from its first close request to its destruction. Back presses the assigned button
 * or falls back to CloseAnimated, which blocks input, shrinks the object and calls Close(0) when
 * the tween completes; Close raises OnClose, returns pooled children and destroys the tree. The
 * closing_ and closed_ flags keep a second request from repeating either stage.
 */
#include "ui/PopupBase.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiSelectable.h"
#include "framework/PoolableObject.h"
#include "ui/PopupManager.h"
#include <vector>

namespace CorvidGames::Popup {

td::Routine PopupBase::CloseAfter(float delay) {
    co_await td::Wait(delay);
    Close(0);
}

void PopupBase::CloseAnimated(float duration) {
    if (closed_ || closing_) return;
    closing_ = true;
    td::UiGroup* group = GetComponent<td::UiGroup>();
    if (!group) group = Object().AddComponent<td::UiGroup>();
    group->SetBlocksRaycasts(false);
    if (PopupManager* pm = manager_ ? manager_ : PopupManager::Instance())
        pm->FadeBackdropWith(this, duration);
    td::Tween::StopAll(&Object());
    td::Tween::Scale(&Object(), {0.001f, 0.001f, 0.001f}, duration)
        .SetEase(td::Ease::InBack)
        .SetIgnoreTimeScale()
        .SetOnComplete([this] { Close(0); });
}

void PopupBase::Back() {
    if (IsClosing()) return;
    // A back button that is shown but switched off (a reward on its way) holds the popup.
    if (backButton && backButton->Object().ActiveInHierarchy()) {
        if (backButton->IsInteractable()) backButton->onClick.Invoke();
        return;
    }
    CloseAnimated();
}

void PopupBase::Close(float delay) {
    if (closed_) return;
    if (delay > 0) {
        StartRoutine(CloseAfter(delay));
        return;
    }
    // Set before the listeners run, so a listener that calls Close again returns at the top
    // instead of raising OnClose twice.
    closed_ = true;
    OnClose.Invoke(this);

    // Pooled rows go back to the pool before the popup's tree is destroyed.
    std::vector<PoolableObject*> pooled;
    Object().GetComponentsInChildren<PoolableObject>(pooled, false);
    for (PoolableObject* p : pooled)
        if (&p->Object() != &Object()) p->Deactivate();

    Object().SetActive(false);
    td::Engine::Current().Destroy(&Object());
}

} // namespace CorvidGames::Popup
