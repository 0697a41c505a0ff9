#pragma once
// The word shown after every judged drift: it pops up from nothing, then fades.
// A new judgement interrupts the previous one and starts over.
#include "framework/VexBehaviour.h"
#include <string_view>

namespace td {
class TextRenderer;
}

class PerfectText : public CorvidGames::VexBehaviour {
public:
    float ScaleSize = 1;

    // The word for a streak; 0 is the miss.
    static std::string_view GetEncourageText(int perfectStreak);

    // Shows the word for the game manager's current streak.
    void ShowRoutine();
    // Gone at once, so a word of the last run never shows again when the run resumes.
    void HideNow();

    // The text on this object (looked up on first use).
    td::TextRenderer* Text() { return Sibling(text_); }

private:
    void OnScaleComplete();
    void OnFadeUpdate(float v);

    td::TextRenderer* text_ = nullptr;
};
