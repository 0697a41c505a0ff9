#pragma once
// One road skin of the market row: its preview and the one action its unlock
// type and state call for (select, selected, buy, watch videos, daily).
#include "engine/core/Routine.h"
#include "services/RewardedVideoHandlers.h"
#include "ui/market/MarketItemBase.h"

namespace td {
class SceneObject;
class UiImage;
class UiText;
} // namespace td
class MarketBuyButton;
class MarketHandler;
class RoadAttrs;
class RubyBonusButton;

class MarketRoadItem : public MarketItemBase {
public:
    static constexpr const char* AD_REWARD_SHOW_ROAD = "ad_reward_show_4";
    static constexpr const char* AD_REWARD_END_ROAD = "ad_reward_end_4";
    static constexpr const char* MARKER_ROAD_SELECT = "marker_road_select";
    static constexpr float kRemoveDelay = 0.5f;

    td::UiImage* roadImage = nullptr;
    td::UiImage* roadShadow = nullptr;
    td::UiText* nameText = nullptr; // the card's caption
    td::UiText* priceText = nullptr;
    td::UiText* videoText = nullptr;
    td::SceneObject* videoButton = nullptr;
    td::SceneObject* dailyButton = nullptr;
    td::SceneObject* selectButton = nullptr;
    td::SceneObject* selectedIcon = nullptr;
    MarketBuyButton* buyButton = nullptr;
    RubyBonusButton* RubyBonus = nullptr;
    int Index = 0;
    MarketHandler* Handler = nullptr;
    RoadAttrs* itemDetail = nullptr;

    // The phase is not used: road previews do not bob.
    void Setup(RoadAttrs* setup, float phasing);
    void UpdateButton();
    bool IsUnLock() const;
    void SelectButtonPressed();
    void BuyButtonPressed();
    void VideoButtonPressed();
    void UnlockItem();
    void ItemTapped();
    void AddWatchedVideo();
    bool isEventsAdded() const { return handlers_.Added(); }

    void HandleRewarded();
    void HandleClosed();
    void HandleFailed();

    void OnDisable() override;

private:
    td::Routine RemoveLater();
    RewardedVideoHandlers handlers_;
};
