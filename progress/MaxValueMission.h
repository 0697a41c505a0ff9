#pragma once
// A mission whose progress is the best value reported so far (a longest streak).
#include "progress/BaseChallenge.h"
#include <algorithm>

class MaxValueMission : public BaseChallenge {
public:
    void EnterValue(int value) override { SetCurrentValue(std::max(CurrentValue(), value)); }
};
