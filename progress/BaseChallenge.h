#pragma once
// One mission of the ordered list: what feeds it, its goal and reward, and its
// stored progress and flags (lazy, write-through caches). The plain kind adds or
// replaces its progress and is done at or above the target; MaxValueMission and
// ExactValueMission change one of those two rules.
#include "common/SharedTypes.h"
#include <cstdint>
#include <string>

class BaseChallenge {
public:
    virtual ~BaseChallenge() = default;

    std::string Name;
    std::string Description;
    MissionsType Type = MissionsType::Score;
    bool IsPersistent = false;
    bool IsAdditive = true;
    int Target = 1;
    std::string SaveKey;
    int Reward = 0;

    int CurrentValue();
    void SetCurrentValue(int value);
    bool IsCompleted();
    void SetIsCompleted(bool value);
    bool IsSkipped();
    void SetIsSkipped(bool value);
    bool IsClaimed();
    void SetIsClaimed(bool value);
    // The manager's price of the next skip.
    int SkipPrice() const;

    // When the manager starts: a progress kept in memory starts again from 0; a completed
    // mission reads its progress as the target.
    void Initialize();
    virtual void EnterValue(int value);
    virtual bool CompletionCheck();
    void CompleteMission();
    // Pays the skip price through the manager; skipped only if the coins were there.
    void SkipMission();
    void ClaimReward();

    // Forgets the caches (the store changed under them, as after a relaunch in tests).
    void Reload();

private:
    bool readFlag(const char* suffix, bool& cache, bool& loaded);
    void writeFlag(const char* suffix, bool value, bool& cache, bool& loaded);

    int currentValue = 0;
    bool isCurrentValueLoaded = false;
    // The store's cache generation the flags above were read at.
    std::uint32_t loadedGeneration = 0;
    // Forgets what was read before the store rolled back a transaction.
    void followStore();
    bool isCompleted = false, isCompletedLoaded = false;
    bool isSkipped = false, isSkippedLoaded = false;
    bool isClaimed = false, isClaimedLoaded = false;
};
