#pragma once
// Whether level mode is on and which level is played. Survives scene changes.
// Game code reads the fields; the properties read and write the stored values
// ("CurrentLevel", "IsLevelMode").
#include "framework/MonoSingleton.h"
#include "levels/LevelTypes.h"
#include <vector>

class RoadFactory;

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
    // The levels in play order (empty without a level manager).
    const std::vector<BaseLevel>& LevelList() const;
    // Index of a level of the list; -1 for any other record.
    int IndexOf(const BaseLevel& level) const;

    // Sets up the road factory of the scene being built: in level mode (with a current level
    // that exists) the level's kind, colour level and strings, laid whole at its start;
    // otherwise the endless track. Answers whether level mode is on for this scene.
    bool ApplyToTrack(RoadFactory& factory) const;
};

} // namespace CorvidGames
