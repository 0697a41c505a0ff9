#pragma once
// The game's sound kinds. The values index the sound manager's clip and group
// lists, so they never change. The game declares the same enumeration for its
// own code; the sound bank accepts either.
#include <cstdint>

namespace td {

enum class AudioTypes : std::int32_t {
    KillCar = 0,
    Success = 1,
    BtnClickDown = 2,
    MenuScroll = 3,
    Switch = 4,
    RopeFling = 5,
    CoinGet = 6,
    TimeCount1 = 7,
    TimeCount2 = 8,
    PowerUp = 9,
    DailyDialog = 10,
    ShopUnlockDaily = 11,
    ShopUnlock = 12,
    CoinReward = 13,
    Error = 14,
    BtnSlide = 15,
    EngineStart = 16,
    DriftIndex = 17,
    LevelUp = 18,
    Accelerator1 = 19,
    Accelerator2 = 20,
    Lost = 21,
    NumberHit = 22,
};

inline constexpr int kAudioTypesCount = 23;

// The enumerator's name ("KillCar"); "?" for a value outside the enumeration.
const char* AudioTypeName(AudioTypes kind);

} // namespace td
