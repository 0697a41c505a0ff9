/*
 * Serves reads and writes from a sorted map that is searched by string_view, so a key string is
 * built only for a new entry, while Keep copies values to a side list and leaves the originals in
 * place.
 */
#include "engine/prefs/MemoryPrefsBackend.h"

namespace td {

MemoryPrefsBackend::MemoryPrefsBackend(std::vector<PrefEntry> entries) {
    for (auto& e : entries)
        values_.insert_or_assign(std::move(e.key), std::move(e.value));
}

bool MemoryPrefsBackend::Read(std::string_view key, PrefValue& out) {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    out = it->second;
    return true;
}

bool MemoryPrefsBackend::Write(std::string_view key, const PrefValue& value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
    return true;
}

bool MemoryPrefsBackend::List(std::vector<PrefEntry>& out) {
    for (const auto& [key, value] : values_)
        out.push_back(PrefEntry{key, value});
    return true;
}

bool MemoryPrefsBackend::Keep(std::string_view key, std::string_view /*reason*/) {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    // Reading the same unconvertible value again adds no second copy; a changed value under that
    // key does.
    for (const PrefEntry& k : kept_)
        if (k.key == key && k.value == it->second) return true;
    kept_.push_back(PrefEntry{it->first, it->second});
    return true;
}

} // namespace td
