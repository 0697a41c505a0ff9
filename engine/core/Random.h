#pragma once
// The engine's one seedable generator (xoshiro128**). Integer ranges exclude the
// upper bound; float ranges include both ends.
#include "engine/core/Math.h"
#include <array>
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
    // The whole state of the game's sequence and the seed the side streams follow, so that a
    // recorded run can be put back where it began.
    static std::array<std::uint32_t, 4> State() { return {s_[0], s_[1], s_[2], s_[3]}; }
    static std::uint64_t Seed() { return seed_; }
    static void SetState(const std::array<std::uint32_t, 4>& state, std::uint64_t seed);

private:
    friend class RandomStream;
    static std::uint32_t s_[4];
    static std::uint64_t seed_;
};

// A side sequence of the same seeded source, for decoration (particles, sparks):
// it follows the run's seed, so --seed fixes it too, but it never draws from the
// game's sequence, so effects cannot shift what the game lays out.
class RandomStream {
public:
    // Streams with different ids give different sequences.
    explicit RandomStream(std::uint32_t stream);
    // [0, 1), 24 bits.
    float Value01();
    // [min, max], both ends included, like Random::Range.
    float Range(float min, float max) { return min + (max - min) * Value01(); }
    // [min, max); min when max <= min.
    int Range(int min, int max);
    Vec2 InsideUnitCircle();

private:
    std::uint32_t state_;
};

} // namespace td
