/*
 * Keeps a rewarded video loaded by reacting to the SDK's notifications. Awake subscribes to the
 * initialised event alone; that event adds the other five handlers and makes the first request.
 * From then on a close or an expiry asks for the next video, while a failed load waits until
 * isRewardReady or tryShowRewardVideo is called again. isRewardAdLoading is the shared state:
 * RequestLoad sets it, the loaded and failed handlers clear it, and the callers that poll test it
 * so as not to stack requests.
 */
#include "services/AdsManager.h"
#include "ServiceSettings.h"
#include "engine/core/Log.h"
#include "platform/Analytics.h"
#include "platform/RewardedVideoSdk.h"
#include "services/Toast.h"

using AdNetwork::Sdk;

std::string AdRewardShowId(RewardPlacement p) {
    // The enum's number becomes part of the id, so renumbering a placement changes its analytics:
    // CarUnlock (3) gives "ad_reward_show_3", and with the fail prefix and a pending load
    // "ad_reward_show_3:Loading".
    return "ad_reward_show_" + std::to_string(static_cast<int>(p));
}
std::string AdRewardShowFailPrefix(RewardPlacement p) {
    return AdRewardShowId(p) + ":";
}
std::string AdRewardEndId(RewardPlacement p) {
    return "ad_reward_end_" + std::to_string(static_cast<int>(p));
}

// Unit() takes the front element without a check, so this list must hold at least one ad unit.
AdsManager::AdsManager() : RewardedVideo_AdUnit{TD_REWARDED_AD_UNIT} {}

void AdsManager::Init() {
    // Our engine gathers no usage analytics or device statistics of its own, so there is none to switch off.
}

void AdsManager::Awake() {
    MonoSingleton<AdsManager>::Awake();
    // A duplicate rejected by the singleton base must not subscribe, or two objects would answer
    // the same notification.
    if (IsDestroyed() || Instance() != this) return;
    // The SDK starts itself at launch; its "initialised" notification is wired here.
    initializedId_ =
        Sdk().OnSdkInitializedEvent.Add([this](std::string_view unit) { OnSdkInitializedEvent(unit); });
}

void AdsManager::OnDestroy() {
    Unsubscribe();
}

void AdsManager::Unsubscribe() {
    auto& sdk = Sdk();
    sdk.OnSdkInitializedEvent.Remove(initializedId_);
    sdk.OnRewardedVideoClosedEvent.Remove(closedId_);
    sdk.OnRewardedVideoFailedEvent.Remove(failedId_);
    sdk.OnRewardedVideoLoadedEvent.Remove(loadedId_);
    sdk.OnRewardedVideoExpiredEvent.Remove(expiredId_);
    sdk.OnRewardedVideoClickedEvent.Remove(clickId_);
    // Zero marks a handler as not added; OnSdkInitializedEvent relies on it when it tests
    // closedId_.
    initializedId_ = closedId_ = failedId_ = loadedId_ = expiredId_ = clickId_ = 0;
}

void AdsManager::OnSdkInitializedEvent(std::string_view adUnitId) {
    td::Log::Info("AdsManager: OnSdkInitializedEvent: ad SDK ready, ad unit " + std::string(adUnitId));
    isSdkInitialized = true;
    auto& sdk = Sdk();
    sdk.LoadRewardedVideoPluginsForAdUnits(RewardedVideo_AdUnit);
    // closedId_ stands for all five handlers, which are added together, so a repeated initialised
    // event does not add them twice. They are in place before the request below, whose outcome
    // they have to catch.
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

// Starts a load without asking whether a video is already there. The reason becomes "Loading" and
// replaces the text of an earlier failure.
void AdsManager::RequestLoad() {
    isRewardAdLoading = true;
    Report_Fail_Load_Reward_Video_Reason = LOADING;
    Sdk().RequestRewardedVideo(Unit(), nullptr, {}, {}, 99999, 99999, {});
}

void AdsManager::requestRewardVideo() {
    if (!isSdkInitialized) {
        Report_Fail_Load_Reward_Video_Reason = NOT_INITIALIZE;
        td::Log::Info("AdsManager: RequestRewardVideo: the ad unit is not initialised");
        return;
    }
    if (Sdk().HasRewardedVideo(Unit())) {
        td::Log::Info("AdsManager: RequestRewardVideo: a rewarded video is already loaded, nothing to do");
        return;
    }
    RequestLoad();
}

// Not a plain query: when no video is ready and none is loading, it also starts a load. Before the
// SDK is initialised that attempt ends in requestRewardVideo, which only records the reason.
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
    // Asked only after the ready check, so a video already loaded is shown even without a
    // connection.
    if (AdNetwork::InternetReachability() == AdNetwork::NetworkReachability::NotReachable) {
        Toast::Instance().ShowToast(TOAST_NO_INTERNET);
        return;
    }
    Toast::Instance().ShowToast(TOAST_NO_VIDEO);
    if (!isRewardAdLoading) requestRewardVideo();
}

void AdsManager::HandleRewardVideoLoaded(std::string_view) {
    isRewardAdLoading = false;
}

void AdsManager::HandleRewardVideoFailedToLoad(std::string_view, std::string_view error) {
    // Clearing the flag is what lets the next isRewardReady call try again; nothing here retries
    // by itself.
    isRewardAdLoading = false;
    Report_Fail_Load_Reward_Video_Reason.assign(error);
    td::Log::Info("AdsManager: HandleRewardVideoFailedToLoad: the rewarded video failed to load: " +
                  std::string(error));
}

void AdsManager::HandleRewardVideoExpired(std::string_view) {
    td::Log::Info("AdsManager: HandleRewardVideoExpired: the rewarded video expired, loading another");
    // Skips requestRewardVideo and its HasRewardedVideo check, so a new load is requested whatever
    // the SDK reports about the expired video.
    RequestLoad();
}

void AdsManager::HandleRewardVideoClosed(std::string_view) {
    td::Log::Info("AdsManager: HandleRewardVideoClosed: the rewarded video closed");
    requestRewardVideo();
}

void AdsManager::HandleRewardVideoClick(std::string_view) {
    td::Log::Info("AdsManager: HandleRewardVideoClick: the rewarded video was clicked");
    HalyardSDK::Analytics::DesignEvent(AD_REWARD_CLICK);
}
