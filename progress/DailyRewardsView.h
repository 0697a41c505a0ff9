#pragma once
// What the daily-rewards manager needs of its popup and day buttons. The popup is
// a screen (it lives above this layer); the manager sets it up through these.
#include "common/SharedTypes.h"
#include <vector>

namespace td {
class SceneObject;
}

class IDailyRewardButton {
public:
    virtual ~IDailyRewardButton() = default;
    virtual void Initialize(int amount, AwardDailyStatus state, int claimedCars) = 0;
    virtual void ChangeRewardedStateIcon(AwardDailyStatus state) = 0;
    virtual void ChangeButtonBcakground(AwardDailyStatus state) = 0;
    // The coin icon the day's coins fly from.
    virtual td::SceneObject* RubyPos() = 0;
};

class IDailyRewardsPopup {
public:
    virtual ~IDailyRewardsPopup() = default;
    virtual void Initialize(int claimedDay) = 0;
    virtual std::vector<IDailyRewardButton*> GetButtons() = 0;
};
