#pragma once
// An obstacle placed on a straight in timing and obstacle levels. The straight makes and
// destroys its copies itself, so the pool hooks do nothing.
#include "framework/PoolableObject.h"

class ObstacleCube : public CorvidGames::PoolableObject {
public:
    static constexpr const char* kTag = "Obstacle";
    void Init() override {}
    void WashOut() override {}
};
