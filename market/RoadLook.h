#pragma once
// How a road skin is to be painted: every road piece's sprites for the skin are
// drawn by code from this description.
#include "engine/core/Math.h"
#include <array>
#include <string>
#include <string_view>

struct RoadLook {
    // Surface patterns the road painter knows.
    static constexpr std::array<std::string_view, 6> Patterns = {"plain",   "dots",     "stripes",
                                                                 "checker", "chevrons", "bricks"};

    td::Color Asphalt{0.17f, 0.18f, 0.22f, 1};
    td::Color Edge{0.93f, 0.95f, 0.96f, 1};
    // The perfect-drift look of the surface.
    td::Color Glow{0.55f, 0.6f, 0.68f, 1};
    std::string Pattern = "plain";
};
