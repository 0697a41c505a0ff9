#pragma once
// How a catalogue car is to be painted: the car art is drawn by code from this
// description, so every car gets its own palette and silhouette.
#include "engine/core/Math.h"
#include <array>
#include <string>
#include <string_view>

struct CarLook {
    // Silhouettes the car painter knows, seen from above.
    static constexpr std::array<std::string_view, 13> Shapes = {
        "sport",  "muscle", "van",     "buggy", "police", "formula", "hatch",
        "pickup", "rally",  "classic", "coupe", "bat",    "moto"};
    // Where the accent colour goes.
    static constexpr std::array<std::string_view, 5> Stripes = {"none", "center", "twin", "side", "nose"};

    std::string Shape = "sport";
    td::Color BodyColor{1, 1, 1, 1};
    td::Color AccentColor{0, 0, 0, 1};
    std::string Stripe = "none";
    td::Color WindowTint{0.1f, 0.12f, 0.18f, 1};
};
