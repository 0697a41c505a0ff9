/*
 * Looks up a sound kind's name in a table ordered by enum value, so a new kind needs its name at
 * the matching position and a larger count.
 */
#include "engine/audio/AudioTypes.h"

namespace td {

const char* AudioTypeName(AudioTypes kind) {
    static const char* const kNames[kAudioTypesCount] = {
        "KillCar",    "Success",      "BtnClickDown", "MenuScroll", "Switch",      "RopeFling",
        "CoinGet",    "TimeCount1",   "TimeCount2",   "PowerUp",    "DailyDialog", "ShopUnlockDaily",
        "ShopUnlock", "CoinReward",   "Error",        "BtnSlide",   "EngineStart", "DriftIndex",
        "LevelUp",    "Accelerator1", "Accelerator2", "Lost",       "NumberHit"};
    const int i = static_cast<int>(kind);
    // The enum's underlying type is signed, hence the test for negatives.
    return i >= 0 && i < kAudioTypesCount ? kNames[i] : "?";
}

} // namespace td
