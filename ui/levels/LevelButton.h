#pragma once
// One level of the level list: its number, the best-stars badge or a lock, and
// a tap that opens the level's start dialog. Taken from the pool by the list and
// given back when the list closes.
#include "engine/render/Sprite.h"
#include "framework/PoolableObject.h"
#include "levels/LevelTypes.h"
#include <vector>

class LevelPopup;
class LevelConformPopup;
namespace td {
class SceneObject;
class UiButton;
class UiImage;
class UiText;
} // namespace td

class LevelButton : public CorvidGames::PoolableObject {
public:
    static constexpr const char* LEVEL_CLICK = "level_click";

    // Creates the start dialog under the popup layer (the dialog's template).
    LevelConformPopup* (*popupConform)(td::SceneObject* parent) = nullptr;
    LevelPopup* Popup = nullptr;
    int Level = 0; // the level's colour level
    td::UiText* levelText = nullptr;
    int levelNumber = 0;
    CorvidGames::BaseLevel* baseLevel = nullptr;
    CorvidGames::LevelRoadEntry entry;
    td::UiImage* starSprite = nullptr;
    td::UiImage* lockImage = nullptr;
    std::vector<td::SpritePtr> starSprites; // badges of 0, 1, 2 and 3 stars
    td::UiImage* disc = nullptr;
    td::SceneObject* currentRing = nullptr; // marks the level being played

    // One button's objects under `parent` (the pool's template).
    static td::SceneObject* Build(td::SceneObject* parent);

    void Initialize(int number, CorvidGames::BaseLevel* level);
    void ShowLevel(bool isShow);
    void LevelButtonPressed();
    // Best stars stored for the level (0 without a record).
    int StoredStars() const;

    void Init() override {}
    void WashOut() override;
};
