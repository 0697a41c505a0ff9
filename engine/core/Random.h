#pragma once
// The engine's one seedable generator (xoshiro128**). Integer ranges exclude the
// upper bound; float ranges include both ends.
#include "engine/core/Math.h"
#include <cstdint>

namespace td {

class Random {
public:
    static void InitState(std::uint64_t seed);
    // [min, max); returns min when max <= min.
    static int Range(int min, int max);
    // [min, max], both ends included.
    static float Range(float min, float max);
    // [0, 1], both ends included.
    static float Value();
    static Vec2 InsideUnitCircle();
    static Vec3 InsideUnitSphere();
    static std::uint32_t NextU32();

private:
    static std::uint32_t s_[4];
};

} // namespace td
