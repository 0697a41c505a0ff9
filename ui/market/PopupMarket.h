#pragma once
// The market popup: a cars tab and a road-skins tab, and the coins-for-a-video
// button, which pays at most ten times in a window of
// MarketRewardButtonResetSeconds that starts with its first reward.
#include "engine/core/Event.h"
#include "ui/PopupBase.h"
#include <cstdint>

class MarketHandler;
class RubyBonusButton;
struct GameSettings;

class PopupMarket : public CorvidGames::Popup::PopupBase {
public:
    std::string ScreenName() const override { return shownTab_ == 1 ? "market:roads" : "market"; }
    static constexpr const char* MARKET_SHOW = "market_show";
    static constexpr const char* MARKET_CLOSE = "market_close";
    static constexpr const char* TimestampKey = "Timestamp";
    static constexpr const char* TimesAwardedKey = "TimesAwarded";
    static constexpr int kMaxRewardsPerWindow = 10;

    MarketHandler* marketHandler = nullptr;
    MarketHandler* marketRoadHandler = nullptr;
    RubyBonusButton* rubyBonusButton = nullptr;
    const GameSettings* settings = nullptr;
    // Raised with the tab shown (after ClickTab).
    td::Event<int> OnTabShown;

    void Init();
    void ClickTab(int tab);
    void CloseButtonPressed();
    // A reward of the bonus button was collected.
    void OnBonusCollected();
    // Shows the bonus button only while the window has rewards left.
    void ApplyBonusVisibility();

    // Start of the current bonus window as a file time (absent: now), and the rewards taken in it.
    std::int64_t Timestamp();
    void SetTimestamp(std::int64_t fileTime);
    int TimesAwarded();
    void SetTimesAwarded(int value);
    // Starts a new window when the current one has run its full length.
    void CheckWindow();

    void Start() override;
    void OnDestroy() override;

private:
    bool timestampLoaded_ = false;
    std::uint32_t timestampGeneration_ = 0;
    std::int64_t _timestamp = 0;
    bool timesAwardedLoaded_ = false;
    std::uint32_t timesAwardedGeneration_ = 0;
    int _timesAwarded = 0;
    td::ListenerId bonusListener_ = 0, updateListener_ = 0;
    int shownTab_ = 0;
};
