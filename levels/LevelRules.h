#pragma once
// What a finished or failed level earns: stars, medal, reward, unlocking, best
// stars and prize car, and the attempt and play-time counters with their events.
#include "levels/LevelTypes.h"
#include <cstddef>
#include <string>

namespace CorvidGames {

// What the run achieved when the car crossed the finish line.
struct LevelFinish {
    int position = 1;      // racing: 1 + opponents across first
    float usedTime = 0;    // timing: FinishTime - time left
    int coins = 0;         // collecting: coins picked up
    float playSeconds = 0; // unscaled seconds since the level started
};

// Seconds as the level texts show them: two decimals, thousands grouped ("1,234.50").
// Writes into buf (truncated to size) so a per-frame caller allocates nothing.
void FormatN2(float value, char* buf, std::size_t size);
std::string FormatN2(float value);

// Stars by the entry's goal type (0-3) and the text of what was achieved.
int LevelStars(const LevelRoadEntry& entry, const LevelFinish& finish, std::string& finishText);

// The completion rules: builds the result and stores unlocking, best stars, attempts,
// play time and the finish flags (current prefs), firing the level events. Moving the
// level factory on to the next level (when passed) is the caller's. `next` is
// null after the last level; `isLastLevel` is the factory's IsLastLevel().
LevelEndResult CompleteLevel(const BaseLevel& level, const BaseLevel* next, bool isLastLevel,
                             const LevelFinish& finish);

// The failure result of a crash, with its events and counters; `roadIndex` is the
// crashed-on piece.
LevelEndResult FailLevel(const BaseLevel& level, const LevelFinish& finish, int roadIndex);

} // namespace CorvidGames
