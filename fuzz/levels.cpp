// The levels file: a list it accepts holds only levels whose track can be laid.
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
    if (!ok && errors.empty()) __builtin_trap();  // a refusal always says why
    if (!ok && !levels.empty()) __builtin_trap(); // and leaves the list as it was
    for (const CorvidGames::BaseLevel& level : levels) {
        std::string message;
        if (!CorvidGames::CheckLevelStrings(level.entry, message)) __builtin_trap();
        (void)level.ToString();
    }
    return 0;
}
