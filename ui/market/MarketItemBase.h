#pragma once
// What the car and road-skin items of the market have in common: the caption,
// price and video texts, the action buttons, and the buy and rewarded-video
// flows. Each kind names its analytics keys, its record and what follows a buy.
#include "engine/core/Routine.h"
#include "framework/VexBehaviour.h"
#include "services/RewardedVideoHandlers.h"
#include <functional>

namespace td {
class SceneObject;
class UiText;
} // namespace td
class MarketBuyButton;
class MarketHandler;
class RubyBonusButton;
class SkinSetup;

class MarketItemBase : public CorvidGames::VexBehaviour {
public:
    // Seconds of game time after a close before the video handlers go.
    static constexpr float kRemoveDelay = 0.5f;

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

    virtual void UpdateButton() = 0;
    virtual void UnlockItem() = 0;
    virtual void SelectButtonPressed() = 0;
    void BuyButtonPressed();
    void VideoButtonPressed();
    // The tap on the item itself.
    void ItemTapped();
    // One rewarded video watched toward the item.
    void AddWatchedVideo();
    bool isEventsAdded() const { return handlers_.Added(); }

    // The notifications while a video of this item may be on screen (public for tests).
    void HandleRewarded();
    void HandleClosed();
    void HandleFailed();

    void OnDisable() override;

protected:
    // The catalogue record shown (null before Setup).
    virtual SkinSetup* Record() const = 0;
    // The analytics keys of this kind of item.
    virtual const char* MarkerKey() const = 0;
    virtual const char* ShowRewardKey() const = 0;
    virtual const char* EndRewardKey() const = 0;
    // The row scroll after a successful buy.
    virtual void ScrollAfterBuy() = 0;
    // Marks the record unlocked, then selects the item on the main thread (a phone may grant the
    // reward from another one). The item may be gone by then (the market closed): it is found again
    // by its kind and position, and `whenClosed(index)` selects it without the screen.
    void UnlockAndSelect(std::function<void(int)> whenClosed);

private:
    td::Routine RemoveLater();

    RewardedVideoHandlers handlers_;
};
