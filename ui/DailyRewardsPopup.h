#pragma once
// The five days of the daily reward with one claim button; plays the car sequence
// when the claimed day is a car.
#include "engine/core/Routine.h"
#include "progress/DailyRewardsView.h"
#include "ui/PopupBase.h"
#include <vector>

class DailyRewardButton;
namespace td {
class SceneObject;
class UiButton;
class UiImage;
class UiText;
} // namespace td

class DailyRewardsPopup : public CorvidGames::Popup::PopupBase, public IDailyRewardsPopup {
public:
    std::string ScreenName() const override { return "daily"; }
    static constexpr const char* MARKER_CAR_SELECT = "marker_car_select";

    std::vector<DailyRewardButton*> buttons;
    td::UiButton* claimButton = nullptr;
    td::UiText* claimLabel = nullptr;
    td::SceneObject* closeButton = nullptr;
    td::SceneObject* rewardPanel = nullptr;
    td::SceneObject *carUnlockedPanel = nullptr, *carGroup = nullptr, *carUnlockedText = nullptr;
    td::UiImage *CarClaimImage = nullptr, *CarClaimShadow = nullptr;
    int claimedDay = 0;

    static DailyRewardsPopup* Create(td::SceneObject* parent);
    // Makes the popup and shows it through the popup manager with no delay; null without one.
    static DailyRewardsPopup* Show();
    // Shows the popup for the manager of the scene, as at start-up; false when the scene is not ready.
    static bool OpenFromManager();

    void Initialize(int claimedDay) override;
    std::vector<IDailyRewardButton*> GetButtons() override;
    void OKButtonPressed();

    void OnDestroy() override;

private:
    td::Routine ClaimSequence();
    td::Routine CarSequence();
    bool claiming_ = false;
};
