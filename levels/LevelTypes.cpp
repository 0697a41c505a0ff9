/*
 * Converts the level enums to their names and back through two tables, and builds a level's
 * analytics id. Both directions use the same table, so a name written out can be read in again.
 */
#include "levels/LevelTypes.h"
#include <array>

namespace CorvidGames {

namespace {
// The index is the enum value, so the order must follow the enum. The mode names also go into the
// analytics ids, where a new spelling would start a new id.
constexpr std::array<const char*, 5> kModeNames{"Timing", "Racing", "Obstacle", "Special", "Collecting"};
constexpr std::array<const char*, 5> kRewardNames{"Coin", "Car", "RainbowCar", "MotoCar", "LightCar"};

// The match is exact, including case; without one, out keeps its value.
template <class E, std::size_t N>
bool ParseName(const std::array<const char*, N>& names, std::string_view name, E& out) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}
} // namespace

const char* LevelModeTypeName(LevelModeTypes type) {
    const auto i = static_cast<std::size_t>(type);
    // A negative value becomes a huge index in the cast, so this one test covers both ends.
    return i < kModeNames.size() ? kModeNames[i] : "Unknown";
}

const char* LevelRewardTypeName(LevelRewardTypes type) {
    const auto i = static_cast<std::size_t>(type);
    return i < kRewardNames.size() ? kRewardNames[i] : "Unknown";
}

bool ParseLevelModeType(std::string_view name, LevelModeTypes& out) {
    return ParseName(kModeNames, name, out);
}

bool ParseLevelRewardType(std::string_view name, LevelRewardTypes& out) {
    return ParseName(kRewardNames, name, out);
}

std::string BaseLevel::ToString() const {
    return "_" + Name + "_" + LevelModeTypeName(Type) + "_rate";
}

} // namespace CorvidGames
