#pragma once
// The coins-for-a-video button. One design serves three screens, each wiring
// its own tap: the game-over screen (OnTap, a fixed bonus), the market
// (OnMarketTap, the same bonus) and the level end (OnLevelTap, twice the
// level's coins). Each tap has its own set of handlers on the ad SDK's
// rewarded-video notifications, added when a video is shown and removed a
// short while after it closes. A video pays once, however many reward
// notifications it sends.
//
// FreeIconButton makes a free-offer badge pulse.
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "framework/VexBehaviour.h"
#include <cstdint>
#include <string_view>

class AdsManager;
namespace td {
class UiText;
}

class RubyBonusButton : public CorvidGames::VexBehaviour {
public:
    static constexpr const char* RETRY_FREECOIN_CLICK = "retry_freecoin_click";
    static constexpr const char* MARKER_REWARD_CLICK = "marker_reward_click";
    static constexpr const char* LEVEL_DOUBLE_CLICK = "level_double_click";
    static constexpr const char* AD_REWARD_SHOW_RETRY_FREE = "ad_reward_show_2";
    static constexpr const char* AD_REWARD_END_RETRY_FREE = "ad_reward_end_2";
    static constexpr const char* AD_REWARD_SHOW_RETRY_MARKET = "ad_reward_show_1";
    static constexpr const char* AD_REWARD_END_RETRY_MARKET = "ad_reward_end_1";
    static constexpr const char* AD_REWARD_SHOW_LEVEL_DOUBLE = "ad_reward_show_5";
    static constexpr const char* AD_REWARD_END_LEVEL_DOUBLE = "ad_reward_end_5";
    // Game time after a close before the handlers go (a reward just behind the close still counts).
    static constexpr float kRemoveDelay = 0.7f;

    // The three tap handlers; each is its own handler set.
    enum class Placement : std::uint8_t { GameOver = 0, Market = 1, Level = 2 };

    AdsManager* adsManager = nullptr;
    td::UiText* bonusAmountText = nullptr;
    // Invoked after every granted reward.
    td::Event<> OnRewardCollected;
    // Amount granted in level mode (the level-end screen overwrites it).
    int reward = 0;
    // The fixed bonus outside level mode (the settings record's value).
    int BonusRubyButtonIncrease = 20;

    void OnTap() { Tap(Placement::GameOver); }
    void OnMarketTap() { Tap(Placement::Market); }
    void OnLevelTap() { Tap(Placement::Level); }
    void SetReward(int value) { reward = value; }
    void RubyBonusScaleOut();
    void RubyBonusScaleIn();
    void Shake();

    void AddEventsHandler() { AddSet(Placement::GameOver); }
    void RemoveEvents() { RemoveSet(Placement::GameOver); }
    void AddMarketEventsHandler() { AddSet(Placement::Market); }
    void RemoveMarketEvents() { RemoveSet(Placement::Market); }
    void AddLevelEventsHandler() { AddSet(Placement::Level); }
    void RemoveLevelEvents() { RemoveSet(Placement::Level); }

    bool isEventsAdded() const { return sets_[0].added; }
    bool isMarketEventsAdded() const { return sets_[1].added; }
    bool isLevelEventsAdded() const { return sets_[2].added; }
    // Coins paid by this button since it was made.
    int PaidTotal() const { return paidTotal_; }

    // The notifications of one handler set (public for the SDK's handlers and tests).
    void HandleRewarded(Placement p);
    void HandleClosed(Placement p);
    void HandleFailed(Placement p);
    // The grant, called from a reward notification.
    void OnRewardedVideoClosed();

    void Start() override;
    void OnDisable() override;

private:
    struct HandlerSet {
        bool added = false;
        bool paid = false;            // the video of this set has paid already
        std::uint32_t generation = 0; // bumped at every add: a late removal spares a newer video
        td::ListenerId rewarded = 0, closed = 0, failed = 0;
    };
    void Tap(Placement p);
    void AddSet(Placement p);
    void RemoveSet(Placement p);
    td::Routine RemoveLater(Placement p, std::uint32_t generation);

    HandlerSet sets_[3];
    bool isRewarded = false;
    int paidTotal_ = 0;
};

class FreeIconButton : public CorvidGames::VexBehaviour {
public:
    void Start() override;
};
