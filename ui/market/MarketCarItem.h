#pragma once
// One car of the market row: its picture (and the body of its special type),
// its speed and turning bars, and the one action its unlock type and state
// call for: select, selected, buy for coins, watch videos, or where it is won.
// Unlocked cars, and cars about to be won, bob gently, out of step with their
// neighbours.
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "services/RewardedVideoHandlers.h"
#include "ui/market/MarketItemBase.h"

namespace td {
class SceneObject;
class UiButton;
class UiImage;
class UiSlider;
class UiText;
} // namespace td
class CarSetup;
class MarketBuyButton;
class MarketHandler;
class RubyBonusButton;

class MarketCarItem : public MarketItemBase {
public:
    static constexpr const char* AD_REWARD_SHOW_CAR = "ad_reward_show_3";
    static constexpr const char* AD_REWARD_END_CAR = "ad_reward_end_3";
    static constexpr const char* MARKER_CAR_SELECT = "marker_car_select";
    // Seconds of game time after a close before the video handlers go.
    static constexpr float kRemoveDelay = 0.5f;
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
    td::UiText* nameText = nullptr; // the card's caption
    td::UiText* priceText = nullptr;
    td::UiText* videoText = nullptr;
    td::UiText* levelText = nullptr;
    td::SceneObject* instagramButton = nullptr;
    td::SceneObject* videoButton = nullptr;
    td::SceneObject* dailyButton = nullptr;
    td::SceneObject* levelButton = nullptr;
    td::SceneObject* selectButton = nullptr;
    td::SceneObject* selectedIcon = nullptr;
    MarketBuyButton* buyButton = nullptr;
    RubyBonusButton* RubyBonus = nullptr;
    int Index = 0;
    CarSetup* itemDetail = nullptr;
    MarketHandler* Handler = nullptr;
    td::UiSlider* speedSlider = nullptr;
    td::UiSlider* turnSpeedSlider = nullptr;

    void Setup(CarSetup* setup, float phasing);
    void UpdateButton();
    bool IsEligibleForRandom() const;
    bool IsUnLock() const;
    void SelectButtonPressed();
    void BuyButtonPressed();
    void VideoButtonPressed();
    void UnlockItem();
    // The tap on the item itself.
    void ItemTapped();
    // One rewarded video watched toward the car.
    void AddWatchedVideo();
    // Whether the picture bobs in the state the car is in now.
    bool Bobs() const;
    bool isEventsAdded() const { return handlers_.Added(); }

    // The notifications while a video of this item may be on screen (public for tests).
    void HandleRewarded();
    void HandleClosed();
    void HandleFailed();

    void OnEnable() override;
    void OnDisable() override;

private:
    td::Routine Bob();
    td::Routine RemoveLater();
    td::UiImage* BobTarget() const;

    RewardedVideoHandlers handlers_;
    td::UiImage* bobbed_ = nullptr;
};
