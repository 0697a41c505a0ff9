#pragma once
// One car of the market row: its picture (and the body of its special type),
// its speed and turning bars, and the one action its unlock type and state
// call for: select, selected, buy for coins, watch videos, or where it is won.
// Unlocked cars, and cars about to be won, bob gently, out of step with their
// neighbours.
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "ui/market/MarketItemBase.h"

namespace td {
class SceneObject;
class UiImage;
class UiSlider;
class UiText;
} // namespace td
class CarSetup;

class MarketCarItem : public MarketItemBase {
public:
    static constexpr const char* AD_REWARD_SHOW_CAR = "ad_reward_show_3";
    static constexpr const char* AD_REWARD_END_CAR = "ad_reward_end_3";
    static constexpr const char* MARKER_CAR_SELECT = "marker_car_select";
    // Canvas units per world unit of the bob height.
    static constexpr float kBobUnits = 100;

    float phasing = 0;
    td::UiImage* rt = nullptr; // the picture being bobbed
    td::Vec2 position{};       // its rest position
    td::UiImage* pinkCarImage = nullptr;
    td::UiImage* rainbowCarImage = nullptr;
    td::UiImage* lightCar = nullptr;
    td::UiImage* redLightCar = nullptr;
    td::UiImage* fireCar = nullptr;
    td::SceneObject* policeCar = nullptr;
    td::SceneObject* batCar = nullptr;
    td::SceneObject* rainbowCar = nullptr;
    td::UiImage* carImage = nullptr;
    td::UiImage* carShadow = nullptr;
    td::UiText* levelText = nullptr;
    td::SceneObject* instagramButton = nullptr;
    td::SceneObject* levelButton = nullptr;
    CarSetup* itemDetail = nullptr;
    td::UiSlider* speedSlider = nullptr;
    td::UiSlider* turnSpeedSlider = nullptr;

    void Setup(CarSetup* setup, float phasing);
    void UpdateButton() override;
    bool IsEligibleForRandom() const;
    bool IsUnLock() const;
    void SelectButtonPressed() override;
    void UnlockItem() override;
    // Whether the picture bobs in the state the car is in now.
    bool Bobs() const;

    void OnEnable() override;

protected:
    SkinSetup* Record() const override;
    const char* MarkerKey() const override { return MARKER_CAR_SELECT; }
    const char* ShowRewardKey() const override { return AD_REWARD_SHOW_CAR; }
    const char* EndRewardKey() const override { return AD_REWARD_END_CAR; }
    void ScrollAfterBuy() override;

private:
    td::Routine Bob();
    td::UiImage* BobTarget() const;

    td::UiImage* bobbed_ = nullptr;
};
