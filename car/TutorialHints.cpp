/*
 * Keeps one unowned pointer to the current panel and falls back to a do-nothing instance while it
 * is null.
 */
#include "car/TutorialHints.h"

namespace {
TutorialHints g_silent;
TutorialHints* g_hints = nullptr;
} // namespace

TutorialHints& TutorialHints::Current() {
    return g_hints ? *g_hints : g_silent;
}

void TutorialHints::Install(TutorialHints* hints) {
    g_hints = hints;
}

bool TutorialHints::IsInstalled(const TutorialHints* hints) {
    return g_hints == hints;
}
