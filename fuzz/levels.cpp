// The levels file: records, thresholds and the four level strings of each.
#include "fuzz/FuzzSupport.h"
#include "levels/LevelManager.h"
#include "levels/LevelStrings.h"
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    std::vector<CorvidGames::BaseLevel> levels;
    std::vector<std::string> errors;
    const bool ok =
        CorvidGames::LevelManager::LoadText(tdfuzz::Text(data, size), "levels.json", levels, errors);
    if (!ok && errors.empty()) __builtin_trap();
    // Whatever loads keeps to the grammar.
    for (const CorvidGames::BaseLevel& l : levels) {
        std::string message;
        if (!CorvidGames::CheckLevelStrings(l.entry, message)) __builtin_trap();
    }
    return 0;
}
