/*
 * Keeps the handlers in one list shared by the whole process and searched by exact name.
 * Registering overwrites in place, so a name occurs at most once and the first match is the only
 * one.
 */
#include "framework/ActionDirectory.h"
#include <algorithm>
#include <utility>

namespace CorvidGames {
namespace {

// Built on the first call, so code that registers during static initialisation finds it ready.
std::vector<std::pair<std::string, ActionDirectory::Handler>>& Table() {
    static std::vector<std::pair<std::string, ActionDirectory::Handler>> table;
    return table;
}

} // namespace

void ActionDirectory::Register(std::string_view name, Handler handler) {
    for (auto& [n, h] : Table())
        if (n == name) {
            h = std::move(handler);
            return;
        }
    Table().emplace_back(std::string(name), std::move(handler));
}

bool ActionDirectory::Has(std::string_view name) {
    return std::any_of(Table().begin(), Table().end(), [&](const auto& e) { return e.first == name; });
}

std::optional<std::string> ActionDirectory::TryRun(std::string_view action) {
    // Only the first colon splits: "buy-car:7" gives "buy-car" and "7", "a:b:c" gives "a" and
    // "b:c".
    const auto colon = action.find(':');
    const std::string_view name = action.substr(0, colon);
    const std::string_view argument =
        colon == std::string_view::npos ? std::string_view{} : action.substr(colon + 1);
    // An empty handler answers like an unregistered name, since calling it would throw.
    for (auto& [n, h] : Table())
        if (n == name) return h ? h(argument) : std::optional<std::string>("unknown action");
    return std::string("unknown action");
}

std::vector<std::string> ActionDirectory::Names() {
    std::vector<std::string> names;
    for (const auto& e : Table())
        names.push_back(e.first);
    std::sort(names.begin(), names.end());
    return names;
}

void ActionDirectory::Clear() {
    Table().clear();
}

} // namespace CorvidGames
