/*
 * Turns linear progress into eased progress and translates between curves and their names.
 * Evaluate pins both ends, then picks one closed formula per curve; the three bounce curves share
 * a single helper. The two name functions use one table indexed by the enum's value, so table and
 * enum must change together. Nothing here keeps state between calls.
 */
#include "engine/core/Easing.h"
#include "engine/core/Math.h"
#include <cctype>
#include <cmath>

namespace td {
namespace {

// Four parabolas with the same steepness, each shifted so that neighbours meet at 1; their low
// points rise from 0 through 0.75 and 0.9375 to 0.984375. For t = 0.5 the second applies: t
// becomes about -0.045, and the result is 0.015625 + 0.75 = 0.765625.
float OutBounce(float t) {
    const float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// Entries must stand in the order of the Ease enumerators, since a position here is cast to and
// from an Ease.
constexpr std::string_view kNames[] = {
    "InQuad",     "OutQuad",      "InOutQuad",   "InCubic",   "OutCubic",   "InOutCubic", "InQuart",
    "OutQuart",   "InOutQuart",   "InQuint",     "OutQuint",  "InOutQuint", "InSine",     "OutSine",
    "InOutSine",  "InExpo",       "OutExpo",     "InOutExpo", "InCirc",     "OutCirc",    "InOutCirc",
    "InBounce",   "OutBounce",    "InOutBounce", "InBack",    "OutBack",    "InOutBack",  "InElastic",
    "OutElastic", "InOutElastic", "Linear"};
// Catches a curve added without a name, but not two names in swapped order.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<int>(Ease::Count));

// Ignores case. The casts matter because tolower is undefined for negative char values.
bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

float Evaluate(Ease e, float t) {
    // Pins the ends exactly, which some formulas miss: InExpo at 0 would give 2^-10, about 0.001.
    // It also keeps t inside the range the square roots need.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // c1 sets how far the Back curves overshoot, and c3 = c1 + 1 makes them still end at 1. c4 and
    // c5 set the Elastic wave: the sine repeats every 0.3 of t with c4, and every 0.225 with c5.
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    // The second half mirrors the first, and both give 0.5 at the middle. For t = 0.75, u is 0.5
    // and the result is 1 - 0.25 / 2 = 0.875. The higher powers follow the same pattern.
    case Ease::InOutQuad: {
        const float u = 2 - 2 * t;
        return t < 0.5f ? 2 * t * t : 1 - u * u / 2;
    }
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        const float u = 1 - t;
        return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
        const float u = 2 - 2 * t;
        return t < 0.5f ? 4 * t * t * t : 1 - u * u * u / 2;
    }
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart: {
        const float u = 1 - t;
        return 1 - u * u * u * u;
    }
    case Ease::InOutQuart: {
        const float u = 2 - 2 * t;
        return t < 0.5f ? 8 * t * t * t * t : 1 - u * u * u * u / 2;
    }
    case Ease::InQuint:
        return t * t * t * t * t;
    case Ease::OutQuint: {
        const float u = 1 - t;
        return 1 - u * u * u * u * u;
    }
    case Ease::InOutQuint: {
        const float u = 2 - 2 * t;
        return t < 0.5f ? 16 * t * t * t * t * t : 1 - u * u * u * u * u / 2;
    }
    case Ease::InSine:
        return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InExpo:
        return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
        return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc:
        return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::InBounce:
        // OutBounce run backwards and upside down: t = 0.5 gives 1 - 0.765625 = 0.234375.
        return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        // Each half runs a whole bounce at double speed and half height; t = 0.75 gives (1 +
        // OutBounce(0.5)) / 2 = 0.8828125.
        return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    case Ease::InBack:
        // Dips below zero before rising: t = 0.5 gives about 0.338 - 0.425 = -0.088.
        return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
        return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
        return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic:
        return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
        return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                        : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::Count:
        break;
    }
    // Reached for Count or a value outside the enum, which then behave as Linear.
    return t;
}

bool EaseFromName(std::string_view name, Ease& out) {
    // The prefix goes only when something follows it, so "ease" alone stays whole and matches
    // nothing. "easeOutBack" becomes "OutBack", found at index 25. On failure, out is left
    // untouched.
    if (name.size() > 4 && IEquals(name.substr(0, 4), "ease")) name.remove_prefix(4);
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i)
        if (IEquals(name, kNames[i])) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

std::string_view EaseName(Ease e) {
    int i = static_cast<int>(e);
    // Count has no table entry, so the range check answers "?" for it.
    return i >= 0 && i < static_cast<int>(Ease::Count) ? kNames[i] : std::string_view("?");
}

} // namespace td
