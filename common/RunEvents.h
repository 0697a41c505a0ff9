#pragma once
// The signals of a run that lower folders raise and the game answers. Each
// carries its value; the listeners are added once for the life of the process.
#include "common/SharedTypes.h"
#include "engine/core/Event.h"

namespace td {
class SceneObject;
}

struct RunEvents {
    // A released drift was judged: true when it was perfect.
    static td::Event<bool>& DriftJudged();
    // The player's car passed a numbered index point.
    static td::Event<int>& IndexPointPassed();
    // The player's car crashed in endless mode; true when its score is a new best.
    static td::Event<bool>& RunCrashed();
    // The player's car speed of this physics step.
    static td::Event<float>& CarSpeed();
    // The player's car crashed in level mode, on the piece of this index in the road factory's list.
    static td::Event<int>& LevelCrashed();
    // The player's car crossed the level's finish line in this place (1 = first).
    static td::Event<int>& LevelFinishCrossed();
    // A coin on the track was picked up: where, how many coins, and the run's pickups so far.
    static td::Event<td::SceneObject*, int, int>& CoinsPicked();
};

// Mission events of a run; the missions manager listens.
struct MissionEvents {
    static td::Event<MissionsType, int>& Reported();
    static void Report(MissionsType type, int amount) { Reported().Invoke(type, amount); }
};
