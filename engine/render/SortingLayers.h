#pragma once
// Named sorting layers, drawn in list order (earlier layers below later ones);
// within a layer, lower order-in-layer values draw first.
//
// The game's list, bottom to top:
//   Background  backdrop colour, pattern and vignette
//   Default     anything not given a layer
//   Road        road pieces at ground level, their marks, pins and tyre marks
//   Car         cars on the ground-level road, their trails, smoke and ropes
//   OverRoad    road pieces laid over earlier ones after a back turn (with shadow)
//   OverCar     cars and their effects while on an over-road piece
//   Effects     bursts, sparks, speed lines, coin glints
//   UIWorld     world-space texts: index numbers, feedback words, banners
//   Overlay     full-view fades and flashes above everything in the world
// "Road", "OverRoad", "Car" and "OverCar" are also physics layer names; the game
// moves a car between "Car" and "OverCar" when it crosses a sort-changer.
#include <string_view>
#include <vector>

namespace td {

class SortingLayers {
public:
    static constexpr int kMaxLayers = 32;

    // The index of a layer name (its drawing rank); -1 for an unknown name.
    static int Find(std::string_view name);
    // As Find, but an unknown name logs a warning and answers "Default".
    static int IdOf(std::string_view name);
    static std::string_view NameOf(int id);
    static int Count();
    static int DefaultId();

    // Replaces the list (bottom to top). Renderers keep their indices, so call
    // this before building scenes. False (logged) for an empty, too long or
    // duplicate list, which leaves the current list in place.
    static bool Configure(const std::vector<std::string_view>& namesBottomToTop);
    static void ResetToDefault();
};

} // namespace td
