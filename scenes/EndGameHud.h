#pragma once
// The screens at the end of an endless run, built over the game scene: the
// popup layer with its dark veil, the game-over panel with the continue offer,
// the bonus-coin and retry buttons, the 3-2-1 of a resumed run and the
// new-best badge that pops up when a run goes past the best.
namespace td {
class Engine;
class SceneObject;
class UiText;
} // namespace td
class EndGameScript;
class GameSettings;

struct EndGameHud {
    EndGameScript* endGame = nullptr;
    td::UiText* resumeCountdown = nullptr;
    td::SceneObject* newBestBadge = nullptr;
};

EndGameHud BuildEndGameHud(td::Engine& e, const GameSettings& settings, int sortOrder = 20);
