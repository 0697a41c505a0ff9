#pragma once
// The single gateway between the game and the advertising SDK's rewarded videos.
// It keeps one video of the game's rewarded ad unit loaded ahead of need,
// answers whether one is ready, shows it, loads the next after every use and
// remembers why the last load failed. It grants nothing itself.
//
// How a place that offers a video (a placement, 0..5 below) uses it, on the main thread:
//   1. isRewardReady(): ready -> send "ad_reward_show_N" (value 0) and add your handlers to
//      AdNetwork::Sdk().OnRewardedVideoReceivedRewardEvent / OnRewardedVideoClosedEvent /
//      OnRewardedVideoFailedEvent (services/RewardedVideoHandlers.h holds the three); not ready ->
//      send "ad_reward_show_N:" + Report_Fail_Load_Reward_Video_Reason (AdRewardShowFailPrefix).
//   2. tryShowRewardVideo() (it shows the video or a toast saying why not).
//   3. Received reward: send "ad_reward_end_N" (value 0) and grant the reward.
//   4. Closed: send "ad_reward_end_N" (value 1); remove the handlers a short game-time wait later,
//      so that a reward notification just behind the closed one still arrives.
//   5. Failed: remove the handlers at once.
// Notifications arrive on the main thread, in a frame after the call that caused them.
#include "engine/core/Event.h"
#include "framework/MonoSingleton.h"
#include <string>
#include <string_view>
#include <vector>

// The placements that offer a rewarded video; the value is the N of their analytics ids.
enum class RewardPlacement {
    Continue = 0,         // continue after a crash (game-over continue panel)
    MarketCoins = 1,      // free coins in the market
    GameOverCoins = 2,    // free coins after a run
    CarUnlock = 3,        // one step of a car's video unlock
    RoadUnlock = 4,       // one step of a road skin's video unlock
    DoubleLevelReward = 5 // twice the level's coin reward
};
// "ad_reward_show_N", "ad_reward_show_N:" and "ad_reward_end_N".
std::string AdRewardShowId(RewardPlacement p);
std::string AdRewardShowFailPrefix(RewardPlacement p);
std::string AdRewardEndId(RewardPlacement p);

class AdsManager : public CorvidGames::MonoSingleton<AdsManager> {
public:
    static constexpr const char* LOADING = "Loading";
    static constexpr const char* NOT_INITIALIZE = "Not Initialize";
    static constexpr const char* AD_REWARD_CLICK = "ad_reward_click";
    static constexpr const char* TOAST_NO_INTERNET = "No Internet Connection";
    static constexpr const char* TOAST_NO_VIDEO = "No video available now. Please try again.";

    // The rewarded ad unit (a build setting).
    std::vector<std::string> RewardedVideo_AdUnit;
    bool isSdkInitialized = false;
    bool isRewardAdLoading = false;
    std::string Report_Fail_Load_Reward_Video_Reason = NOT_INITIALIZE;

    AdsManager();
    void Init() override;
    void Awake() override;
    void OnDestroy() override;

    void OnSdkInitializedEvent(std::string_view adUnitId);
    void requestRewardVideo();
    bool isRewardReady();
    void tryShowRewardVideo();
    const std::string& getRewardLoadFailReason() const { return Report_Fail_Load_Reward_Video_Reason; }

    void HandleRewardVideoLoaded(std::string_view adunit);
    void HandleRewardVideoFailedToLoad(std::string_view adunit, std::string_view error);
    void HandleRewardVideoExpired(std::string_view adunits);
    void HandleRewardVideoClosed(std::string_view adunits);
    void HandleRewardVideoClick(std::string_view adunits);

private:
    void RequestLoad();
    void Unsubscribe();
    const std::string& Unit() const { return RewardedVideo_AdUnit.front(); }

    td::ListenerId initializedId_ = 0;
    td::ListenerId closedId_ = 0, failedId_ = 0, loadedId_ = 0, expiredId_ = 0, clickId_ = 0;
};
