#pragma once
// Object tags the game's folders compare against each other's objects.
namespace GameTags {
inline constexpr const char* kCar = "Car";
inline constexpr const char* kAICar = "AICar";
} // namespace GameTags
