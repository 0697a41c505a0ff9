#include "ui/PopupBase.h"
#include "engine/core/Engine.h"
#include "framework/PoolableObject.h"
#include <vector>

namespace CorvidGames::Popup {

td::Routine PopupBase::CloseAfter(float delay) {
    co_await td::Wait(delay);
    Close(0);
}

void PopupBase::Close(float delay) {
    if (closed_) return;
    if (delay > 0) {
        StartRoutine(CloseAfter(delay));
        return;
    }
    closed_ = true;
    OnClose.Invoke(this);

    // Pooled rows go back to the pool before the popup's tree is destroyed.
    std::vector<PoolableObject*> pooled;
    Object().GetComponentsInChildren<PoolableObject>(pooled, false);
    for (PoolableObject* p : pooled)
        if (&p->Object() != &Object() && p->Object().ActiveInHierarchy()) p->Deactivate();

    Object().SetActive(false);
    td::Engine::Current().Destroy(&Object());
}

} // namespace CorvidGames::Popup
