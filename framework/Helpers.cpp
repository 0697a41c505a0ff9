/*
 * Stateless conversions for angles, lines, number text and colour, plus a frame time scaled by
 * TimeManager's shared multiplier.
 */
#include "framework/Helpers.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include <cmath>
#include <cstdio>

namespace CorvidGames {

void CorvidExtensionMethods::SetY(td::SceneObject& t, float y) {
    td::Vec3 p = t.Position();
    p.y = y;
    t.SetPosition(p);
}

// The difference is not wrapped: from -45 to 225 degrees it gives 270, not -90. Both vectors must
// have unit length, as DirectionToDegree requires.
float CorvidExtensionMethods::AngleTo(td::Vec2 a, td::Vec2 b) {
    return Helper::DirectionToDegree(b) - Helper::DirectionToDegree(a);
}

// The line runs both ways without end, so the result can lie behind the ray's origin.
td::Vec3 CorvidExtensionMethods::NearestPointOnLine(td::Vec3 v, const Ray& r) {
    td::Vec3 d = r.direction.Normalized();
    return r.origin + d * td::Vec3::Dot(v - r.origin, d);
}

std::string CorvidExtensionMethods::AbbrivateNum(std::uint64_t num) {
    if (num < 1000) return std::to_string(num);
    int p = static_cast<int>(std::floor(std::log(static_cast<double>(num)) / 6.907755278982137));
    double q = static_cast<double>(num) / std::pow(1000.0, p);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", q);
    std::string s(buf);
    // Keeps four characters and so cuts instead of rounding: 1234 gives "1.23k", while 123456
    // gives "123.46", then "123.", and "123k" once the trailing dot is removed.
    s = s.substr(0, 4);
    while (!s.empty() && s.front() == '.')
        s.erase(s.begin());
    while (!s.empty() && s.back() == '.')
        s.pop_back();
    static const char kSuffix[] = "kmbtqQZM";
    if (p >= 1 && p <= 8) s += kSuffix[p - 1];
    return s;
}

// Needs a unit vector, because asin and acos read its components directly. The branches cover the
// right half, the upper left and the rest: (0, -1) takes the last one and gives 90 + 180 = 270. A
// zero vector gives 180.
float Helper::DirectionToDegree(td::Vec2 dir) {
    float theta;
    if (dir.x > 0)
        theta = std::asin(dir.y);
    else if (dir.y > 0)
        theta = std::acos(dir.x);
    else
        theta = std::asin(td::math::Clamp(-dir.y, -1.0f, 1.0f)) + 3.1415927f;
    return 57.29578f * theta;
}

td::Vec2 Helper::DegreeToDirection(float deg) {
    float r = deg * 0.017453292f;
    return {std::cos(r), std::sin(r)};
}

// Gives the direction of the line from vec1 to vec2, not the angle between two directions. acos
// yields 0 to 180 and a vec2 lying lower makes it negative: from (0, 0) to (0, -2) is -90. Equal
// points give 0.
float Helper::AngleBetweenVector2(td::Vec2 vec1, td::Vec2 vec2) {
    td::Vec2 diff = vec2 - vec1;
    float len = diff.Length();
    if (len <= 0) return 0;
    float cosang = td::math::Clamp(diff.x / len, -1.0f, 1.0f);
    float ang = std::acos(cosang) * 57.29578f;
    return vec1.y > vec2.y ? -ang : ang;
}

ColorHSV::ColorHSV(td::Color c) : a(c.a) {
    td::RGBToHSV(c, h, s, v);
}

td::Color ColorHSV::ToColor() const {
    return td::HSVToRGB(h, s, v, a);
}

float TimeManager::DeltaTime() {
    return td::Time::deltaTime() * GeneralTimeMultiplier;
}

} // namespace CorvidGames
