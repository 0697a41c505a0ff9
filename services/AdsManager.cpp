/*
 * Keeps a rewarded video loaded and shows it on request, driven by the ad SDK's events. Awake
 * waits for the SDK's initialised event, whose handler subscribes to the rest and makes the first
 * request; a closed or expired video leads to the next one. isRewardAdLoading is the shared state:
 * RequestLoad sets it, the loaded and failed handlers clear it, and isRewardReady and
 * tryShowRewardVideo check it before they ask again.
 */
#include "services/AdsManager.h"
#include "ServiceSettings.h"
#include "engine/core/Log.h"
#include "platform/Analytics.h"
#include "platform/RewardedVideoSdk.h"
#include "services/Toast.h"

using AdNetwork::Sdk;

std::string AdRewardShowId(RewardPlacement p) {
    return "ad_reward_show_" + std::to_string(static_cast<int>(p));
}
// The colon closes the number, so the prefix for placement 1 does not match a string that begins
// with the id of placement 10.
std::string AdRewardShowFailPrefix(RewardPlacement p) {
    return AdRewardShowId(p) + ":";
}
std::string AdRewardEndId(RewardPlacement p) {
    return "ad_reward_end_" + std::to_string(static_cast<int>(p));
}

AdsManager::AdsManager() : RewardedVideo_AdUnit{TD_REWARDED_AD_UNIT} {}

void AdsManager::Init() {
    // Our engine gathers no usage analytics or device statistics of its own, so there is none to switch off.
}

void AdsManager::Awake() {
    MonoSingleton<AdsManager>::Awake();
    // An instance that is not the accepted singleton stops here, before it subscribes; otherwise
    // the SDK's events would be handled twice.
    if (IsDestroyed() || Instance() != this) return;
    // The SDK starts itself at launch; its "initialised" notification is wired here.
    initializedId_ =
        Sdk().OnSdkInitializedEvent.Add([this](std::string_view unit) { OnSdkInitializedEvent(unit); });
}

void AdsManager::OnDestroy() {
    Unsubscribe();
}

// The handlers capture this, so they must be removed before the object goes away. Zeroing the ids
// also lets the closedId_ test subscribe again later.
void AdsManager::Unsubscribe() {
    auto& sdk = Sdk();
    sdk.OnSdkInitializedEvent.Remove(initializedId_);
    sdk.OnRewardedVideoClosedEvent.Remove(closedId_);
    sdk.OnRewardedVideoFailedEvent.Remove(failedId_);
    sdk.OnRewardedVideoLoadedEvent.Remove(loadedId_);
    sdk.OnRewardedVideoExpiredEvent.Remove(expiredId_);
    sdk.OnRewardedVideoClickedEvent.Remove(clickId_);
    initializedId_ = closedId_ = failedId_ = loadedId_ = expiredId_ = clickId_ = 0;
}

void AdsManager::OnSdkInitializedEvent(std::string_view adUnitId) {
    td::Log::Info("AdsManager：OnSdkInitializedEvent： 广告SDK初始化完成，广告单元 " + std::string(adUnitId));
    isSdkInitialized = true;
    auto& sdk = Sdk();
    sdk.LoadRewardedVideoPluginsForAdUnits(RewardedVideo_AdUnit);
    // closedId_ stands for all five subscriptions, which are made together. A repeated initialised
    // event therefore adds no second set of handlers, but still requests a video.
    if (!closedId_) {
        closedId_ =
            sdk.OnRewardedVideoClosedEvent.Add([this](std::string_view u) { HandleRewardVideoClosed(u); });
        failedId_ = sdk.OnRewardedVideoFailedEvent.Add(
            [this](std::string_view u, std::string_view e) { HandleRewardVideoFailedToLoad(u, e); });
        loadedId_ =
            sdk.OnRewardedVideoLoadedEvent.Add([this](std::string_view u) { HandleRewardVideoLoaded(u); });
        expiredId_ =
            sdk.OnRewardedVideoExpiredEvent.Add([this](std::string_view u) { HandleRewardVideoExpired(u); });
        clickId_ =
            sdk.OnRewardedVideoClickedEvent.Add([this](std::string_view u) { HandleRewardVideoClick(u); });
    }
    requestRewardVideo();
}

void AdsManager::RequestLoad() {
    isRewardAdLoading = true;
    // The reason stays LOADING until a failure replaces it with the SDK's error text; a successful
    // load does not reset it.
    Report_Fail_Load_Reward_Video_Reason = LOADING;
    Sdk().RequestRewardedVideo(Unit(), nullptr, {}, {}, 99999, 99999, {});
}

void AdsManager::requestRewardVideo() {
    if (!isSdkInitialized) {
        Report_Fail_Load_Reward_Video_Reason = NOT_INITIALIZE;
        td::Log::Info("AdsManager：RequestRewardVideo： 广告单元未初始化");
        return;
    }
    if (Sdk().HasRewardedVideo(Unit())) {
        td::Log::Info("AdsManager：RequestRewardVideo： 存在已经加载完成的激励广告，返回 ");
        return;
    }
    RequestLoad();
}

// More than a query: when no video is ready and none is loading, it starts a request. It still
// returns false for that call, so the caller has to ask again later.
bool AdsManager::isRewardReady() {
    const bool ready = Sdk().HasRewardedVideo(Unit());
    if (!ready && !isRewardAdLoading) requestRewardVideo();
    return ready;
}

void AdsManager::tryShowRewardVideo() {
    if (isRewardReady()) {
        Sdk().ShowRewardedVideo(Unit(), {});
        return;
    }
    if (AdNetwork::InternetReachability() == AdNetwork::NetworkReachability::NotReachable) {
        Toast::Instance().ShowToast(TOAST_NO_INTERNET);
        return;
    }
    Toast::Instance().ShowToast(TOAST_NO_VIDEO);
    // isRewardReady above has usually started a load already, so this test avoids a second
    // request.
    if (!isRewardAdLoading) requestRewardVideo();
}

void AdsManager::HandleRewardVideoLoaded(std::string_view) {
    isRewardAdLoading = false;
}

void AdsManager::HandleRewardVideoFailedToLoad(std::string_view, std::string_view error) {
    isRewardAdLoading = false;
    Report_Fail_Load_Reward_Video_Reason.assign(error);
    td::Log::Info("AdsManager：HandleRewardVideoFailedToLoad 激励视频加载失败： " + std::string(error));
}

void AdsManager::HandleRewardVideoExpired(std::string_view) {
    td::Log::Info("AdsManager：HandleRewardVideoExpired 激励视频过期，重新加载");
    // Calls RequestLoad directly, without the HasRewardedVideo check in requestRewardVideo, so an
    // expired video that still counts as present cannot block the reload.
    RequestLoad();
}

void AdsManager::HandleRewardVideoClosed(std::string_view) {
    td::Log::Info("AdsManager：HandleRewardVideoClosed 激励视频关闭");
    requestRewardVideo();
}

void AdsManager::HandleRewardVideoClick(std::string_view) {
    td::Log::Info("AdsManager：HandleRewardVideoClick 激励视频点击");
    HalyardSDK::Analytics::DesignEvent(AD_REWARD_CLICK);
}
