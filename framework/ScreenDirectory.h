#pragma once
// Screens and popups that can be opened by name (the --open option, and anything
// else that wants a screen without knowing who builds it). A screen registers once at
// start-up with a function that opens it; that function answers false while the screen
// cannot be opened yet (its scene still loading), and is asked again on a later frame.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace CorvidGames {

class ScreenDirectory {
public:
    using Opener = std::function<bool()>;
    // Replaces an opener registered under the same name.
    static void Register(std::string_view name, Opener open);
    static bool Has(std::string_view name);
    // False when the name is unknown or the screen cannot be opened yet.
    static bool TryOpen(std::string_view name);
    // Registered names, sorted.
    static std::vector<std::string> Names();
    static void Clear();
};

} // namespace CorvidGames
