#pragma once
// The level's own figures at the top right of the screen: the countdown of a
// timing level (a stopwatch and the time left) and the coin count of a
// collecting level. The game manager shows the one its level needs.
namespace td {
class Engine;
class SceneObject;
class UiText;
} // namespace td

struct LevelHud {
    td::UiText* timerText = nullptr;
    td::SceneObject* timerGroup = nullptr;
    td::UiText* collectedText = nullptr;
    td::SceneObject* collectedGroup = nullptr;
};

LevelHud BuildLevelHud(td::Engine& engine, int sortOrder = 11);
// The stopwatch icon ("icon_stopwatch"), registered with the game's tables.
void RegisterLevelHudSprites();
