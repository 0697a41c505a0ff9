#include "progress/FormulaHelper.h"
#include <cmath>
#include <limits>

namespace CorvidGames::Economy {

double FormulaHelper::CalculateValuePrecise(double baseValue, float multiplier, int level) {
    const float factor = std::pow(multiplier, static_cast<float>(level));
    return static_cast<double>(factor) * baseValue;
}

std::uint64_t FormulaHelper::CalculateValue(double baseValue, float multiplier, int level) {
    const double v = CalculateValuePrecise(baseValue, multiplier, level);
    // A float power overflows to infinity long before a price means anything; converting
    // such a value (or a NaN) to an integer is undefined, so it is clamped first.
    if (!(v > 0)) return 0;
    constexpr double kLimit = 18446744073709551616.0; // 2^64
    if (v >= kLimit) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
}

} // namespace CorvidGames::Economy
