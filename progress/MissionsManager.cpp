/*
 * Keeps one mission active at a time, the first in the list still open, and passes it the values
 * reported for its type. Reports arrive through a shared event that the manager listens to while
 * enabled. Completing, claiming and skipping all end in UpdateMissions, which picks the active
 * mission again and tells the listener, so the index and its listener stay in step with the
 * mission flags.
 */
#include "progress/MissionsManager.h"
#include "common/RunEvents.h"
#include "engine/core/RunReport.h"
#include "engine/prefs/PrefsStore.h"
#include "progress/ActionSave.h"
#include "progress/Currency.h"
#include "progress/VexUserDataManager.h"

namespace {
constexpr const char* kReportField = "missions_completed";
} // namespace

td::Event<MissionsType, int>& MissionsManager::Reported() {
    return MissionEvents::Reported();
}

void MissionsManager::Report(MissionsType type, int value) {
    MissionEvents::Report(type, value);
}

void MissionsManager::Init() {
    td::RunReport::Shared().AddInt(kReportField, 0);
}

void MissionsManager::CountCompletion() {
    td::RunReport::Shared().AddInt(kReportField, 1);
}

// The listener captures this object, so OnDisable must remove it before the object goes; a
// leftover entry would be called on a dead manager.
void MissionsManager::OnEnable() {
    listener_ =
        MissionEvents::Reported().Add([this](MissionsType type, int value) { EventReport(type, value); });
}

void MissionsManager::OnDisable() {
    MissionEvents::Reported().Remove(listener_);
    listener_ = 0;
}

// Missions are initialised before the choice, since UpdateMissions reads their skipped and
// completed flags.
void MissionsManager::Start() {
    for (auto& m : Missions)
        m->Initialize();
    UpdateMissions();
}

// Takes a zero-based index and gives null outside the list, which lets callers pass ActiveMission
// while it is -1.
BaseChallenge* MissionsManager::at(int index) {
    return index >= 0 && index < Missions.Count() ? Missions[index].get() : nullptr;
}

void MissionsManager::EventReport(MissionsType type, int value) {
    BaseChallenge* m = at(ActiveMission);
    if (m && m->Type == type) m->EnterValue(value);
}

void MissionsManager::CheckMissionCompleted() {
    BaseChallenge* m = at(ActiveMission);
    if (!m || !m->CompletionCheck()) return;
    m->CompleteMission();
    UpdateMissions();
}

void MissionsManager::UpdateMissions() {
    // The -1 stays when no mission is open, and at() then turns reports and completion checks into
    // no-ops.
    ActiveMission = -1;
    for (int i = 0; i < Missions.Count(); ++i) {
        if (!Missions[i]->IsSkipped() && !Missions[i]->IsCompleted()) {
            ActiveMission = i;
            break;
        }
    }
    if (OnMissionsUpdate) OnMissionsUpdate();
}

void MissionsManager::MissionClaimed(int index, td::SceneObject* rubyIcon) {
    // Numbers start at 1: mission 30 sits at index 29, and 0 becomes -1, which at() refuses.
    BaseChallenge* m = at(index - 1);
    if (!m) return;
    // The flag and the coins are stored together: a kill pays once or not at all.
    CorvidGames::SaveAction([&] {
        m->ClaimReward();
        if (coinCounter) {
            coinCounter->AddValueWithAnimation(rubyIcon, m->Reward, true);
        } else if (VexUserDataManager* store = VexUserDataManager::Instance()) {
            store->SetCurrency(VexUserDataManager::BalanceAfterAdding(store->Currency(), m->Reward));
        }
    });
    UpdateMissions();
}

void MissionsManager::MissionSkipped(int index) {
    if (BaseChallenge* m = at(index - 1)) m->SkipMission();
    UpdateMissions();
}

bool MissionsManager::SpendForSkip(int price) {
    if (spendCurrency) return spendCurrency(price);
    VexUserDataManager* store = VexUserDataManager::Instance();
    if (!store || store->Currency() < price) return false;
    const int balance = VexUserDataManager::BalanceAfterAdding(store->Currency(), -price);
    if (coinCounter)
        coinCounter->SetValuePermanent(balance);
    else
        store->SetCurrency(balance);
    return true;
}

// With a base of 100, a step of 50 and two skipped missions the next skip costs 100 + 2 x 50 =
// 200.
int MissionsManager::CurrentSkipPrice() {
    return BaseSkipPrice + GetSkippedMissionCount() * IncrementalSkipPrice;
}

int MissionsManager::GetUnclaimedMissionCount() {
    int n = 0;
    for (auto& m : Missions)
        n += m->IsCompleted() && !m->IsClaimed();
    return n;
}

int MissionsManager::GetClaimedMissionCount() {
    int n = 0;
    for (auto& m : Missions)
        n += m->IsCompleted() && m->IsClaimed();
    return n;
}

int MissionsManager::GetSkippedMissionCount() {
    int n = 0;
    for (auto& m : Missions)
        n += m->IsSkipped();
    return n;
}

int MissionsManager::CarRewardFor(int number) {
    switch (number) {
    case 30:
        return 38;
    case 40:
        return 39;
    case 50:
        return 40;
    default:
        return -1;
    }
}
