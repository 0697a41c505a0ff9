#pragma once
// What the game manager asks of the screen that ends a level. The scene gives the
// manager its panel; the panel itself (reward, medal, buttons) lives with the other
// screens. With no panel (a headless run) the manager moves on by itself: see
// GameManager::levelEndFallback.
#include "levels/LevelTypes.h"

class IEndLevelPanel {
public:
    virtual ~IEndLevelPanel() = default;
    // Shows the panel and runs its sequence for a finished or failed level: the result
    // as the level rules built it, and the level it belongs to.
    virtual void ShowEndRoutine(const CorvidGames::LevelEndResult& result,
                                const CorvidGames::BaseLevel& level) = 0;
};
