#pragma once
// Small static helpers for angles, vectors, colours, number text, random picks
// and frame time. Angles are in degrees, directions measured from +x,
// counter-clockwise positive.
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace td {
class SceneObject;
}

namespace CorvidGames {

struct Ray {
    td::Vec3 origin;
    td::Vec3 direction;
};

class CorvidExtensionMethods {
public:
    static td::Vec2 xy(td::Vec3 v) { return {v.x, v.y}; }
    static void SetY(td::SceneObject& t, float y);
    static td::Color ChangeAlpha(td::Color c, float alpha) { return c.WithAlpha(alpha); }
    static float AngleTo(td::Vec2 a, td::Vec2 b);
    static td::Vec3 NearestPointOnLine(td::Vec3 v, const Ray& r);
    static bool Between(float x, float min, float max, bool inclusive) {
        return inclusive ? (min <= x && x <= max) : (min < x && x < max);
    }
    static std::string AbbrivateNum(std::uint64_t num);
    // A uniformly chosen element, or the empty value for an empty sequence.
    template <class T> static T GetRandom(const std::vector<T>& seq) {
        if (seq.empty()) return T{};
        return seq[static_cast<std::size_t>(td::Random::Range(0, static_cast<int>(seq.size())))];
    }
};

class Helper {
public:
    // The angle of a unit direction, in (-90, 270].
    static float DirectionToDegree(td::Vec2 dir);
    static td::Vec2 DegreeToDirection(float deg);
    static float AngleBetweenVector2(td::Vec2 vec1, td::Vec2 vec2);
};

struct ColorHSV {
    float h = 0, s = 0, v = 0, a = 1;
    ColorHSV() = default;
    ColorHSV(float h_, float s_, float v_, float a_ = 1) : h(h_), s(s_), v(v_), a(a_) {}
    explicit ColorHSV(td::Color c);
    td::Color ToColor() const;
};

class TimeManager {
public:
    static inline float GeneralTimeMultiplier = 1;
    static inline float PlayerTimeMultiplier = 1;
    static inline float EnemyTimeMultiplier = 1;
    static float DeltaTime();
    static float PlayerDeltaTime() { return DeltaTime() * PlayerTimeMultiplier; }
    static float EnemyDeltaTime() { return DeltaTime() * EnemyTimeMultiplier; }
};

} // namespace CorvidGames
