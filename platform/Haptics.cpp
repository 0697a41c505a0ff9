#include "platform/Haptics.h"

namespace CorvidGames::Haptic {

HapticFeedback& HapticFeedback::Instance() {
    static HapticFeedback instance;
    return instance;
}

void HapticFeedback::Trigger(iOSFeedbackType type) {
    if (disabled || type == iOSFeedbackType::None) return;
    ++counts_[static_cast<int>(type)];
}

} // namespace CorvidGames::Haptic
