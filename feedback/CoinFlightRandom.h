#pragma once
// The side stream the flying coins and coin pieces draw from (engine/core/Random.h): a reward's
// shower in a menu must not move what the game lays on the road, nor make a replay of the run
// draw other numbers than the run did.
#include "engine/core/Random.h"

inline td::RandomStream& CoinFlightRandom() {
    static td::RandomStream stream(0x434F494Eu);
    return stream;
}
