/*
 * Decides which language to show and whether flashes and shakes are allowed, from stored values
 * overlaid by switches for the current run. The cached values and the switches sit in one shared
 * record, built when S() is first called. The comfort getters can be asked before a preferences
 * store exists and then fall back to the defaults; the setters make no such check.
 */
#include "common/PlayerSettings.h"
#include "common/StoredValue.h"
#include "engine/content/Assets.h"
#include "engine/content/Language.h"
#include "engine/core/Log.h"
#include <optional>
#include <vector>

namespace {

struct Stored {
    StoredValue<std::string> language{PlayerSettings::LANGUAGE_KEY, ""};
    StoredValue<bool> reduceFlashing{PlayerSettings::REDUCE_FLASHING_KEY, false};
    StoredValue<bool> screenShake{PlayerSettings::SCREEN_SHAKE_KEY, true};
    bool forceReduceFlashing = false;
    bool forceNoShake = false;
};

Stored& S() {
    static Stored s;
    return s;
}

} // namespace

void PlayerSettings::RegisterLanguages() {
    // The French name is split in two literals because a hex escape takes every hex digit that
    // follows: joined, the "a" of "ais" would become part of \xA7.
    td::Language::SetAvailable({{"en", "English"},
                                {"es", "Espa\xC3\xB1ol"},
                                {"fr", "Fran\xC3\xA7"
                                       "ais"},
                                {"de", "Deutsch"},
                                {"pt-BR", "Portugu\xC3\xAAs (Brasil)"},
                                {"ru", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"}});
}

std::string PlayerSettings::StoredLanguage() {
    if (!td::Prefs::HasCurrent()) return {};
    const std::string& code = S().language.Get();
    // A stored code that is no longer offered counts as no choice, so the caller moves on to the
    // system's language.
    return td::Language::IsAvailable(code) ? code : std::string();
}

std::string PlayerSettings::ChooseLanguage(std::string_view runOption) {
    if (td::Language::IsAvailable(runOption)) return std::string(runOption);
    if (std::string stored = StoredLanguage(); !stored.empty()) return stored;
    if (std::string system = td::Language::FromEnvironment(); !system.empty()) return system;
    return std::string(td::Language::kSource);
}

bool PlayerSettings::ApplyLanguage(std::string_view code) {
    std::vector<std::string> errors;
    if (td::Language::Load(td::AssetPath("lang"), code, errors)) return true;
    for (const std::string& e : errors)
        td::Log::Error("texts: " + e);
    return false;
}

void PlayerSettings::PickLanguage(std::string_view code) {
    if (!code.empty() && !td::Language::IsAvailable(code)) return;
    // Stored before the language is chosen: with an empty code, ChooseLanguage must no longer find
    // the old pick, or it would return that instead of the system's language.
    S().language.Set(std::string(code));
    ApplyLanguage(code.empty() ? ChooseLanguage({}) : code);
}

bool PlayerSettings::ReduceFlashing() {
    return S().forceReduceFlashing || (td::Prefs::HasCurrent() && S().reduceFlashing.Get());
}

void PlayerSettings::SetReduceFlashing(bool on) {
    // The run's switch goes first; left on, it would hide a choice of false.
    S().forceReduceFlashing = false;
    S().reduceFlashing.Set(on);
}

bool PlayerSettings::ScreenShake() {
    if (S().forceNoShake) return false;
    // Without a store the answer is true, the same default as the stored value's.
    return !td::Prefs::HasCurrent() || S().screenShake.Get();
}

void PlayerSettings::SetScreenShake(bool on) {
    S().forceNoShake = false;
    S().screenShake.Set(on);
}

void PlayerSettings::ForceForRun(bool reduceFlashing, bool noShake) {
    S().forceReduceFlashing = reduceFlashing;
    S().forceNoShake = noShake;
}

void PlayerSettings::Reset() {
    // A fresh record also drops the switches set by ForceForRun.
    S() = Stored{};
}
