/*
 * Turns a feedback type into a fixed rumble and plays it on whichever device is installed. Trigger
 * filters the request, counts it, gets the motor mix from PatternFor and hands it to the device,
 * whose answer decides whether the played total rises as well.
 */
#include "platform/Haptics.h"
#include "engine/input/ControllerRumble.h"

namespace CorvidGames::Haptic {

RumblePattern PatternFor(iOSFeedbackType type) {
    switch (type) {
    case iOSFeedbackType::SelectionChange:
        return {0x0000, 0x3000, 18};
    case iOSFeedbackType::ImpactLight:
        return {0x1800, 0x4000, 30};
    case iOSFeedbackType::ImpactMedium:
        return {0x4800, 0x6000, 45};
    case iOSFeedbackType::ImpactHeavy:
        return {0xB000, 0x8000, 70};
    case iOSFeedbackType::Success:
        return {0x3000, 0xC000, 110};
    case iOSFeedbackType::Warning:
        return {0x8000, 0x3000, 140};
    case iOSFeedbackType::Failure:
        return {0xFFFF, 0x6000, 220};
    case iOSFeedbackType::None:
        break;
    }
    return {};
}

struct ControllerRumbleDevice::Impl {
    td::ControllerRumble rumble;
};

ControllerRumbleDevice::ControllerRumbleDevice() : impl_(new Impl) {}
ControllerRumbleDevice::~ControllerRumbleDevice() {
    delete impl_;
}

bool ControllerRumbleDevice::Rumble(const RumblePattern& p) {
    return impl_->rumble.Rumble(p.strong, p.weak, p.ms);
}

HapticFeedback& HapticFeedback::Instance() {
    static HapticFeedback instance;
    return instance;
}

void HapticFeedback::Trigger(iOSFeedbackType type) {
    const int i = static_cast<int>(type);
    // The range test has to come before typesInUse is indexed: an integer cast to the enum could
    // be -1 or 8, and the array has slots 0 to 7.
    if (disabled || type == iOSFeedbackType::None || i < 0 || i > 7 ||
        !typesInUse[static_cast<std::size_t>(i)])
        return;
    ++counts_[static_cast<std::size_t>(i)];
    if (device_ && device_->Rumble(PatternFor(type))) ++played_;
}

} // namespace CorvidGames::Haptic
