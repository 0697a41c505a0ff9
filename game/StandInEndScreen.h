#pragma once
// The end of an endless run until the full game-over screen exists: shows the
// score and the best score, and a tap starts the next run.
#include "framework/VexBehaviour.h"

namespace td {
class TextRenderer;
}

class StandInEndScreen : public CorvidGames::VexBehaviour {
public:
    static constexpr const char* RETRY_BUTTON_CLICK = "retry_button_click";

    td::TextRenderer* title = nullptr;
    td::TextRenderer* scoreText = nullptr;
    td::TextRenderer* bestText = nullptr;
    td::TextRenderer* prompt = nullptr;
    // A tap is taken only after this long, so the crash itself is seen.
    float tapDelay = 1.0f;

    void Show(int score, int best, bool isNewHighscore);

    void Start() override;
    void Update() override;

private:
    bool shown_ = false;
    float shownFor_ = 0;
};
