/*
 * Subscribes to the animator's state exits in Awake and unsubscribes in OnDestroy; when the
 * collect state ends, it resets the coin and puts it away.
 */
#include "feedback/CollectDiamondAnimation.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "feedback/RubyItem.h"
#include "framework/ObjectPooler.h"
#include <algorithm>

void CollectDiamondAnimation::Awake() {
    if (td::Animator* a = animator())
        exitId_ = a->OnStateExit.Add([this](std::string_view state) { OnStateExit(state); });
}

void CollectDiamondAnimation::OnDestroy() {
    if (td::Animator* a = animator(); a && exitId_) a->OnStateExit.Remove(exitId_);
    exitId_ = 0;
}

void CollectDiamondAnimation::OnStateExit(std::string_view state) {
    if (state != kState) return;
    // The pop ends at scale 0, so without this the coin would be invisible on its next use.
    Object().SetLocalScale({1, 1, 1});
    if (td::Animator* a = animator()) a->SetEnabled(false);
    RubyItem* item = GetComponent<RubyItem>();
    if (!item) return;
    // A level's coin slot belongs to its road piece, not to the pool: it only hides.
    auto* pool = CorvidGames::ObjectPooler::Instance();
    // Membership in the pool's list decides: pooled coins are deactivated through the item, others
    // are just switched off.
    const bool pooled = pool && std::find(pool->PooledObjects.begin(), pool->PooledObjects.end(), item) !=
                                    pool->PooledObjects.end();
    if (pooled)
        item->Deactivate();
    else
        Object().SetActive(false);
}
