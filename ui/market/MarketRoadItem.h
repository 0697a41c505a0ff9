#pragma once
// One road skin of the market row: its preview and the one action its unlock
// type and state call for (select, selected, buy, watch videos, daily).
#include "ui/market/MarketItemBase.h"

namespace td {
class UiImage;
} // namespace td
class RoadAttrs;

class MarketRoadItem : public MarketItemBase {
public:
    static constexpr const char* AD_REWARD_SHOW_ROAD = "ad_reward_show_4";
    static constexpr const char* AD_REWARD_END_ROAD = "ad_reward_end_4";
    static constexpr const char* MARKER_ROAD_SELECT = "marker_road_select";

    td::UiImage* roadImage = nullptr;
    td::UiImage* roadShadow = nullptr;
    RoadAttrs* itemDetail = nullptr;

    // The phase is not used: road previews do not bob.
    void Setup(RoadAttrs* setup, float phasing);
    void UpdateButton() override;
    bool IsUnLock() const;
    void SelectButtonPressed() override;
    void UnlockItem() override;

protected:
    SkinSetup* Record() const override;
    const char* MarkerKey() const override { return MARKER_ROAD_SELECT; }
    const char* ShowRewardKey() const override { return AD_REWARD_SHOW_ROAD; }
    const char* EndRewardKey() const override { return AD_REWARD_END_ROAD; }
    void ScrollAfterBuy() override;
};
