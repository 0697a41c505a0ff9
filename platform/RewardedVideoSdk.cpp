/*
 * Holds the SDK pointer without owning it, so an installed SDK must outlive its use or be replaced
 * through SetSdk; null brings back the null SDK. Reachability is atomic, so threads can read and
 * set it without a lock.
 */
#include "platform/RewardedVideoSdk.h"
#include <atomic>

namespace AdNetwork {

namespace {
IRewardedVideoSdk* g_sdk = nullptr;
std::atomic<NetworkReachability> g_reach{NetworkReachability::ReachableViaLocalAreaNetwork};
} // namespace

IRewardedVideoSdk& Sdk() {
    static NullRewardedVideoSdk none;
    return g_sdk ? *g_sdk : none;
}

void SetSdk(IRewardedVideoSdk* sdk) {
    g_sdk = sdk;
}

NetworkReachability InternetReachability() {
    return g_reach.load();
}

void SetInternetReachability(NetworkReachability r) {
    g_reach.store(r);
}

} // namespace AdNetwork
