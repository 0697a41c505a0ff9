#pragma once
// The haptics facility. Desktop has no feedback generators: requests are
// counted (tests read them) and otherwise have no effect.
#include <array>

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

class HapticFeedback {
public:
    static HapticFeedback& Instance();
    void Trigger(iOSFeedbackType type);
    bool disabled = false;
    int Count(iOSFeedbackType type) const { return counts_[static_cast<int>(type)]; }
    void ResetCounts() { counts_.fill(0); }

private:
    std::array<int, 8> counts_{};
};

} // namespace CorvidGames::Haptic
