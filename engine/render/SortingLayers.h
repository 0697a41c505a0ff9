#pragma once
// Named sorting layers, drawn in list order (earlier layers below later ones);
// within a layer, lower order-in-layer values draw first.
//
// The engine's list is "Default" alone; a game configures its own list at
// start-up and keeps it as the default.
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
    // Back to the default list: the engine's, or the one kept by KeepAsDefault.
    static void ResetToDefault();
    // The current list becomes what ResetToDefault returns to.
    static void KeepAsDefault();
};

} // namespace td
