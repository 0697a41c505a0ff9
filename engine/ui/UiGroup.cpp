/*
 * Combines the groups on an object and its ancestors into one setting, multiplying alphas and
 * and-ing the switches, so a child cannot turn back on what a parent turned off unless it ignores
 * its parents.
 */
#include "engine/ui/UiGroup.h"
#include "engine/core/SceneObject.h"

namespace td {

void UiGroup::Fold(Effective& e) const {
    if (ignoreParent_) e = Effective{};
    e.alpha *= alpha_;
    e.interactable = e.interactable && interactable_;
    e.blocksRaycasts = e.blocksRaycasts && blocksRaycasts_;
}

UiGroup::Effective UiGroup::Resolve(const SceneObject& obj) {
    // Collected bottom-up, applied top-down, stopping at the first group that ignores its parents.
    const UiGroup* chain[32];
    int n = 0;
    for (const SceneObject* o = &obj; o && n < 32; o = o->Parent()) {
        const UiGroup* g = o->GetComponent<UiGroup>();
        // A disabled group is skipped entirely, so its ignore-parents flag does not end the walk
        // either.
        if (!g || !g->Enabled()) continue;
        chain[n++] = g;
        if (g->ignoreParent_) break;
    }
    Effective e;
    for (int i = n - 1; i >= 0; --i)
        chain[i]->Fold(e);
    return e;
}

} // namespace td
