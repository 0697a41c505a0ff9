/*
 * Serves reads from an installed, unowned reader, or from a constant idle run while there is none.
 */
#include "common/RunState.h"

namespace {
const RunState g_idle;
const RunState* g_reader = nullptr;
} // namespace

const GameSettings& RunState::Tuning() const {
    // Static because callers keep a reference beyond this call.
    static const GameSettings defaults;
    return defaults;
}

const std::vector<td::Color>& RunState::PointerIndexColors() const {
    static const std::vector<td::Color> none;
    return none;
}

const RunState& RunState::Current() {
    return g_reader ? *g_reader : g_idle;
}

void RunState::Install(const RunState* reader) {
    g_reader = reader;
}
