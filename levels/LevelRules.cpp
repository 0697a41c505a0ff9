/*
 * Turns the end of a level into stars, texts, stored progress and a reward. CompleteLevel rates
 * the finish through LevelStars, updates the level's records and leaves the reward pending in the
 * preferences store; PayPendingLevelReward later pays it out and clears it. FailLevel counts the
 * attempt and fills in the texts without touching stars, locks or the pending reward. The
 * functions share no state except that store, so a reward can be collected long after the result
 * was built.
 */
#include "levels/LevelRules.h"
#include "engine/prefs/PrefsStore.h"
#include "platform/Analytics.h"
#include "progress/ActionSave.h"
#include "progress/CarUserDataManager.h"
#include "progress/VexUserDataManager.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace CorvidGames {

// Writes two decimals with commas between thousands: 1234567.5 becomes "1,234,567.50". A size of 0
// leaves buf untouched; otherwise the text is terminated, and cut short if it does not fit.
void FormatN2(float value, char* buf, std::size_t size) {
    if (size == 0) return;
    char digits[48];
    const int n = std::snprintf(digits, sizeof digits, "%.2f", static_cast<double>(value));
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof digits) {
        buf[0] = '\0';
        return;
    }
    // Group the whole part by thousands.
    const char* p = digits;
    std::size_t o = 0;
    auto put = [&](char c) {
        // Keeps one byte free for the terminator and drops characters once the buffer is full.
        if (o + 1 < size) buf[o++] = c;
    };
    // The sign is written first so that it is not counted as a digit; otherwise -123 would come
    // out as "-,123".
    if (*p == '-') put(*p++);
    const char* point = std::strchr(p, '.');
    const std::size_t whole = point ? static_cast<std::size_t>(point - p) : std::strlen(p);
    for (std::size_t i = 0; i < whole; ++i) {
        // A comma goes in wherever the digits left are a multiple of three: for 1234567 that is
        // before index 1 (six left) and index 4 (three left).
        if (i > 0 && (whole - i) % 3 == 0) put(',');
        put(p[i]);
    }
    for (const char* q = p + whole; *q; ++q)
        put(*q);
    buf[o] = '\0';
}

std::string FormatN2(float value) {
    char buf[48];
    FormatN2(value, buf, sizeof buf);
    return buf;
}

namespace {

using HalyardSDK::Analytics;

td::Prefs& Store() {
    return td::Prefs::Current();
}

std::string TwoDecimals(float v) {
    return FormatN2(v);
}

// Limits are inclusive and tested from the best down, so they need to rise from First to Third.
// With 30, 40 and 50 seconds, a time of 40 earns 2 stars and 50.1 earns none.
int StarsByTime(float t, const LevelRoadEntry& e) {
    if (t <= e.FinishTimeFirst) return 3;
    if (t <= e.FinishTimeSecond) return 2;
    if (t <= e.FinishTimeThird) return 1;
    return 0;
}

// Attempts and play time, counted for every finish and every crash.
void CountAttempt(const BaseLevel& level, float playSeconds) {
    const int attempts = Store().GetInt(level.LevelRetryTimesKey, 0) + 1;
    Analytics::DesignEvent("level_retry_times", static_cast<float>(attempts));
    Store().SetInt(level.LevelRetryTimesKey, attempts);
    // A negative play time counts as 0, so the stored total never shrinks.
    const float total = Store().GetFloat(level.LevelPlayTimeKey, 0) + std::max(0.f, playSeconds);
    Analytics::DesignEvent("level_played_total_times", total);
    Store().SetFloat(level.LevelPlayTimeKey, total);
}

} // namespace

// Returns 0 to 3 stars and replaces finishText, which stays empty for a racing position outside 1
// to 5.
int LevelStars(const LevelRoadEntry& entry, const LevelFinish& finish, std::string& finishText) {
    finishText.clear();
    switch (entry.levelModeTypes) {
    case LevelModeTypes::Timing:
        finishText = "The driver used " + TwoDecimals(finish.usedTime) + " seconds";
        return StarsByTime(finish.usedTime, entry);
    case LevelModeTypes::Racing: {
        static constexpr const char* kPlaces[] = {"1st", "2nd", "3rd", "4th", "5th"};
        if (finish.position >= 1 && finish.position <= 5) finishText = kPlaces[finish.position - 1];
        // First place gives 4 - 1 = 3 stars and third gives 1; fourth and fifth get a place text
        // but no star.
        return finish.position >= 1 && finish.position <= 3 ? 4 - finish.position : 0;
    }
    case LevelModeTypes::Collecting: {
        const auto c = static_cast<float>(finish.coins);
        finishText = "Collected " + std::to_string(finish.coins) + " gold coins";
        // Here more is better, so First is the highest limit. With 50, 30 and 10, collecting 30
        // coins earns 2 stars.
        if (c >= entry.CoinCountFirst) return 3;
        if (c >= entry.CoinCountSecond) return 2;
        if (c >= entry.CoinCountThird) return 1;
        return 0;
    }
    case LevelModeTypes::Obstacle:
    case LevelModeTypes::Special:
        // A finish on these tracks earns stars by the time driven, so they can be passed.
        finishText = "The driver used " + TwoDecimals(finish.usedTime) + " seconds";
        return StarsByTime(finish.usedTime, entry);
    }
    return 0;
}

LevelEndResult CompleteLevel(const BaseLevel& level, const BaseLevel* next, bool isLastLevel,
                             const LevelFinish& finish) {
    LevelEndResult r;
    const int s = LevelStars(level.entry, finish, r.finishString);
    if (level.entry.levelModeTypes == LevelModeTypes::Timing)
        Analytics::DesignEvent("level_use_time", finish.usedTime);
    else if (level.entry.levelModeTypes == LevelModeTypes::Collecting)
        Analytics::DesignEvent("level_coins", static_cast<float>(finish.coins));

    // Stars and rate run in opposite directions: 3 stars is rate 1, 1 star is rate 3, and 0 means
    // no cup. The reward fields follow the star count, so RewardThird belongs to three stars.
    switch (s) {
    case 3:
        r.rateString = "Gold";
        r.rate = 1;
        r.Reward = level.entry.RewardThird;
        break;
    case 2:
        r.rateString = "Silver";
        r.rate = 2;
        r.Reward = level.entry.RewardSecond;
        break;
    case 1:
        r.rateString = "Bronze";
        r.rate = 3;
        r.Reward = level.entry.RewardFirst;
        break;
    default:
        r.rateString = "Not obtained";
        r.rate = 0;
        r.Reward = 0;
        break;
    }

    // One star is enough to open the next level; the null test protects the write below.
    const bool passed = s >= 1 && next != nullptr;
    if (passed) Store().SetInt(next->LevelLockedKey, 1);
    r.isFinishLevel = passed;

    // The full reward is for beating the stored best. With 2 stars stored, a 3-star finish pays
    // RewardThird and stores 3; repeating it falls to the flat 15 below. The car likewise needs a
    // rise to 3 stars, so it is not granted again while that record stands.
    const int best = Store().GetInt(level.LevelStarKey, 0);
    if (s > best) {
        Store().SetInt(level.LevelStarKey, s);
        if (s == 3 && level.rewardCarId >= 0) {
            r.isRewardCar = true;
            r.rewardCarId = level.rewardCarId;
        }
    } else {
        r.Reward = s >= 1 ? 15 : 0;
    }
    r.nextLevelString = passed && !isLastLevel ? "Next" : "RETRY";
    r.levelModeTypes = LevelModeTypes::Timing;

    Analytics::DesignEvent("level_infos" + level.ToString(), static_cast<float>(r.rate));
    CountAttempt(level, finish.playSeconds);
    if (passed) {
        Store().SetInt(level.LevelFinishKey, 1);
        Store().SetInt(level.LevelLockedKey, 1);
    }
    // What the reward panel will offer waits in the store until it is collected.
    PendingLevelReward pending;
    // The pending reward is coins or a car, not both, and coins are tested first.
    if (r.Reward > 0 && level.rewardType == LevelRewardTypes::Coin)
        pending.coins = r.Reward;
    else if (r.isRewardCar)
        pending.carId = r.rewardCarId;
    StorePendingLevelReward(pending);
    return r;
}

PendingLevelReward ReadPendingLevelReward() {
    PendingLevelReward p;
    // A missing or negative coin count reads as 0. Cars use -1 for none because 0 is a valid
    // index, and other negative values are folded into -1 so that comparisons in
    // StorePendingLevelReward hold.
    p.coins = std::max(0, Store().GetInt(PendingLevelReward::CoinsKey, 0));
    p.carId = Store().GetInt(PendingLevelReward::CarKey, -1);
    if (p.carId < 0) p.carId = -1;
    return p;
}

// Replaces what was pending rather than adding to it, and writes only the values that differ.
void StorePendingLevelReward(const PendingLevelReward& reward) {
    const PendingLevelReward now = ReadPendingLevelReward();
    if (now.coins != reward.coins) Store().SetInt(PendingLevelReward::CoinsKey, reward.coins);
    if (now.carId != reward.carId) Store().SetInt(PendingLevelReward::CarKey, reward.carId);
}

// Returns true only when the payout was saved; in the other cases paid is emptied, so the caller
// has nothing to show.
bool PayPendingLevelReward(PendingLevelReward& paid) {
    paid = ReadPendingLevelReward();
    // Without the stores it pays into, the reward stays pending.
    if (!paid.Any() || !VexUserDataManager::Instance() ||
        (paid.carId >= 0 && !CarUserDataManager::Instance())) {
        paid = {};
        return false;
    }
    const PendingLevelReward reward = paid;
    const bool saved = SaveAction([&] {
        if (reward.coins > 0)
            if (auto* store = VexUserDataManager::Instance())
                store->SetCurrency(VexUserDataManager::BalanceAfterAdding(store->Currency(), reward.coins));
        if (reward.carId >= 0)
            if (auto* user = CarUserDataManager::Instance()) user->UnlockCar(reward.carId);
        // Cleared in the same action that pays, so a later call finds nothing pending and does not
        // pay twice.
        StorePendingLevelReward({});
    });
    if (!saved) paid = {};
    return saved;
}

// Uses the same attempt and play-time keys as CountAttempt, so crashes and finishes add to the
// same totals. roadIndex goes to analytics only.
LevelEndResult FailLevel(const BaseLevel& level, const LevelFinish& finish, int roadIndex) {
    LevelEndResult r;
    const int attempts = Store().GetInt(level.LevelRetryTimesKey, 0) + 1;
    Analytics::DesignEvent("level_retry_times", static_cast<float>(attempts));
    Analytics::DesignEvent("level_infos" + level.ToString(), 0);
    Analytics::DesignEvent("level_end_road", static_cast<float>(roadIndex));
    Store().SetInt(level.LevelRetryTimesKey, attempts);
    const float total = Store().GetFloat(level.LevelPlayTimeKey, 0) + std::max(0.f, finish.playSeconds);
    Analytics::DesignEvent("level_played_total_times", total);
    Store().SetFloat(level.LevelPlayTimeKey, total);

    r.nextLevelString = "RETRY";
    r.rateString = "NO CUP";
    switch (level.entry.levelModeTypes) {
    case LevelModeTypes::Timing:
        r.finishString = "Drive " + TwoDecimals(finish.usedTime) + "s";
        break;
    case LevelModeTypes::Racing:
        r.finishString = "No Ranking";
        break;
    case LevelModeTypes::Collecting:
        r.finishString = "Collected " + std::to_string(finish.coins) + " Coins";
        break;
    // Obstacle and Special levels get no finish text from this switch.
    default:
        break;
    }
    r.levelModeTypes = LevelModeTypes::Timing;
    return r;
}

} // namespace CorvidGames
