/*
 * Runs a five-step reward cycle held in three store entries: the current step, the cars claimed so
 * far and the time of the last claim. Settings are checked as a whole before they replace the old
 * ones. Start decides whether a reward is due and shows the popup at once or after the next crash.
 * A press then pays the step, advances the cycle and restarts the timer in one transaction. The
 * getters cache what they read until the store's cache generation changes.
 */
#include "progress/DailyRewardsManager.h"
#include "common/RunEvents.h"
#include "engine/content/Assets.h"
#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/prefs/FileTime.h"
#include "engine/prefs/PrefsStore.h"
#include "progress/ActionSave.h"
#include "progress/CarUserDataManager.h"
#include "progress/Currency.h"

namespace {

constexpr const char* kReportField = "daily_claimed";

td::Prefs& Store() {
    return td::Prefs::Current();
}

bool readSettings(td::ContentFile& file, DailyRewardsSettings& out, std::vector<std::string>& errors) {
    td::JsonReader root = file.Root();
    DailyRewardsSettings s;
    const std::vector<int> amounts = root.ReqList<int>("DailyRewards");
    if (root.Present() && root.Has("DailyRewards")) {
        if (amounts.size() != s.DailyRewards.size())
            root.Error("DailyRewards", "expected 5 amounts, got " + std::to_string(amounts.size()));
        // Amounts are shown and paid doubled, which must still fit the coin count.
        for (std::size_t i = 0; i < amounts.size() && i < s.DailyRewards.size(); ++i) {
            // A bad amount is still copied below, which does no harm: the recorded error makes the
            // file fail and the local settings are dropped.
            if (amounts[i] < 0 || amounts[i] > DailyRewardsSettings::MaxAmount)
                root.Error("DailyRewards", std::to_string(amounts[i]) + " is out of range 0.." +
                                               std::to_string(DailyRewardsSettings::MaxAmount));
            s.DailyRewards[i] = amounts[i];
        }
    }
    s.DailyRewardsTimerSeconds = root.Req<std::uint64_t>("DailyRewardsTimerSeconds");
    s.IsTesting = root.Opt("IsTesting", false);
    s.DailyCarImages = root.ReqList<std::string>("DailyCarImages");
    if (root.Present() && root.Has("DailyCarImages") && s.DailyCarImages.size() != 4)
        root.Error("DailyCarImages",
                   "expected 4 car pictures, got " + std::to_string(s.DailyCarImages.size()));
    root.RejectUnknownFields();
    errors.insert(errors.end(), file.Errors().begin(), file.Errors().end());
    if (!file.Ok()) return false;
    // The target is written here and nowhere earlier, so a failed Load or Parse leaves the
    // object's settings as they were.
    out = std::move(s);
    return true;
}

} // namespace

bool DailyRewardsSettings::Load(std::vector<std::string>& errors, const std::string& path) {
    td::ContentFile file = td::ContentFile::Load(path.empty() ? td::AssetPath(File) : path);
    return readSettings(file, *this, errors);
}

bool DailyRewardsSettings::Parse(std::string name, std::string_view text, std::vector<std::string>& errors) {
    td::ContentFile file = td::ContentFile::Parse(std::move(name), text);
    return readSettings(file, *this, errors);
}

void DailyRewardsManager::Apply(const DailyRewardsSettings& s) {
    DailyRewards = s.DailyRewards;
    DailyRewardsTimerSeconds = s.DailyRewardsTimerSeconds;
    DailyCarImages = s.DailyCarImages;
    IsTesting = s.IsTesting;
}

void DailyRewardsManager::followStore() {
    const std::uint32_t now = td::Prefs::CacheGeneration();
    if (loadedGeneration == now) return;
    loadedGeneration = now;
    // The three caches share one generation number, so they must be dropped together; clearing
    // just the one asked for would leave the others stale but marked as current.
    isClaimedDayLoaded = isClaimedCarsLoaded = isTimestampLoaded = false;
}

int DailyRewardsManager::ClaimedDay() {
    followStore();
    if (!isClaimedDayLoaded) {
        claimedDay = Store().GetInt(ClaimedDayKey, 0);
        isClaimedDayLoaded = true;
    }
    return claimedDay;
}
void DailyRewardsManager::SetClaimedDay(int v) {
    followStore();
    claimedDay = v;
    isClaimedDayLoaded = true;
    Store().SetInt(ClaimedDayKey, v);
}
int DailyRewardsManager::ClaimedCars() {
    followStore();
    if (!isClaimedCarsLoaded) {
        claimedCars = Store().GetInt(ClaimedCarsKey, 0);
        isClaimedCarsLoaded = true;
    }
    return claimedCars;
}
void DailyRewardsManager::SetClaimedCars(int v) {
    followStore();
    claimedCars = v;
    isClaimedCarsLoaded = true;
    Store().SetInt(ClaimedCarsKey, v);
}

std::int64_t DailyRewardsManager::Timestamp() {
    followStore();
    if (!isTimestampLoaded) {
        // Taken once and used for both the read and the comparison below: a result equal to this
        // instant is how unreadable text is recognised, and a second clock reading would break
        // that.
        const td::FileTime now = td::FileTimeNow();
        td::PrefValue stored;
        const bool present = Store().Find(TimestampKey, stored);
        timestamp = td::ReadTimestamp(Store(), TimestampKey, now);
        // Text that does not parse would read as "now" on every start, and the next step would
        // never open: the timer starts again from this moment instead (the warning is logged).
        if (present && timestamp == now) td::WriteTimestamp(Store(), TimestampKey, now);
        isTimestampLoaded = true;
    }
    return timestamp;
}
void DailyRewardsManager::SetTimestamp(std::int64_t t) {
    followStore();
    timestamp = t;
    isTimestampLoaded = true;
    td::WriteTimestamp(Store(), TimestampKey, t);
}
void DailyRewardsManager::SetTimestamp() {
    SetTimestamp(td::FileTimeNow());
}

std::uint64_t DailyRewardsManager::elapsedSeconds() {
    return static_cast<std::uint64_t>(td::ElapsedSeconds(Timestamp(), td::FileTimeNow()));
}

// Also works in a scene without the manager. Both paths use the same key and the same default of
// 0.
int DailyRewardsManager::StoredClaimedCars() {
    if (DailyRewardsManager* m = Instance()) return m->ClaimedCars();
    return td::Prefs::Current().GetInt(ClaimedCarsKey, 0);
}

void DailyRewardsManager::Start() {
    // Puts the field in the report at 0, so a session without a claim still has it; a saved claim
    // adds 1.
    td::RunReport::Shared().AddInt(kReportField, 0);
    CarUserDataManager* user = CarUserDataManager::Instance();
    const int tutorial = user ? user->TutorialShowCounter() : 0;
    const bool initial = IsInitialLoad && *IsInitialLoad;
    // A tutorial count of exactly 2 passes on any load, other counts on the initial load alone.
    if (tutorial != 2 && !initial) return;
    // Start reads IsTesting and changes the timer here, so Apply has to come first. With 0 seconds
    // the elapsed time is always enough.
    if (IsTesting) DailyRewardsTimerSeconds = 0;
    const bool newUser = user ? user->IsNewUser() : true;
    bool due = false;
    // Step 0 with no cars means that nothing has been claimed in full yet, so there is no wait. A
    // finished cycle also returns to step 0 but leaves at least one car, and from then on the
    // timer decides.
    if (!newUser || tutorial == 2)
        due = (ClaimedDay() == 0 && ClaimedCars() == 0) || elapsedSeconds() >= DailyRewardsTimerSeconds;
    // Cleared before the check below, so the initial load is used up even when no reward is due.
    if (IsInitialLoad) *IsInitialLoad = false;
    if (!due) return;
    if (!holdPopup) {
        ShowDailyRewards();
        return;
    }
    heldListener_ = RunEvents::RunCrashed().Add([this](bool) {
        // Removes itself before showing the popup, so that later crashes don't open it again. An
        // id of 0 means that nothing is registered.
        RunEvents::RunCrashed().Remove(heldListener_);
        heldListener_ = 0;
        ShowDailyRewards();
    });
}

void DailyRewardsManager::OnDestroy() {
    // The callback holds this object; left registered, it would run on a destroyed manager at the
    // next crash.
    if (heldListener_) RunEvents::RunCrashed().Remove(heldListener_);
    heldListener_ = 0;
}

// At step 2 with the timer run out the result is Claimed, Claimed, Ready, Waiting, Waiting. Before
// that the third is Waiting as well.
std::array<AwardDailyStatus, 5> DailyRewardsManager::ButtonStates() {
    std::array<AwardDailyStatus, 5> states{};
    const int d = ClaimedDay();
    const bool ready = elapsedSeconds() >= DailyRewardsTimerSeconds || (d == 0 && ClaimedCars() == 0);
    for (int i = 0; i < 5; ++i)
        states[static_cast<std::size_t>(i)] =
            i < d    ? AwardDailyStatus::Claimed
            : i == d ? (ready ? AwardDailyStatus::Ready : AwardDailyStatus::Waiting)
                     : AwardDailyStatus::Waiting;
    return states;
}

void DailyRewardsManager::ShowDailyRewards() {
    IDailyRewardsPopup* popup = popupTemplate ? popupTemplate() : nullptr;
    if (!popup) {
        td::Log::Warning("DailyRewardsManager: no popup template; the daily reward waits for the next start");
        return;
    }
    popup->Initialize(ClaimedDay());
    // Kept after the popup opens: DailyRewardButtonPressed looks up the pressed step's button here
    // to find where the coins start. A button's index is its step.
    buttons = popup->GetButtons();
    const auto states = ButtonStates();
    for (std::size_t i = 0; i < buttons.size() && i < 5; ++i) {
        IDailyRewardButton* b = buttons[i];
        if (!b) continue;
        // The first four buttons are given 4, the count from which the last step pays coins
        // instead of a car; the last button gets the real count.
        if (i < 4) {
            b->Initialize(DailyRewards[i], states[i], 4);
            b->ChangeRewardedStateIcon(states[i]);
            b->ChangeButtonBcakground(states[i]);
        } else {
            b->Initialize(DailyRewards[i], states[i], ClaimedCars());
            b->ChangeRewardedStateIcon(states[i]);
        }
    }
}

bool DailyRewardsManager::DailyRewardButtonPressed() {
    // Read before the transaction, which moves the stored step on; the payment, the button and the
    // report below all need the step being claimed.
    const int d = ClaimedDay();
    td::SceneObject* from =
        d >= 0 && static_cast<std::size_t>(d) < buttons.size() && buttons[static_cast<std::size_t>(d)]
            ? buttons[static_cast<std::size_t>(d)]->RubyPos()
            : nullptr;
    int amount = 0;
    // The step, the claim instant and the coins are stored together: a kill pays once or not at all.
    const bool saved = CorvidGames::SaveAction([&] {
        switch (d) {
        case 0:
        case 1:
        case 2:
        case 3:
            // At step 1 this takes the second amount and stores 2 as the next step.
            amount = DailyRewards[static_cast<std::size_t>(d)];
            SetClaimedDay(d + 1);
            break;
        case 4:
            // The last step gives a car in the first four cycles and coins from the fifth on, when
            // the count stays at 4. Either way the cycle returns to step 0.
            if (ClaimedCars() < 4) {
                SetClaimedCars(ClaimedCars() + 1);
                amount = 0;
            } else {
                amount = DailyRewards[4];
            }
            SetClaimedDay(0);
            break;
        default:
            amount = 0;
            break;
        }
        SetTimestamp();
        // A configured 50 pays 100. A car step has amount 0, so it skips the coin payment.
        amount *= 2;
        if (amount > 0) {
            if (coinCounter) {
                coinCounter->AddValueWithAnimation(from, amount, false);
            } else if (VexUserDataManager* store = VexUserDataManager::Instance()) {
                // A scene without a counter still keeps the coins.
                store->SetCurrency(VexUserDataManager::BalanceAfterAdding(store->Currency(), amount));
            }
        }
    });
    // Not saved: today's reward is still to be claimed.
    if (!saved) return false;
    // A stored step outside 0 to 4 paid nothing, so it is not reported as a claim.
    if (d >= 0 && d <= 4) td::RunReport::Shared().AddInt(kReportField, 1);
    return true;
}
