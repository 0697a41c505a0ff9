/*
 * Listens for the animator's state exits from Awake to OnDestroy and deactivates the object when
 * the named state is left.
 */
#include "feedback/NewBestAnimationBehaviour.h"
#include "engine/animation/Animator.h"

void NewBestAnimationBehaviour::Awake() {
    if (td::Animator* a = animator())
        exitId_ = a->OnStateExit.Add([this](std::string_view state) { OnStateExit(state); });
}

void NewBestAnimationBehaviour::OnDestroy() {
    // The listener captures this, so it must not outlive the object.
    if (td::Animator* a = animator(); a && exitId_) a->OnStateExit.Remove(exitId_);
    exitId_ = 0;
}

void NewBestAnimationBehaviour::OnStateExit(std::string_view state) {
    if (state == stateName) Object().SetActive(false);
}
