/*
 * Converts colours between floats, packed bytes and HSV, and does the longer angle and smoothing
 * arithmetic. The functions keep no state of their own: SmoothDamp leaves its velocity with the
 * caller, who must pass the same variable back on the next step. LerpAngle builds on DeltaAngle,
 * and the vector SmoothDamp runs the scalar one per axis.
 */
#include "engine/core/Math.h"

namespace td {

std::uint32_t Color::ToRGBA8() const {
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5, then 128. Clamping first keeps a channel
    // within its eight bits.
    auto c8 = [](float v) { return static_cast<std::uint32_t>(math::Clamp01(v) * 255.0f + 0.5f); };
    return (c8(r) << 24) | (c8(g) << 16) | (c8(b) << 8) | c8(a);
}

void RGBToHSV(Color c, float& h, float& s, float& v) {
    float mx = std::max({c.r, c.g, c.b});
    float mn = std::min({c.r, c.g, c.b});
    float d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    if (d <= 0) {
        h = 0;
        return;
    }
    // Hue is counted in sixths of the circle. Magenta (1, 0, 1) gives -1 + 6 = 5, so 5/6 in the
    // end.
    if (mx == c.r)
        h = (c.g - c.b) / d + (c.g < c.b ? 6.0f : 0.0f);
    else if (mx == c.g)
        h = (c.b - c.r) / d + 2.0f;
    else
        h = (c.r - c.g) / d + 4.0f;
    h /= 6.0f;
}

Color HSVToRGB(float h, float s, float v, float a) {
    h = h - std::floor(h);
    float hh = h * 6.0f;
    // A tiny negative h can round up to 1 above; the remainder then brings sector 6 back to 0.
    int i = static_cast<int>(hh) % 6;
    float f = hh - std::floor(hh);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        return {v, t, p, a};
    case 1:
        return {q, v, p, a};
    case 2:
        return {p, v, t, a};
    case 3:
        return {p, q, v, a};
    case 4:
        return {t, p, v, a};
    default:
        return {v, p, q, a};
    }
}

namespace math {

float DeltaAngle(float a, float b) {
    // fmod keeps the sign of b - a: from 350 to 10 it gives -340, which becomes 20. An exact -180
    // becomes 180.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // Shifts the goal to match the limited change; original keeps the real one for the overshoot
    // test.
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never overshoot the target.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = deltaTime > 0 ? (out - original) / deltaTime : 0;
    }
    return out;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
    Vec3 out;
    out.x = SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed);
    out.y = SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed);
    out.z = SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed);
    return out;
}

} // namespace math
} // namespace td
