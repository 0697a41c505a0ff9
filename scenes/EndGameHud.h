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
struct GameSettings;
namespace CorvidGames::Popup {
class PopupManager;
}

struct EndGameHud {
    EndGameScript* endGame = nullptr;
    td::UiText* resumeCountdown = nullptr;
    td::SceneObject* newBestBadge = nullptr;
};

// The game-over panel goes into the scene's popup layer (its veil behind it); without one it
// brings a layer of its own. The 3-2-1 and the badge lie on a canvas of their own, over the road.
EndGameHud BuildEndGameHud(td::Engine& e, const GameSettings& settings,
                           CorvidGames::Popup::PopupManager* layer = nullptr, int sortOrder = 20);
