/*
 * Parses the four number strings of a level and checks that they describe a track that can be
 * laid. CheckLevelStrings parses them all first, then compares their lengths with the road string,
 * and last looks at the pieces that must be straights. It stops at the first fault, so each step
 * can count on the ones before it.
 */
#include "levels/LevelStrings.h"
#include <charconv>
#include <limits>

namespace CorvidGames {

// Scans one value and one separator per turn. On failure out still holds the values read before
// the fault, so it should be used only after true.
bool ParseLevelInts(std::string_view text, std::vector<int>& out, std::size_t& errorPos, std::string& why) {
    out.clear();
    if (text.empty()) {
        errorPos = 0;
        why = "no values";
        return false;
    }
    std::size_t i = 0;
    while (true) {
        // One value: an optional minus and at least one digit.
        const std::size_t start = i;
        if (i < text.size() && text[i] == '-') ++i;
        const std::size_t digits = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == digits) {
            errorPos = i;
            if (i >= text.size())
                why = start == 0 ? "no values" : "expected a number after the space";
            else if (text[i] == ' ')
                why = "doubled or leading space";
            else
                why = std::string("expected a digit, got '") + text[i] + "'";
            return false;
        }
        int v = 0;
        // The scan has already marked the digits, so what can still fail here is the size:
        // 99999999999 does not fit an int and is reported at its first character.
        const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + i, v);
        if (ec != std::errc() || ptr != text.data() + i) {
            errorPos = start;
            why = "number out of range";
            return false;
        }
        out.push_back(v);
        if (i == text.size()) return true;
        if (text[i] != ' ') {
            errorPos = i;
            why = std::string("expected a space or a digit, got '") + text[i] + "'";
            return false;
        }
        // Steps over a single space and looks for the end here, so "1 " is reported as a trailing
        // space at position 1. In "1  2" the next turn meets the second space where a digit should
        // be and reports position 2.
        ++i;
        if (i == text.size()) {
            errorPos = i - 1;
            why = "trailing space";
            return false;
        }
    }
}

bool CheckLevelStrings(const LevelRoadEntry& entry, std::string& message) {
    struct Named {
        const char* name;
        const std::string* text;
    };
    const Named strings[] = {{"LevelRoadString", &entry.LevelRoadString},
                             {"ShowCoinString", &entry.ShowCoinString},
                             {"CoinPositionString", &entry.CoinPositionString},
                             {"ObstacleString", &entry.ObstacleString}};
    std::vector<int> values[4];
    for (int s = 0; s < 4; ++s) {
        std::size_t pos = 0;
        std::string why;
        if (!ParseLevelInts(*strings[s].text, values[s], pos, why)) {
            message = std::string(strings[s].name) + ", character " + std::to_string(pos) + ": " + why;
            return false;
        }
    }
    // The road string sets the number of pieces; longer companions pass, shorter ones would leave
    // pieces without a value.
    const std::size_t n = values[0].size();
    for (int s = 1; s < 4; ++s)
        if (values[s].size() < n) {
            message = std::string(strings[s].name) + ": " + std::to_string(values[s].size()) +
                      " values for " + std::to_string(n) + " pieces";
            return false;
        }
    // The car starts on piece 2 and the finish (piece n - 4) lies ahead of it.
    if (n < 7) {
        message = "LevelRoadString: " + std::to_string(n) + " pieces; a level needs at least 7";
        return false;
    }
    const auto isStraight = [&](std::size_t i) {
        const int t = values[0][i];
        // Values outside 0 to 6 count as straights too, so -1 or 9 is accepted for the first piece
        // and the finish.
        return t == static_cast<int>(RoadTypes::Straight) || t < 0 || t > 6;
    };
    if (!isStraight(0)) {
        message = "piece 0: the first piece must be a straight";
        return false;
    }
    if (!isStraight(n - 4)) {
        message = "piece " + std::to_string(n - 4) + ": the finish line needs a straight";
        return false;
    }
    return true;
}

} // namespace CorvidGames
