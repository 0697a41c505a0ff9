/*
 * Moves the coin label towards the stored balance and launches the coin flights of rewards. A
 * reward is stored first; when flown coins land, OnRubyReach starts a roll from the figure on
 * display and Update advances it frame by frame. Sync drops a running roll and shows the balance
 * at once. Start connects the landing callback, so it must run before coins can move the label.
 */
#include "progress/Currency.h"
#include "common/CoinFlight.h"
#include "common/SoundService.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiText.h"
#include "progress/VexUserDataManager.h"
#include <cstdio>

namespace CorvidGames::Economy {

namespace {
constexpr float kIconPunch = 1.3f;
constexpr float kLabelPunch = 1.12f;
constexpr float kPunchTime = 0.3f;
} // namespace

int Currency::StoredBalance() {
    VexUserDataManager* store = VexUserDataManager::Instance();
    return store ? store->Currency() : 0;
}

void Currency::Start() {
    Sync();
    if (rubyFlow) rubyFlow->ConnectCounter(uiCamera, [this](std::uint64_t amount) { OnRubyReach(amount); });
}

void Currency::Sync() {
    target_ = StoredBalance();
    rolling_ = false;
    Show(target_);
}

void Currency::ShowStoredBalance() {
    Sync();
    OnCurrencyUpdate.Invoke();
}

void Currency::SetValuePermanent(int value) {
    if (VexUserDataManager* store = VexUserDataManager::Instance()) {
        store->SetCurrency(value);
    } else {
        td::Log::Warning("Currency: no user data store; the balance was not kept");
    }
    Sync();
    OnCurrencyUpdate.Invoke();
}

// Below 10 the result is 0, from 10 to 149 it is a tenth rounded down (87 gives 8), and from 150
// on it stays at 15.
std::uint64_t Currency::RubyPerPoint(int claimedRubies) {
    if (claimedRubies <= 0) return 0;
    if (static_cast<float>(claimedRubies) / 15.0f >= 10.0f) return 15;
    return static_cast<std::uint64_t>(static_cast<float>(claimedRubies) / 10.0f);
}

void Currency::AddValueWithAnimation(td::SceneObject* rubyStartingPos, int claimedRubies, bool isDistorted) {
    if (claimedRubies < 0) {
        td::Log::Warning("Currency: a reward cannot be negative (" + std::to_string(claimedRubies) + ")");
        return;
    }
    // Stored before anything flies: the reward is kept even if the counter goes away mid-flight.
    if (VexUserDataManager* store = VexUserDataManager::Instance())
        store->SetCurrency(VexUserDataManager::BalanceAfterAdding(store->Currency(), claimedRubies));
    FlyStoredReward(rubyStartingPos, claimedRubies, isDistorted);
}

void Currency::FlyStoredReward(td::SceneObject* rubyStartingPos, int claimedRubies, bool isDistorted) {
    if (claimedRubies < 0) return;
    const std::uint64_t total = static_cast<std::uint64_t>(claimedRubies);
    const std::uint64_t perPoint = RubyPerPoint(claimedRubies);
    if (rubyFlow && rubyIconTransform) {
        if (isDistorted)
            rubyFlow->FlyCurved(total, perPoint, kMaxFlyingCoins, rubyStartingPos, rubyIconTransform);
        else
            rubyFlow->FlyBurst(total, perPoint, kMaxFlyingCoins, rubyStartingPos, rubyIconTransform);
    }
    // Raised at take-off, because the balance is already stored; the label itself moves when coins
    // land. It is raised even when there is no flight to show.
    OnCurrencyUpdate.Invoke();
}

void Currency::AddSingleCoinAnimation(td::SceneObject* rubyStartingPos) {
    if (rubyFlow) rubyFlow->FlySingle(rubyStartingPos, rubyIconTransform);
}

void Currency::OnRubyReach(std::uint64_t amount) {
    // The label follows the stored balance, not the coin's share of the payout.
    (void)amount;
    Sound::Play(AudioTypes::CoinGet);
    const int stored = StoredBalance();
    // A roll starts for a new balance, or when an idle label lags behind. With 100 shown and 150
    // stored, the first coin starts the roll; the next finds target_ at 150 and only punches, so
    // later coins don't restart the timing.
    if (stored != target_ || (!rolling_ && stored != shown_)) {
        rollFrom_ = shown_;
        rollTime_ = 0;
        rolling_ = stored != shown_;
        target_ = stored;
    }
    Punch();
}

void Currency::Update() {
    if (!rolling_) return;
    rollTime_ += td::Time::deltaTime();
    const float t = rollTime_ / kRollTime;
    // Finishes on the exact balance, whatever the frame length.
    if (t >= 1) {
        rolling_ = false;
        Show(target_);
        return;
    }
    const double e = td::Evaluate(td::Ease::OutCubic, t);
    // Halfway in time the ease is at 0.875, so a roll from 100 to 200 shows 187. Working in double
    // keeps large balances exact and the difference from overflowing.
    Show(static_cast<int>(rollFrom_ + (static_cast<double>(target_) - rollFrom_) * e));
}

void Currency::Show(int value) {
    shown_ = value;
    if (!valueText) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    // Successive frames of a slow roll often give the same number; the text is then left alone.
    if (valueText->Text() != text) valueText->SetText(text);
}

void Currency::Punch() {
    auto punch = [](td::SceneObject* o, float from) {
        if (!o) return;
        // A punch still running is stopped first, or two tweens would drive the same scale when
        // coins land close together.
        td::Tween::StopByName(o, "Punch");
        o->SetLocalScale(td::Vec3{from, from, 1});
        td::Tween::Scale(o, td::Vec3{1, 1, 1}, kPunchTime).SetEase(td::Ease::OutBack).SetName("Punch");
    };
    punch(rubyIconTransform, kIconPunch);
    punch(valueTransform, kLabelPunch);
}

} // namespace CorvidGames::Economy
