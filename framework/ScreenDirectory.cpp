/*
 * Keeps name and opener pairs in one static table that each lookup searches from the front;
 * Register keeps names unique, so the first match is the only one.
 */
#include "framework/ScreenDirectory.h"
#include <algorithm>
#include <utility>

namespace CorvidGames {
namespace {

std::vector<std::pair<std::string, ScreenDirectory::Opener>>& Table() {
    // Built on the first call, so a registration made during static initialisation still finds a
    // constructed table.
    static std::vector<std::pair<std::string, ScreenDirectory::Opener>> table;
    return table;
}

} // namespace

void ScreenDirectory::Register(std::string_view name, Opener open) {
    for (auto& [n, o] : Table())
        if (n == name) {
            o = std::move(open);
            return;
        }
    Table().emplace_back(std::string(name), std::move(open));
}

bool ScreenDirectory::Has(std::string_view name) {
    return std::any_of(Table().begin(), Table().end(), [&](const auto& e) { return e.first == name; });
}

bool ScreenDirectory::TryOpen(std::string_view name) {
    // An unknown name, an empty opener and an opener that answers false all end as false; Has
    // separates out the first case.
    for (auto& [n, o] : Table())
        if (n == name) return o && o();
    return false;
}

std::vector<std::string> ScreenDirectory::Names() {
    std::vector<std::string> names;
    for (const auto& e : Table())
        names.push_back(e.first);
    std::sort(names.begin(), names.end());
    return names;
}

void ScreenDirectory::Clear() {
    Table().clear();
}

} // namespace CorvidGames
