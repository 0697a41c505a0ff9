/*
 * Keeps the choice of level in two places, plain fields and stored prefs, and turns it into level
 * records and road settings. The setters write both places; CurrentLevel() and IsLevelMode() read
 * the store, while the record lookups and ApplyToTrack go by the fields. The records themselves
 * belong to the level manager, and without one the lookups answer null, false, or an empty list or
 * entry.
 */
#include "levels/LevelFactory.h"
#include "engine/prefs/PrefsStore.h"
#include "levels/LevelManager.h"
#include "track/RoadFactory.h"

namespace CorvidGames {

namespace {
constexpr const char* kCurrentLevel = "CurrentLevel";
constexpr const char* kIsLevelMode = "IsLevelMode";

// Points at the manager's own list, not a copy, so the level pointers handed out below hold only
// as long as that list is not changed.
const std::vector<BaseLevel>* Levels() {
    LevelManager* m = LevelManager::Instance();
    return m ? &m->levelList : nullptr;
}
} // namespace

int LevelFactory::CurrentLevel() const {
    return td::Prefs::Current().GetInt(kCurrentLevel, 0);
}

void LevelFactory::SetCurrentLevel(int value) {
    currentLevel = value;
    td::Prefs::Current().SetInt(kCurrentLevel, value);
}

bool LevelFactory::IsLevelMode() const {
    return td::Prefs::Current().GetInt(kIsLevelMode, 0) == 1;
}

void LevelFactory::SetIsLevelMode(bool value) {
    isLevelMode = value;
    td::Prefs::Current().SetInt(kIsLevelMode, value ? 1 : 0);
}

int LevelFactory::LevelCount() const {
    const auto* levels = Levels();
    return levels ? static_cast<int>(levels->size()) : 0;
}

const std::vector<BaseLevel>& LevelFactory::LevelList() const {
    // Static, so the reference returned without a manager outlives the call.
    static const std::vector<BaseLevel> none;
    const auto* levels = Levels();
    return levels ? *levels : none;
}

// Compares addresses, not contents: a copy of a listed level gives -1 even when it is equal in
// every field.
int LevelFactory::IndexOf(const BaseLevel& level) const {
    const std::vector<BaseLevel>& list = LevelList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (&list[i] == &level) return static_cast<int>(i);
    return -1;
}

void LevelFactory::UpdateCurrentLevel() {
    if (currentLevel + 1 < LevelCount() - 1) SetCurrentLevel(currentLevel + 1);
}

const BaseLevel* LevelFactory::GetCurrentBaseLevel() const {
    const auto* levels = Levels();
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (!levels || currentLevel < 0 || currentLevel >= static_cast<int>(levels->size())) return nullptr;
    return &(*levels)[static_cast<std::size_t>(currentLevel)];
}

const BaseLevel* LevelFactory::GetNextBaseLevel() const {
    const auto* levels = Levels();
    const int next = currentLevel + 1;
    if (!levels || next < 0 || next >= static_cast<int>(levels->size())) return nullptr;
    return &(*levels)[static_cast<std::size_t>(next)];
}

LevelRoadEntry LevelFactory::GetCurrentLevelEntrye() const {
    const BaseLevel* level = GetCurrentBaseLevel();
    return level ? level->entry : LevelRoadEntry{};
}

bool LevelFactory::IsCurrentLevelTimeLevel() const {
    const BaseLevel* level = GetCurrentBaseLevel();
    return level && level->Type == LevelModeTypes::Timing;
}

bool LevelFactory::IsLastLevel() const {
    return LevelCount() == currentLevel + 2;
}

bool LevelFactory::ApplyToTrack(RoadFactory& factory) const {
    const BaseLevel* level = isLevelMode ? GetCurrentBaseLevel() : nullptr;
    // This flag is static and outlives a scene, so it is written in both cases; otherwise an
    // endless run after a level would still find it on. The other settings are left as they were
    // when no level applies.
    RoadFactory::LevelModeOn = level != nullptr;
    if (!level) return false;
    RoadFactory::CurrentLevelType = level->Type;
    RoadFactory::colorLevel = level->ColorLevel;
    factory.levelRoads.LevelRoadString = level->entry.LevelRoadString;
    factory.levelRoads.ShowCoinString = level->entry.ShowCoinString;
    factory.levelRoads.CoinPositionString = level->entry.CoinPositionString;
    factory.levelRoads.ObstacleString = level->entry.ObstacleString;
    return true;
}

} // namespace CorvidGames
