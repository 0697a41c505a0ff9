#pragma once
// The screens of level mode built over the game scene: the level-end panel and
// its gift box in the popup layer, and the level map under the track. The level
// list and its start dialog are popups the menu opens (ui/levels).
namespace td {
class Engine;
}
namespace CorvidGames {
class ObjectPooler;
namespace Popup {
class PopupManager;
}
} // namespace CorvidGames
class EndLevelScript;
class MapScript;

struct LevelScreens {
    EndLevelScript* endLevel = nullptr;
    MapScript* map = nullptr;
};

// The level buttons the level list takes from the pool.
void AddLevelPoolEntries(CorvidGames::ObjectPooler& pool);
LevelScreens BuildLevelScreens(td::Engine& e, CorvidGames::Popup::PopupManager* layer);
// "levels", "level-start", "level-end", "level-fail" and "level-collect" for --open.
void RegisterLevelScreens();
