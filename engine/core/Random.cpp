/*
 * Produces two kinds of pseudo-random sequence. The shared one advances four static words on each
 * draw, so the order of calls decides every later result. A side stream reads only the saved seed
 * when it is constructed and then steps its own word, so reseeding does not affect streams that
 * already exist. Ranges and points are built on these two raw steps.
 */
#include "engine/core/Random.h"
#include <algorithm>

namespace td {

std::uint32_t Random::s_[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x8AED2A6Bu};

namespace {
inline std::uint32_t rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

std::uint64_t Random::seed_ = 0;

void Random::InitState(std::uint64_t seed) {
    seed_ = seed;
    // splitmix advances the local seed through its reference, so b differs from a. seed_ has to be
    // saved before this.
    std::uint64_t a = splitmix(seed), b = splitmix(seed);
    s_[0] = static_cast<std::uint32_t>(a);
    s_[1] = static_cast<std::uint32_t>(a >> 32);
    s_[2] = static_cast<std::uint32_t>(b);
    s_[3] = static_cast<std::uint32_t>(b >> 32);
    // From an all-zero state the generator would return zero forever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

void Random::SetState(const std::array<std::uint32_t, 4>& state, std::uint64_t seed) {
    for (int i = 0; i < 4; ++i)
        s_[i] = state[static_cast<std::size_t>(i)];
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
    seed_ = seed;
}

std::uint32_t Random::NextU32() {
    const std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Scales 32 random bits by the span and keeps the high half: for [2, 5) a draw of 0x80000000
    // gives 3 * 2^31 >> 32 = 1, so the result is 3.
    return static_cast<int>(min +
                            static_cast<std::int64_t>((static_cast<std::uint64_t>(NextU32()) * span) >> 32));
}

float Random::Value() {
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        // Points outside the circle are redrawn, so the number of draws used varies.
        if (p.SqrLength() <= 1.0f) return p;
    }
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (Vec3::Dot(p, p) <= 1.0f) return p;
    }
}

RandomStream::RandomStream(std::uint32_t stream) {
    std::uint64_t z = Random::seed_ ^ (0xD1B54A32D192ED03ull * (static_cast<std::uint64_t>(stream) + 1));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The xorshift step can never leave zero, so the low bit is forced on.
    state_ = static_cast<std::uint32_t>(z ^ (z >> 32)) | 1u;
}

float RandomStream::Value01() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
}

int RandomStream::Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::int64_t>(max) - min;
    const auto pick = static_cast<std::int64_t>(Value01() * static_cast<float>(span));
    // The cap keeps max excluded however the float product rounds.
    return static_cast<int>(min + std::min<std::int64_t>(pick, span - 1));
}

Vec2 RandomStream::InsideUnitCircle() {
    for (;;) {
        Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrLength() <= 1.0f) return p;
    }
}

} // namespace td
