/*
 * Turns a tap into one coin payment by way of the ad SDK's notifications. A tap is reported to
 * analytics, subscribes the handlers of its placement if a video is ready, and asks for the video.
 * The SDK then calls back: a reward leads through HandleRewarded to the grant in
 * OnRewardedVideoClosed, a close starts the delayed removal of the handlers, and a failure removes
 * them at once. Each placement keeps its own entry in sets_, while isRewarded and the paid total
 * are shared by all three.
 */
#include "ui/RubyBonusButton.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiText.h"
#include "game/GameManager.h"
#include "platform/Analytics.h"
#include "platform/RewardedVideoSdk.h"
#include "progress/ActionSave.h"
#include "progress/Currency.h"
#include "services/AdsManager.h"
#include "services/MainThreadExecuter.h"
#include "track/RoadFactory.h"
#include "ui/SoundManager.h"
#include <string>

using HalyardSDK::Analytics;

namespace {

struct TapIds {
    const char* click;
    const char* show; // null: the hosting screen sent it when it offered the button
    const char* showFailPrefix;
    const char* end;
};

// Rows follow the values of Placement, which index this table: Market is 1 and picks the second
// row. The prefixes end in a colon because the failure reason is appended to them.
constexpr TapIds kIds[] = {
    {RubyBonusButton::RETRY_FREECOIN_CLICK, nullptr,
     "ad_reward_show_2:", RubyBonusButton::AD_REWARD_END_RETRY_FREE},
    {RubyBonusButton::MARKER_REWARD_CLICK, RubyBonusButton::AD_REWARD_SHOW_RETRY_MARKET,
     "ad_reward_show_1:", RubyBonusButton::AD_REWARD_END_RETRY_MARKET},
    {RubyBonusButton::LEVEL_DOUBLE_CLICK, RubyBonusButton::AD_REWARD_SHOW_LEVEL_DOUBLE,
     "ad_reward_show_5:", RubyBonusButton::AD_REWARD_END_LEVEL_DOUBLE},
};

const TapIds& Ids(RubyBonusButton::Placement p) {
    return kIds[static_cast<int>(p)];
}

} // namespace

// In level mode the label is left as it is, since the amount then comes from reward and not from
// the fixed bonus.
void RubyBonusButton::Start() {
    if (!RoadFactory::LevelModeOn && bonusAmountText)
        bonusAmountText->SetText(std::to_string(BonusRubyButtonIncrease));
}

// The SDK's handlers capture this button, so they must not stay behind when it is disabled. Sets
// that were never added are skipped inside RemoveSet.
void RubyBonusButton::OnDisable() {
    for (Placement p : {Placement::GameOver, Placement::Market, Placement::Level})
        RemoveSet(p);
}

void RubyBonusButton::Tap(Placement p) {
    const TapIds& ids = Ids(p);
    GameManager* gm = GameManager::Instance();
    Analytics::DesignEvent(ids.click, gm ? static_cast<float>(gm->GetCurrency()) : 0.0f);
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        Analytics::DesignEvent(std::string(ids.showFailPrefix) + AdsManager::NOT_INITIALIZE);
        return;
    }
    if (ads->isRewardReady()) {
        if (ids.show) Analytics::DesignEvent(ids.show, 0);
        // The handlers go in before the video is requested, so a notification raised during the
        // request already finds them. Without a ready video this tap subscribes nothing, though
        // the request below is still made.
        adsManager = ads;
        AddSet(p);
    } else {
        Analytics::DesignEvent(std::string(ids.showFailPrefix) + ads->Report_Fail_Load_Reward_Video_Reason);
    }
    ads->tryShowRewardVideo();
}

void RubyBonusButton::AddSet(Placement p) {
    HandlerSet& s = sets_[static_cast<int>(p)];
    // A second tap may come before the last set is gone. Without this removal the old listener ids
    // would be overwritten and those listeners could no longer be taken off.
    RemoveSet(p);
    s.added = true;
    s.paid = false;
    ++s.generation;
    AdNetwork::IRewardedVideoSdk& sdk = AdNetwork::Sdk();
    s.rewarded = sdk.OnRewardedVideoReceivedRewardEvent.Add(
        [this, p](std::string_view, std::string_view, float) { HandleRewarded(p); });
    s.closed = sdk.OnRewardedVideoClosedEvent.Add([this, p](std::string_view) { HandleClosed(p); });
    s.failed = sdk.OnRewardedVideoFailedEvent.Add(
        [this, p](std::string_view, std::string_view) { HandleFailed(p); });
}

void RubyBonusButton::RemoveSet(Placement p) {
    HandlerSet& s = sets_[static_cast<int>(p)];
    // Makes removal repeatable: a failure, a disable and a late routine may each ask for the same
    // set.
    if (!s.added) return;
    s.added = false;
    AdNetwork::IRewardedVideoSdk& sdk = AdNetwork::Sdk();
    sdk.OnRewardedVideoReceivedRewardEvent.Remove(s.rewarded);
    sdk.OnRewardedVideoClosedEvent.Remove(s.closed);
    sdk.OnRewardedVideoFailedEvent.Remove(s.failed);
    s.rewarded = s.closed = s.failed = 0;
}

void RubyBonusButton::HandleRewarded(Placement p) {
    HandlerSet& s = sets_[static_cast<int>(p)];
    if (!s.added) return;
    // The end event carries 0 for a reward and 1 for a close, so a rewarded and closed video sends
    // the same id with both values.
    Analytics::DesignEvent(Ids(p).end, 0);
    if (s.paid) {
        td::Log::Info("RubyBonusButton: a second reward notification for one video; paid once already");
        return;
    }
    // Set before the grant, so a notification arriving while the grant's listeners run cannot pay
    // again.
    s.paid = true;
    isRewarded = true;
    OnRewardedVideoClosed();
}

void RubyBonusButton::HandleClosed(Placement p) {
    HandlerSet& s = sets_[static_cast<int>(p)];
    if (!s.added) return;
    Analytics::DesignEvent(Ids(p).end, 1);
    if (Object().ActiveInHierarchy())
        StartRoutine(RemoveLater(p, s.generation));
    else
        RemoveSet(p);
}

void RubyBonusButton::HandleFailed(Placement p) {
    RemoveSet(p);
}

// Example: a close at generation 1 starts the wait, and a new tap 0.3 s later raises the set to 2.
// The routine wakes with 1, finds 2 and leaves the newer handlers alone.
td::Routine RubyBonusButton::RemoveLater(Placement p, std::uint32_t generation) {
    co_await td::Wait(kRemoveDelay);
    if (sets_[static_cast<int>(p)].generation == generation) RemoveSet(p);
}

// Despite the name, it runs on the reward and not on the close. The flag is used up here, so a
// call without a fresh reward pays nothing. In level mode a reward of 150 pays 150 and a reward of
// 0 pays the default 20.
void RubyBonusButton::OnRewardedVideoClosed() {
    if (!isRewarded) return;
    isRewarded = false;
    // In level mode a button pays its own reward; one that has none (the shop's) pays the
    // standard bonus it shows, never nothing.
    const int amount = RoadFactory::LevelModeOn && reward > 0 ? reward : BonusRubyButtonIncrease;
    GameManager* gm = GameManager::Instance();
    // The coins and what the reward's listeners store (the market's count of bonus videos, the
    // level reward it doubles) are one transaction.
    const bool saved = CorvidGames::SaveAction([&] {
        if (gm && gm->CurrencyPanel)
            gm->CurrencyPanel->AddValueWithAnimation(&Object(), amount, true);
        else if (gm)
            gm->IncreaseCurrency(amount);
        OnRewardCollected.Invoke();
    });
    // A failed save ends here, with no sound and nothing added to the total.
    if (!saved) return;
    paidTotal_ += amount;
    CorvidGames::MainThreadExecuter::ExecuteOnMainThread.Enqueue(
        [] { SoundManager::PlaySound(AudioTypes::CoinReward); });
}

// Deactivation waits for the end of the shrink. RubyBonusScaleIn does not activate the object
// again, so after a finished scale-out the caller must do that first.
void RubyBonusButton::RubyBonusScaleOut() {
    td::SceneObject* o = &Object();
    td::Tween::StopAll(o);
    td::Tween::Scale(o, {0, 0, 0}, 0.25f).SetEase(td::Ease::InBack).SetOnComplete([o] {
        o->SetActive(false);
    });
}

void RubyBonusButton::RubyBonusScaleIn() {
    td::SceneObject* o = &Object();
    td::Tween::StopAll(o);
    td::Tween::Scale(o, {1, 1, 1}, 0.25f).SetEase(td::Ease::OutBack);
}

void RubyBonusButton::Shake() {
    if (!Object().ActiveInHierarchy()) return;
    td::Tween::RotateShake(&Object(), 10, 0.3f).SetEase(td::Ease::Linear);
}

void FreeIconButton::Start() {
    td::SceneObject* o = &Object();
    td::Tween::StopAll(o);
    // The present scale is the base of the pulse: a badge at 1 swings between 1 and 1.07, one at 2
    // between 2 and 2.14.
    const td::Vec3 s = o->LocalScale();
    td::Tween::Scale(o, s * 1.07f, 0.3f).SetEase(td::Ease::InOutSine).SetLoop(td::LoopType::PingPong, -1);
}
