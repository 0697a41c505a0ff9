#pragma once
// The standard Penner easing curves. The first of the list, InQuad, is what a
// default-constructed Ease holds.
#include <cstdint>
#include <string_view>

namespace td {

enum class Ease : std::uint8_t {
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBounce,
    OutBounce,
    InOutBounce,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    Linear,
    Count
};

// Eased progress for t in 0..1; Back and Elastic overshoot in between, every curve maps 0 to 0 and 1 to 1.
float Evaluate(Ease e, float t);
// "easeOutBack", "OutBack" or "linear"; false when the name is unknown.
bool EaseFromName(std::string_view name, Ease& out);
std::string_view EaseName(Ease e);

} // namespace td
