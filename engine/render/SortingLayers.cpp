/*
 * Holds the process-wide table of layer names, where a name's index is both its id and its drawing
 * rank. A second list, the defaults, is what a reset copies back. Lookups scan the current list,
 * so ids are only meaningful until the table is configured or reset.
 */
#include "engine/render/SortingLayers.h"
#include "engine/core/Log.h"
#include <string>

namespace td {

namespace {
struct LayerTable {
    std::vector<std::string> names;
    std::vector<std::string> defaults{"Default"};
    // Both members are initialised before the constructor body runs, so Reset can already copy the
    // defaults.
    LayerTable() { Reset(); }
    void Reset() { names = defaults; }
};
LayerTable& Table() {
    static LayerTable t;
    return t;
}
} // namespace

int SortingLayers::Find(std::string_view name) {
    const auto& n = Table().names;
    for (std::size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<int>(i);
    return -1;
}

int SortingLayers::IdOf(std::string_view name) {
    int id = Find(name);
    if (id >= 0) return id;
    Log::Warning("render: unknown sorting layer \"" + std::string(name) + "\", drawing on \"Default\"");
    return DefaultId();
}

std::string_view SortingLayers::NameOf(int id) {
    const auto& n = Table().names;
    if (id < 0 || id >= static_cast<int>(n.size())) return {};
    // The view points into the table's own string and must not be kept across a Configure or
    // reset.
    return n[static_cast<std::size_t>(id)];
}

int SortingLayers::Count() {
    return static_cast<int>(Table().names.size());
}

int SortingLayers::DefaultId() {
    int id = Find("Default");
    // A configured list may lack "Default"; its bottom layer then takes that part.
    return id >= 0 ? id : 0;
}

bool SortingLayers::Configure(const std::vector<std::string_view>& names) {
    if (names.empty() || names.size() > static_cast<std::size_t>(kMaxLayers)) {
        Log::Error("render: a sorting layer list needs 1 to 32 names");
        return false;
    }
    // All checks finish before the table is touched, so a refused list changes nothing. Comparing
    // every pair is cheap with at most 32 names.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j]) {
                Log::Error("render: sorting layer \"" + std::string(names[i]) + "\" is listed twice");
                return false;
            }
    auto& t = Table().names;
    t.clear();
    for (auto n : names)
        t.emplace_back(n);
    return true;
}

void SortingLayers::ResetToDefault() {
    Table().Reset();
}

void SortingLayers::KeepAsDefault() {
    auto& t = Table();
    // Takes a copy, so later Configure calls do not alter the kept defaults.
    t.defaults = t.names;
}

} // namespace td
