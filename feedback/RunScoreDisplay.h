#pragma once
// The score at the top of the screen during a run: it fades in when the run
// starts, pops on every new number, notes the best score under it (and when it
// is beaten) on the endless road, or the place in a race, and fades away when the
// run ends so the end screen has the stage.
#include "engine/core/Component.h"
#include <string>

namespace td {
class SceneObject;
class TextRenderer;
} // namespace td
class ScoreText;

class RunScoreDisplay : public td::Component {
public:
    ScoreText* score = nullptr;
    td::TextRenderer* bestText = nullptr;
    // A soft dark shape behind the number, so that it reads over any road; fades with it.
    td::SceneObject* backing = nullptr;
    float backingAlpha = 0.5f;

    static constexpr float kFadeTime = 0.3f;
    static constexpr float kPop = 1.3f;

    void Start() override;
    void Update() override;

private:
    void Fade(bool in);
    void ShowScore(int value);
    void ShowPlace(int place, int cars);
    bool ShowsLine() const;

    int shown_ = -1;
    int best_ = 0;
    bool visible_ = false;
    bool beaten_ = false;
    char buf_[24] = {};
    std::string placeText_; // "2ND OF 5": changes only with the place
    bool levelMode_ = false;
    int shownPlace_ = 0, shownCars_ = 0;
};
