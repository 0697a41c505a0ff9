#pragma once
// The gift box over the level-end panel: it breathes until the collect button
// opens it, then pays the level's coins (flying from the box to the counter) or
// unlocks and presents the prize car. On a passed coin level with a video ready
// a bonus button offers twice the reward instead.
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "levels/LevelTypes.h"
#include "ui/PopupBase.h"

class RubyBonusButton;
namespace td {
class Animator;
class SceneObject;
class UiGroup;
class UiImage;
class UiText;
} // namespace td

class LevelEndCollect : public CorvidGames::Popup::PopupBase {
public:
    std::string ScreenName() const override { return "level-collect"; }
    // Backing out takes the standard reward, as the collect button does.
    void Back() override;
    // The chest animation's states: a short one for coins, a long one that lasts the car's show.
    static constexpr const char* kOpenState = "Open";
    static constexpr const char* kOpenWithCarState = "OpenWithCar";

    td::UiText* nextLevelText = nullptr;
    td::UiImage* boxImage = nullptr;
    td::SceneObject* collectButton = nullptr;
    td::Animator* boxAnimation = nullptr;
    RubyBonusButton* doubleCoinButton = nullptr;
    td::UiText* doubleAmountText = nullptr;
    td::SceneObject *carUnlockedPanel = nullptr, *carGroup = nullptr;
    td::SceneObject *normalCar = nullptr, *rainbowCar = nullptr, *lightCar = nullptr, *motoCar = nullptr;
    td::UiImage *carImage = nullptr, *carShadowImage = nullptr;
    td::UiImage *rainbowCarImage = nullptr, *lightCarImage = nullptr, *motoCarImage = nullptr;
    td::SceneObject* carUnlockedText = nullptr;

    CorvidGames::LevelEndResult result;
    CorvidGames::BaseLevel baseLevel;

    void ShowEndRoutine(const CorvidGames::LevelEndResult& result, const CorvidGames::BaseLevel& level);
    void CollectButtonPressed();
    void OnRewardCollected();
    bool CanShowReward();
    bool willShowVideoReward() { return CanShowReward(); }

    // Whether the bonus button is offered for this result with a video ready or not.
    static bool OffersDouble(const CorvidGames::LevelEndResult& result, const CorvidGames::BaseLevel& level,
                             bool videoReady);
    bool IsOpened() const { return opened_; }
    td::UiGroup* cg();

private:
    td::Routine EndRoutine();
    td::Routine CarPresentation();
    void OpenBox(bool withCar);

    td::UiGroup* _cg = nullptr;
    td::ListenerId rewardListener_ = 0;
    bool opened_ = false;
};

// Closes the gift box when its chest animation has finished.
class BaoxiangScript : public CorvidGames::VexBehaviour {
public:
    LevelEndCollect* levelEndCollect = nullptr;

    void OnAnimationFinished();
    void Awake() override;
    void OnDestroy() override;

private:
    td::ListenerId exitId_ = 0;
};
