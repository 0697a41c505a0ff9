#pragma once
// The end of a picked-up coin's pop: when the coin's collect state is left, the
// coin goes back to the pool (and stops animating until it is picked up again).
#include "engine/core/Event.h"
#include "framework/VexBehaviour.h"
#include <string_view>

class CollectDiamondAnimation : public CorvidGames::VexBehaviour {
public:
    static constexpr const char* kState = "Collect";

    void Awake() override;
    void OnDestroy() override;
    // The state-left hook.
    void OnStateExit(std::string_view state);

private:
    td::ListenerId exitId_ = 0;
};
