#pragma once
// One numbered row of the missions popup, taken from the pool: the goal and its
// progress, the reward, and by the mission's state a claim button, a skip button,
// the claimed tick, the skipped label or (for later missions) the locked label.
#include "framework/PoolableObject.h"

class BaseChallenge;
class MissionsPopup;
namespace td {
class SceneObject;
class UiButton;
class UiImage;
class UiText;
} // namespace td

class MissionButton : public CorvidGames::PoolableObject {
public:
    static constexpr const char* MISSION_CLAIM_CLICK = "mission_claim_click";
    static constexpr const char* MISSION_SKIP_CLICK = "mission_skip_click";

    BaseChallenge* MissionInfo = nullptr;
    MissionsPopup* Popup = nullptr;

    td::UiText *explanationText = nullptr, *progressText = nullptr, *numberText = nullptr,
               *rewardAmountText = nullptr, *skipPriceText = nullptr, *skippedText = nullptr,
               *inActiveText = nullptr;
    td::UiImage *background = nullptr, *claimedTick = nullptr, *progressBackground = nullptr;
    td::UiButton *skipButton = nullptr, *claimButton = nullptr;
    td::SceneObject *rewardGroup = nullptr, *detailGroup = nullptr;
    td::SceneObject* rubyIcon = nullptr;
    int missionNumber = 0;

    // The row's objects (the pool's template).
    static td::SceneObject* Build(td::SceneObject* parent);

    void Initialize(int number, bool isActive);
    void ClaimButtonPressed();
    void SkipButtonPressed();
    void PopIn(float delay);

    void Init() override;
    void WashOut() override;

private:
    std::string scratch_;
    // Unlocks the car this mission wins, if any (part of the caller's transaction); true when it does.
    bool UnlockRewardCar();
};
