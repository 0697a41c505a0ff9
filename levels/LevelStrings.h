#pragma once
// The grammar of a level's four strings: decimal integers separated by single
// spaces, no leading, trailing or doubled space. The road string gives the number
// of pieces n; the other three hold at least n values. The first piece and piece
// n - 4 (the finish line) are straights, and the finish lies ahead of piece 2,
// where the car starts.
#include "levels/LevelTypes.h"
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace CorvidGames {

// Values of one string; false, with the 0-based character position of the fault
// and what is wrong there, for a string that breaks the grammar.
bool ParseLevelInts(std::string_view text, std::vector<int>& out, std::size_t& errorPos, std::string& why);

// Checks the four strings of an entry; false with one message naming the string and
// the position ("ShowCoinString, character 14: ..." or "piece 7: ...").
bool CheckLevelStrings(const LevelRoadEntry& entry, std::string& message);

} // namespace CorvidGames
