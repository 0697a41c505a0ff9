#pragma once
// The start dialog of a level: its title, "Level " + name, what one, two and
// three stars ask and give, and the prize car (plain, the animated rainbow car,
// the motorbike or the light car on a backdrop). Its start button stores the
// level and level mode and restarts the game scene in level mode.
#include "levels/LevelTypes.h"
#include "ui/PopupBase.h"

class LevelPopup;
namespace td {
class SceneObject;
class UiButton;
class UiImage;
class UiText;
} // namespace td

class LevelConformPopup : public CorvidGames::Popup::PopupBase {
public:
    std::string ScreenName() const override { return "level-start"; }
    LevelPopup* Popup = nullptr; // the list behind the dialog, or none
    int levelNumber = 0;
    const CorvidGames::BaseLevel* baseLevel = nullptr;
    td::UiText *levelTitle = nullptr, *level = nullptr;
    td::UiText *requireThreeText = nullptr, *requireTwoText = nullptr, *requireOneText = nullptr;
    td::UiText *rewardThreeText = nullptr, *rewardTwoText = nullptr, *rewardOneText = nullptr;
    td::UiImage* carImage = nullptr;
    td::SceneObject *rainbowCar = nullptr, *motoCar = nullptr, *lightCar = nullptr, *carBack = nullptr;
    td::UiImage *rainbowCarImage = nullptr, *motoCarImage = nullptr, *lightCarImage = nullptr;
    td::SceneObject* goals = nullptr; // the star rows, moved up when no prize is shown
    td::UiButton* startButton = nullptr;

    static LevelConformPopup* Create(td::SceneObject* parent);
    // Creates and shows the dialog of level `index` through the popup manager; null without one.
    static LevelConformPopup* Open(LevelPopup* popup, int index);

    void Initialize(LevelPopup* popup, const CorvidGames::BaseLevel* record, int index);
    void OnStartButtonClick();
    // Which prize picture is shown (none for a coin level).
    td::SceneObject* ShownPrize() const;

private:
    bool started_ = false;
};
