// A level's four strings (road, coin flags, coin slots, obstacles), cut apart at NUL bytes:
// each through the number reader, then the four together through the level check.
#include "fuzz/FuzzSupport.h"
#include "levels/LevelStrings.h"
#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    const auto parts = tdfuzz::Split(tdfuzz::Text(data, size), '\0');
    std::vector<int> values;
    for (std::string_view part : parts) {
        std::size_t at = 0;
        std::string why;
        if (CorvidGames::ParseLevelInts(part, values, at, why)) {
            // One value per space-separated word.
            if (values.size() != static_cast<std::size_t>(std::count(part.begin(), part.end(), ' ')) + 1)
                __builtin_trap();
        } else if (why.empty() || at > part.size()) {
            __builtin_trap(); // a refusal says why, and where within the string
        }
    }
    CorvidGames::LevelRoadEntry entry;
    std::string* strings[] = {&entry.LevelRoadString, &entry.ShowCoinString, &entry.CoinPositionString,
                              &entry.ObstacleString};
    for (std::size_t i = 0; i < 4 && i < parts.size(); ++i)
        strings[i]->assign(parts[i]);
    std::string message;
    if (!CorvidGames::CheckLevelStrings(entry, message) && message.empty()) __builtin_trap();
    return 0;
}
