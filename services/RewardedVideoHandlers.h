#pragma once
// The three handlers a placement keeps on the SDK's rewarded-video notifications
// (received reward, closed, failed) while its video may be on screen. Add them
// when the player asks for a video that is ready; Remove them a short game-time
// wait after closed (so a reward just behind it still arrives) or at once on
// failed. Removing is also done when the holder goes away. Main thread only.
#include "engine/core/Event.h"
#include "engine/core/SmallFunction.h"

class RewardedVideoHandlers {
public:
    using Handler = td::SmallFunction<void(), 48>;

    RewardedVideoHandlers() = default;
    RewardedVideoHandlers(const RewardedVideoHandlers&) = delete;
    RewardedVideoHandlers& operator=(const RewardedVideoHandlers&) = delete;
    ~RewardedVideoHandlers() { Remove(); }

    // Replaces any handlers added before. A null handler is skipped.
    void Add(Handler onReward, Handler onClosed, Handler onFailed);
    void Remove();
    bool Added() const { return rewardId_ || closedId_ || failedId_; }

private:
    Handler onReward_, onClosed_, onFailed_;
    td::ListenerId rewardId_ = 0, closedId_ = 0, failedId_ = 0;
};
