/*
 * Turns the run's fever state and streak into a position in the configured colour list, reads that
 * colour with white as the fallback, and computes contrast ratios between colours.
 */
#include "feedback/EncourageColorHelper.h"
#include "common/RunState.h"
#include "engine/core/Log.h"
#include <algorithm>
#include <cmath>

int EncourageColorHelper::IndexColorPosition(bool isFeverMode, int perfectStreak) {
    if (!isFeverMode || perfectStreak <= 1) return kNormal;
    // The highest threshold comes first, since a streak of 12 also passes the test for 5.
    if (perfectStreak >= 10) return kStreakHigh;
    if (perfectStreak >= 5) return kStreakMid;
    return kStreakLow;
}

td::Color EncourageColorHelper::GetIndexTextColor() {
    const RunState* run = RunState::Loaded();
    if (!run) return ColorAt(kNormal);
    return ColorAt(IndexColorPosition(run->IsFeverMode(), run->PerfectStreak()));
}

td::Color EncourageColorHelper::GetLostTextColor() {
    return ColorAt(kLost);
}

td::Color EncourageColorHelper::ColorAt(int position) {
    const RunState* run = RunState::Loaded();
    if (run && position < static_cast<int>(run->PointerIndexColors().size()))
        return run->PointerIndexColors()[static_cast<std::size_t>(position)];
    // Shared by all positions, so only the first missing colour is reported.
    static bool logged = false;
    if (!logged) {
        logged = true;
        td::Log::Warning("EncourageColorHelper: the game manager has no index colour " +
                         std::to_string(position) + "; using white");
    }
    return td::Color::White();
}

namespace {
float Linear(float c) {
    // Undoes the sRGB curve, because luminance weights apply to linear light.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Luminance(td::Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}
} // namespace

float EncourageColorHelper::ContrastRatio(td::Color a, td::Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    // Larger over smaller makes the argument order irrelevant; white on black gives 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
