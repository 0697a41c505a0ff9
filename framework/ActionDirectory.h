#pragma once
// Player actions that can be run by name (the --do option): "buy-car:7", "claim-daily".
// Each runs the handler its button calls, so running one is exactly a tap. A handler
// answers nothing while the action cannot be done yet (its screen still opening; it is
// asked again on a later frame), then "ok" or, in the player's words, why not.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CorvidGames {

class ActionDirectory {
public:
    using Handler = std::function<std::optional<std::string>(std::string_view argument)>;
    // Replaces a handler registered under the same name.
    static void Register(std::string_view name, Handler handler);
    static bool Has(std::string_view name);
    // `action` is "name" or "name:argument". Nothing while it must wait; "unknown action"
    // for a name nobody registered.
    static std::optional<std::string> TryRun(std::string_view action);
    // Registered names, sorted.
    static std::vector<std::string> Names();
    static void Clear();
};

} // namespace CorvidGames
