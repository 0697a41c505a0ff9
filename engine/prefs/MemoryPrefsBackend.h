#pragma once
// Preferences kept in memory only: for tests, and the fallback when no file can be used.
#include "engine/prefs/PrefsStore.h"
#include <map>

namespace td {

class MemoryPrefsBackend final : public PrefsBackend {
public:
    MemoryPrefsBackend() = default;
    explicit MemoryPrefsBackend(std::vector<PrefEntry> entries);

    bool Read(std::string_view key, PrefValue& out) override;
    bool Write(std::string_view key, const PrefValue& value) override;
    bool List(std::vector<PrefEntry>& out) override;
    bool Keep(std::string_view key, std::string_view reason) override;
    // What Keep copied, oldest first.
    const std::vector<PrefEntry>& Kept() const { return kept_; }
    bool Persistent() const override { return false; }
    std::string Location() const override { return "memory"; }

private:
    std::map<std::string, PrefValue, std::less<>> values_;
    std::vector<PrefEntry> kept_;
};

} // namespace td
