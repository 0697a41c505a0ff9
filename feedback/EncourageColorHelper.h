#pragma once
// One colour scheme for the word, the counter and the lit index numbers: it
// heats up with the perfect streak while fever is on. The colours are the game
// manager's configured list, read by position.
#include "engine/core/Math.h"

class EncourageColorHelper {
public:
    static constexpr int kStreakHigh = 0; // fever, 10 or more in a row
    static constexpr int kStreakLow = 1;  // fever, 2 to 4
    static constexpr int kStreakMid = 2;  // fever, 5 to 9
    static constexpr int kNormal = 3;     // no fever, or at most one in a row
    static constexpr int kLost = 4;       // the streak has just been lost
    static constexpr int kColorCount = 5;

    // The game's colours in the positions above. Each keeps a contrast of 3:1 or better (large
    // text) against every level's background; magenta and red are lightened for the teal level.
    static constexpr td::Color kDefaultColors[kColorCount] = {
        td::Color::Hex(0xFF85E6), td::Color::Hex(0xFFE14D), td::Color::Hex(0xFF9A3D),
        td::Color::Hex(0xFFFFFF), td::Color::Hex(0xFF8080)};

    // The contrast ratio of two opaque colours, 1 (the same) to 21 (black and white).
    static float ContrastRatio(td::Color a, td::Color b);

    // Which of the configured colours a streak shows.
    static int IndexColorPosition(bool isFeverMode, int perfectStreak);

    // The colour for the game manager's current fever state and streak.
    static td::Color GetIndexTextColor();
    static td::Color GetLostTextColor();

private:
    // White (logged once) when there is no game manager or its list is too short.
    static td::Color ColorAt(int position);
};
