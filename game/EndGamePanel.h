#pragma once
// What the game manager asks of the screen that ends an endless run. The scene
// gives the manager its panel; the panel itself (popups and buttons) lives with
// the other screens.
class IEndGamePanel {
public:
    virtual ~IEndGamePanel() = default;
    // Shows the panel and runs its sequence: the continue offer when withContinue,
    // then either the resume or game over with its buttons.
    virtual void ShowEndRoutine(int score, int bestScore, bool isBest, bool withContinue) = 0;
};
