#pragma once
// Whether level mode is on and which level is played. Survives scene changes.
// Game code reads the fields; the properties read and write the stored values
// ("CurrentLevel", "IsLevelMode").
#include "framework/MonoSingleton.h"
#include "levels/LevelTypes.h"

namespace CorvidGames {

class LevelPopupBase; // the level list last opened (ui/)

class LevelFactory : public MonoSingleton<LevelFactory> {
public:
    int currentLevel = 0;
    bool isLevelMode = false;
    LevelPopupBase* levelPopup = nullptr;

    int CurrentLevel() const;
    void SetCurrentLevel(int value);
    bool IsLevelMode() const;
    void SetIsLevelMode(bool value);

    void UpdateCurrentLevel();
    LevelRoadEntry GetCurrentLevelEntrye() const;
    const BaseLevel* GetCurrentBaseLevel() const; // null when out of range
    const BaseLevel* GetNextBaseLevel() const;    // null after the last
    bool IsCurrentLevelTimeLevel() const;
    bool IsLastLevel() const;
    int LevelCount() const;
};

} // namespace CorvidGames
