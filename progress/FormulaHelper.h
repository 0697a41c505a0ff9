#pragma once
// The geometric growth behind every price and power: a base value times a
// factor raised to the level.
#include <cstdint>

namespace CorvidGames::Economy {

class FormulaHelper {
public:
    // baseValue x multiplier^level, truncated toward zero. The power is taken in single
    // precision (negative levels give fractions). Results beyond the 64-bit range saturate;
    // negative and non-finite results give 0.
    static std::uint64_t CalculateValue(double baseValue, float multiplier, int level);
    // The same without truncation.
    static double CalculateValuePrecise(double baseValue, float multiplier, int level);
};

} // namespace CorvidGames::Economy
