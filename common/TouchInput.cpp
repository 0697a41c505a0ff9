/*
 * Answers touch queries from an installed, unowned source, or from a constant one that reports
 * false while none is set.
 */
#include "common/TouchInput.h"

namespace {
class Untouched final : public TouchInput {
public:
    bool ScreenTouching() const override { return false; }
};
const Untouched g_untouched;
const TouchInput* g_source = nullptr;
} // namespace

const TouchInput& TouchInput::Current() {
    return g_source ? *g_source : g_untouched;
}

void TouchInput::Install(const TouchInput* source) {
    g_source = source;
}
