#pragma once
// The shadow under a bobbing coin: it breathes with the coin's bob.
#include "framework/VexBehaviour.h"

class FeedbackCoinShadow : public CorvidGames::VexBehaviour {
public:
    void Start() override;
};
