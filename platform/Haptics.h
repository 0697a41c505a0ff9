#pragma once
// The haptics facility. Trigger(type) asks for one feedback; the facility plays
// it when it is not disabled and the type is in use. Desktop plays each type as
// a short rumble on a connected game controller (a strong/weak motor mix and a
// length per type); with no controller, or no device at all (headless, tests),
// the request is counted and nothing else happens.
#include <array>
#include <cstdint>

namespace CorvidGames::Haptic {

enum class iOSFeedbackType {
    SelectionChange = 0,
    ImpactLight = 1,
    ImpactMedium = 2,
    ImpactHeavy = 3,
    Success = 4,
    Warning = 5,
    Failure = 6,
    None = 7
};

struct RumblePattern {
    std::uint16_t strong = 0; // low-frequency motor
    std::uint16_t weak = 0;   // high-frequency motor
    std::uint32_t ms = 0;
};
RumblePattern PatternFor(iOSFeedbackType type);

class IRumbleDevice {
public:
    virtual ~IRumbleDevice() = default;
    // False when nothing could play it (no controller).
    virtual bool Rumble(const RumblePattern& pattern) = 0;
};

// The desktop device: the first connected game controller.
class ControllerRumbleDevice : public IRumbleDevice {
public:
    ControllerRumbleDevice();
    ~ControllerRumbleDevice() override;
    bool Rumble(const RumblePattern& pattern) override;

private:
    struct Impl;
    Impl* impl_;
};

class HapticFeedback {
public:
    static HapticFeedback& Instance();
    void Trigger(iOSFeedbackType type);

    // Scene settings: the switch and the types in use (all but None by default).
    bool disabled = false;
    std::array<bool, 8> typesInUse{true, true, true, true, true, true, true, false};

    // Null: no device (requests are only counted).
    void SetDevice(IRumbleDevice* device) { device_ = device; }
    // Accepted requests by type, and those a device played.
    int Count(iOSFeedbackType type) const { return counts_[static_cast<int>(type)]; }
    int Played() const { return played_; }
    void ResetCounts() {
        counts_.fill(0);
        played_ = 0;
    }

private:
    std::array<int, 8> counts_{};
    int played_ = 0;
    IRumbleDevice* device_ = nullptr;
};

} // namespace CorvidGames::Haptic
