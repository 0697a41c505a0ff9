#pragma once
// The start screen: waits for the first touch on the play area, fades away and
// starts the run.
#include "engine/core/Event.h"
#include "framework/VexBehaviour.h"
#include <vector>

namespace td {
class IColorable;
}

class MenuButtons;

class StartMenu : public CorvidGames::VexBehaviour {
public:
    // The menu's buttons; they slide away as the menu closes.
    MenuButtons* menuButton = nullptr;
    // What fades with the menu (its display group); each keeps its own colour, scaled by the group alpha.
    std::vector<td::IColorable*> display;
    // Raised when the menu starts closing (the menu buttons slide away).
    td::Event<> Closing;
    // Raised when the menu has faded out (the game scene starts the run).
    td::Event<> Closed;
    bool isAnimating = false;

    void Hide();
    void SetAlpha(float a);
    // The next start screen (after the scene reloads) goes away by itself: RETRY drives on at
    // once, while HOME leaves the menu waiting.
    static void SkipNextOnce() { s_skipNext = true; }
    // Whether the next start screen will go away by itself (a replay notes it).
    static bool SkipsNext() { return s_skipNext; }

    void Start() override;
    void Update() override;

private:
    std::vector<float> baseAlpha_;
    static inline bool s_skipNext = false;
};

// Pulses the tap-to-start prompt: its alpha swings to 0.3 and back for as long as it lives.
class TapToStart : public CorvidGames::VexBehaviour {
public:
    void Start() override;
};
