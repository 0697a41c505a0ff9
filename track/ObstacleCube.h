#pragma once
// An obstacle placed on a straight in timing levels. The straight makes and
// destroys its copies itself, so the pool hooks do nothing.
#include "framework/PoolableObject.h"

class ObstacleCube : public CorvidGames::PoolableObject {
public:
    void Init() override {}
    void WashOut() override {}
};
