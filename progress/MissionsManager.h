#pragma once
// Feeds gameplay events to the one active mission (the first neither completed nor
// skipped), judges it at the end of an endless run, pays claimed rewards and sells
// skips at a price that rises with every skip. Lives in the game scene, so missions
// whose progress is kept in memory start again with every run.
#include "engine/core/Event.h"
#include "framework/MonoSingleton.h"
#include "progress/BaseChallengeGroup.h"
#include <functional>

namespace td {
class SceneObject;
}
namespace CorvidGames::Economy {
class Currency;
}

class MissionsManager : public CorvidGames::MonoSingleton<MissionsManager> {
public:
    int ActiveMission = -1;
    // One listener at a time: assigning replaces the previous one.
    std::function<void()> OnMissionsUpdate;
    BaseChallengeGroup Missions;

    // ---- scene settings ----
    int BaseSkipPrice = 0;
    int IncrementalSkipPrice = 0;
    // The scene's coin counter: rewards fly into it (without one they are stored plainly).
    CorvidGames::Economy::Currency* coinCounter = nullptr;
    // The game manager's spend; without one the stored balance is charged directly.
    std::function<bool(int)> spendCurrency;

    // Gameplay's door for mission events (MissionEvents of common/RunEvents.h, which lower folders
    // raise directly): the run recorder counts with it, and the manager of the loaded scene listens.
    static void Report(MissionsType type, int value);
    static td::Event<MissionsType, int>& Reported();

    void EventReport(MissionsType type, int value);
    void CheckMissionCompleted();
    void UpdateMissions();
    // `index` is the mission's 1-based number; the coins fly from `rubyIcon`.
    void MissionClaimed(int index, td::SceneObject* rubyIcon);
    void MissionSkipped(int index);
    int CurrentSkipPrice();
    int GetUnclaimedMissionCount();
    int GetClaimedMissionCount();
    int GetSkippedMissionCount();

    // Catalogue position of the car won by mission `number` (30, 40, 50 give 38, 39, 40); -1 for others.
    static int CarRewardFor(int number);
    // Charges a skip; false when the coins are not there.
    bool SpendForSkip(int price);
    // Completions in this process, for the run report.
    static void CountCompletion();

    void Init() override;

protected:
    // Declares its own creation handler: it starts again with every load of its scene.
    void Awake() override {}
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    BaseChallenge* at(int index);
    td::ListenerId listener_ = 0;
};
