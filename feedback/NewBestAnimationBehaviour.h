#pragma once
// Hides the new-best badge once its animation state is left, so the badge
// goes away by itself after playing.
#include "engine/core/Event.h"
#include "framework/VexBehaviour.h"
#include <string>

class NewBestAnimationBehaviour : public CorvidGames::VexBehaviour {
public:
    // The animation state whose end hides the object.
    std::string stateName = "NewBest";

    void Awake() override;
    void OnDestroy() override;
    // The state-left hook.
    void OnStateExit(std::string_view state);

private:
    td::ListenerId exitId_ = 0;
};
