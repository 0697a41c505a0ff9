/*
 * Ties one set of handlers to the ad SDK's shared reward, closed and failed events, and keeps the
 * listener ids so that exactly these listeners can be taken off again.
 */
#include "services/RewardedVideoHandlers.h"
#include "platform/RewardedVideoSdk.h"

void RewardedVideoHandlers::Add(Handler onReward, Handler onClosed, Handler onFailed) {
    // Without this the old ids would be overwritten and their listeners could no longer be
    // removed.
    Remove();
    onReward_ = std::move(onReward);
    onClosed_ = std::move(onClosed);
    onFailed_ = std::move(onFailed);
    auto& sdk = AdNetwork::Sdk();
    // The label and amount the SDK reports are ignored: the game decides the reward.
    if (onReward_)
        rewardId_ = sdk.OnRewardedVideoReceivedRewardEvent.Add(
            [this](std::string_view, std::string_view, float) { onReward_(); });
    if (onClosed_) closedId_ = sdk.OnRewardedVideoClosedEvent.Add([this](std::string_view) { onClosed_(); });
    if (onFailed_)
        failedId_ =
            sdk.OnRewardedVideoFailedEvent.Add([this](std::string_view, std::string_view) { onFailed_(); });
}

void RewardedVideoHandlers::Remove() {
    auto& sdk = AdNetwork::Sdk();
    if (rewardId_) sdk.OnRewardedVideoReceivedRewardEvent.Remove(rewardId_);
    if (closedId_) sdk.OnRewardedVideoClosedEvent.Remove(closedId_);
    if (failedId_) sdk.OnRewardedVideoFailedEvent.Remove(failedId_);
    // Zero stands for not registered, so a second Remove, such as the destructor's, has nothing
    // left to take off.
    rewardId_ = closedId_ = failedId_ = 0;
}
