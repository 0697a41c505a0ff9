#include "feedback/CollectDiamondAnimation.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "feedback/RubyItem.h"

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
    Object().SetLocalScale({1, 1, 1});
    if (td::Animator* a = animator()) a->SetEnabled(false);
    if (RubyItem* item = GetComponent<RubyItem>()) item->Deactivate();
}
