#pragma once
// The advertising SDK seam for rewarded videos. Game code reaches the SDK only
// through this interface; the desktop build runs the simulated network
// (platform/SimulatedAdNetwork.h), tests may use the null SDK, and a phone
// build swaps in an adapter for the real one.
//
// Notifications are raised on the main thread: an SDK that learns of them on
// a thread of its own hands them over through the main-thread dispatcher.
#include "engine/core/Event.h"
#include <string>
#include <string_view>
#include <vector>

namespace AdNetwork {

// Key/value pairs passed to mediated networks with a request (the game passes none).
struct MediationSetting {
    std::string network;
    std::string key;
    std::string value;
};

class IRewardedVideoSdk {
public:
    virtual ~IRewardedVideoSdk() = default;

    // Hands the rewarded ad unit ids to the SDK's rewarded-video plug-in loader.
    virtual void LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnitIds) = 0;
    virtual void RequestRewardedVideo(std::string_view adUnitId,
                                      const std::vector<MediationSetting>* mediationSettings,
                                      std::string_view keywords, std::string_view userDataKeywords,
                                      double latitude, double longitude, std::string_view customerId) = 0;
    virtual bool HasRewardedVideo(std::string_view adUnitId) const = 0;
    virtual void ShowRewardedVideo(std::string_view adUnitId, std::string_view customData) = 0;

    // The SDK has started (ad unit id).
    td::Event<std::string_view> OnSdkInitializedEvent;
    td::Event<std::string_view> OnRewardedVideoLoadedEvent;
    // (ad unit id, error text)
    td::Event<std::string_view, std::string_view> OnRewardedVideoFailedEvent;
    td::Event<std::string_view> OnRewardedVideoExpiredEvent;
    td::Event<std::string_view> OnRewardedVideoClickedEvent;
    td::Event<std::string_view> OnRewardedVideoClosedEvent;
    // (ad unit id, reward label, reward amount)
    td::Event<std::string_view, std::string_view, float> OnRewardedVideoReceivedRewardEvent;
};

// An SDK that never starts: no video is ever ready.
class NullRewardedVideoSdk : public IRewardedVideoSdk {
public:
    void LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>&) override {}
    void RequestRewardedVideo(std::string_view, const std::vector<MediationSetting>*, std::string_view,
                              std::string_view, double, double, std::string_view) override {}
    bool HasRewardedVideo(std::string_view) const override { return false; }
    void ShowRewardedVideo(std::string_view, std::string_view) override {}
};

// The SDK in use (never null: the null SDK until one is installed).
IRewardedVideoSdk& Sdk();
void SetSdk(IRewardedVideoSdk* sdk);

// What the device reports about its network.
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
NetworkReachability InternetReachability();
void SetInternetReachability(NetworkReachability r);

} // namespace AdNetwork
