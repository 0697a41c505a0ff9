// Test programs of game code start as the game does: the game's layers, matrix and sprites are
// registered with the engine before any test is even listed (some test names read layer names), and
// the texts are the English ones of the language tables.
#include "common/PlayerSettings.h"
#include "scenes/GameTables.h"

namespace {
[[maybe_unused]] const bool g_registered =
    (RegisterGameTables(), PlayerSettings::RegisterLanguages(), PlayerSettings::ApplyLanguage("en"), true);
} // namespace
