/*
 * Keeps a mission's progress and three flags as lazy copies of store entries: getters read the
 * store on first use, setters change copy and store together. The accessors call followStore
 * first, so values cached before a rollback are read again. Progress lives under SaveKey itself,
 * each flag under SaveKey plus a suffix.
 */
#include "progress/BaseChallenge.h"
#include "engine/prefs/PrefsStore.h"
#include "progress/ActionSave.h"
#include "progress/MissionsManager.h"

namespace {
td::Prefs& Store() {
    return td::Prefs::Current();
}
} // namespace

void BaseChallenge::followStore() {
    const std::uint32_t now = td::Prefs::CacheGeneration();
    if (loadedGeneration == now) return;
    loadedGeneration = now;
    isCurrentValueLoaded = isCompletedLoaded = isSkippedLoaded = isClaimedLoaded = false;
}

int BaseChallenge::CurrentValue() {
    followStore();
    // Progress that is not persistent never touches the store; the member is its only copy.
    if (IsPersistent && !isCurrentValueLoaded) {
        currentValue = Store().GetInt(SaveKey, 0);
        isCurrentValueLoaded = true;
    }
    return currentValue;
}

void BaseChallenge::SetCurrentValue(int value) {
    followStore();
    currentValue = value;
    if (!IsPersistent) return;
    isCurrentValueLoaded = true;
    Store().SetInt(SaveKey, value);
}

bool BaseChallenge::readFlag(const char* suffix, bool& cache, bool& loaded) {
    followStore();
    if (!loaded) {
        cache = Store().GetInt(SaveKey + suffix, 0) == 1;
        loaded = true;
    }
    return cache;
}

void BaseChallenge::writeFlag(const char* suffix, bool value, bool& cache, bool& loaded) {
    followStore();
    cache = value;
    loaded = true;
    Store().SetInt(SaveKey + suffix, value ? 1 : 0);
}

bool BaseChallenge::IsCompleted() {
    return readFlag("Completed", isCompleted, isCompletedLoaded);
}
void BaseChallenge::SetIsCompleted(bool value) {
    writeFlag("Completed", value, isCompleted, isCompletedLoaded);
}
bool BaseChallenge::IsSkipped() {
    return readFlag("Skipped", isSkipped, isSkippedLoaded);
}
void BaseChallenge::SetIsSkipped(bool value) {
    writeFlag("Skipped", value, isSkipped, isSkippedLoaded);
}
bool BaseChallenge::IsClaimed() {
    return readFlag("Claimed", isClaimed, isClaimedLoaded);
}
void BaseChallenge::SetIsClaimed(bool value) {
    writeFlag("Claimed", value, isClaimed, isClaimedLoaded);
}

int BaseChallenge::SkipPrice() const {
    MissionsManager* m = MissionsManager::Instance();
    return m ? m->CurrentSkipPrice() : 0;
}

void BaseChallenge::Initialize() {
    // Flags are stored even when progress is not, so a completed in-memory mission with Target 20
    // goes to 0 here and then to 20 below.
    if (!IsPersistent) SetCurrentValue(0);
    if (IsCompleted()) SetCurrentValue(Target);
}

void BaseChallenge::EnterValue(int value) {
    // With progress 7, entering 5 gives 12 when additive and 5 when not.
    SetCurrentValue(IsAdditive ? CurrentValue() + value : value);
}

bool BaseChallenge::CompletionCheck() {
    return CurrentValue() >= Target;
}

void BaseChallenge::CompleteMission() {
    // Keeps a repeated call from counting the same completion twice.
    if (IsCompleted()) return;
    SetIsCompleted(true);
    MissionsManager::CountCompletion();
}

void BaseChallenge::SkipMission() {
    MissionsManager* m = MissionsManager::Instance();
    if (!m) return;
    // The coins and the flag are stored together: a kill in between keeps both or neither.
    CorvidGames::SaveAction([&] {
        if (m->SpendForSkip(m->CurrentSkipPrice())) SetIsSkipped(true);
    });
}

void BaseChallenge::ClaimReward() {
    SetIsClaimed(true);
}

void BaseChallenge::Reload() {
    // Clearing the loaded marks is enough for stored values. In-memory progress has nothing to be
    // read from again, so it is reset by hand.
    isCurrentValueLoaded = isCompletedLoaded = isSkippedLoaded = isClaimedLoaded = false;
    if (!IsPersistent) currentValue = 0;
}
