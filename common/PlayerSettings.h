#pragma once
// The player's language and comfort choices, kept in the preferences store.
//
// Language: "language" holds an offered code, or nothing to follow the system. A run may be
// given one with --lang, which wins for that run and is not stored.
// Comfort: "reduce_flashing" (no full-screen flashes, softer bloom, no fever strobe) and
// "screen_shake" (the camera shakes on hits); --reduce-flashing and --no-shake set them for
// one run without storing.
#include <string>
#include <string_view>

class PlayerSettings {
public:
    static constexpr const char* LANGUAGE_KEY = "language";
    static constexpr const char* REDUCE_FLASHING_KEY = "reduce_flashing";
    static constexpr const char* SCREEN_SHAKE_KEY = "screen_shake";

    // Offers the game's languages (the engine's Language list); call once at start-up.
    static void RegisterLanguages();
    // The language to show: the run's option, else the stored choice, else the system's
    // (LANG/LC_ALL, the browser's language), else English.
    static std::string ChooseLanguage(std::string_view runOption);
    // Loads the tables of a language from the assets; false (logged) when they cannot be read.
    static bool ApplyLanguage(std::string_view code);
    // Stores the player's pick and shows it at once; an empty code follows the system again.
    static void PickLanguage(std::string_view code);
    static std::string StoredLanguage();

    static bool ReduceFlashing();
    static void SetReduceFlashing(bool on);
    static bool ScreenShake();
    static void SetScreenShake(bool on);
    // This run only: the options win over the stored values until the process ends.
    static void ForceForRun(bool reduceFlashing, bool noShake);
    // Forget the cached values (tests that swap the store).
    static void Reset();
};
