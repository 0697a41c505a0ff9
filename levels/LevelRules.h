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

// The reward a level's end offers is stored with its stars, as pending, until "collect"
// pays it; a game that ends before (a kill, a crash) pays it at its next start.
struct PendingLevelReward {
    static constexpr const char* CoinsKey = "level_pending_coins";
    static constexpr const char* CarKey = "level_pending_car";
    int coins = 0;
    int carId = -1; // the prize car's catalogue position; -1: none
    bool Any() const { return coins > 0 || carId >= 0; }
};
PendingLevelReward ReadPendingLevelReward();
// Stores (or, with nothing in it, clears) the pending reward; part of the caller's transaction.
void StorePendingLevelReward(const PendingLevelReward& reward);
// Pays a pending reward and clears it in one transaction: the coins into the balance, the
// car unlocked. False, with nothing changed, when there was none or it could not be saved.
bool PayPendingLevelReward(PendingLevelReward& paid);

} // namespace CorvidGames
