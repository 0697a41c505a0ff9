#pragma once
// One day of the daily-rewards popup: its amount (or, on day five, the car to be
// earned), its state icon and its background.
#include "framework/VexBehaviour.h"
#include "progress/DailyRewardsView.h"
#include <string>

namespace td {
class Animator;
class SceneObject;
class UiImage;
class UiText;
} // namespace td

class DailyRewardButton : public CorvidGames::VexBehaviour, public IDailyRewardButton {
public:
    // The "sprites" of the states: a picture and its tint.
    struct Look {
        std::string sprite;
        td::Color color;
    };
    Look locked{"icon_lock", td::Color::Hex(0x9AA3C0)}, rewarded{"icon_check", td::Color::White()},
        current{"icon_star", td::Color::Hex(0xFFD43B)};
    Look backgroudActive{"", td::Color::Hex(0x3B6FE0)}, backgroudInActive{"", td::Color::Hex(0x262B45)};
    Look rewardBackgroudCurrent{"", td::Color::Hex(0xFF9F1C)},
        rewardBackgroudActive{"", td::Color::Hex(0x22C55E)},
        rewardBackgroudInActive{"", td::Color::Hex(0x3A4060)};

    td::UiText* amountText = nullptr;
    td::UiText* dayText = nullptr;
    td::SceneObject *amountGroup = nullptr, *carGroup = nullptr;
    td::UiImage *carImage = nullptr, *carShadow = nullptr;
    td::UiImage* rubyIcon = nullptr;
    td::UiImage *buttonBackground = nullptr, *rewardStateIcon = nullptr, *rewardStateBackground = nullptr;
    td::Animator* animator = nullptr;

    // Day `day` (1-based); day five is the large one with a car display.
    static DailyRewardButton* Build(td::SceneObject* parent, int day, td::Vec2 size);

    void Initialize(int amount, AwardDailyStatus state, int claimedCars) override;
    void ChangeRewardedStateIcon(AwardDailyStatus state) override;
    void ChangeButtonBcakground(AwardDailyStatus state) override;
    td::SceneObject* RubyPos() override;
};
