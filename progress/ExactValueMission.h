#pragma once
// A mission that must end on its target exactly: overshooting it does not count.
#include "progress/BaseChallenge.h"

class ExactValueMission : public BaseChallenge {
public:
    bool CompletionCheck() override { return CurrentValue() == Target; }
};
