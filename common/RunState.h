#pragma once
// What the game's lower folders may read of the run: flags, score, streak,
// fever dial and difficulty, the tuning record and the run's colours. The game
// manager answers; with no game manager loaded the run reads as idle (nothing
// started, every figure zero, the tuning record's defaults).
#include "common/GameSettings.h"
#include "engine/core/Math.h"
#include <vector>

class RunState {
public:
    virtual ~RunState() = default;

    // False when no game manager is loaded: the idle run.
    virtual bool IsPresent() const { return false; }
    virtual bool IsStarted() const { return false; }
    virtual bool IsFinished() const { return false; }
    virtual bool IsFeverMode() const { return false; }
    virtual bool IsLevelInterrupt() const { return false; }
    virtual int Score() const { return 0; }
    virtual int PerfectStreak() const { return 0; }
    virtual float FeverDial() const { return 0; }
    virtual float GlobalDifficulty() const { return 0; }
    // The tuning record, or a default record when the scene gave none.
    virtual const GameSettings& Tuning() const;
    virtual td::Color RopeColor() const { return td::Color{1, 1, 1, 1}; }
    virtual const std::vector<td::Color>& PointerIndexColors() const;
    // In a race: the player's place now (1 = leading) and how many cars race; 0 outside a race.
    virtual int RacePlace() const { return 0; }
    virtual int RaceCars() const { return 0; }
    // Whether the run plays a level (not the endless road).
    virtual bool IsLevelMode() const { return false; }

    // The run of the loaded game scene, or the idle run.
    static const RunState& Current();
    // The run of the loaded game scene, or nullptr when no game manager is loaded.
    static const RunState* Loaded() { return Current().IsPresent() ? &Current() : nullptr; }
    // The game folder installs its reader once for the life of the process.
    static void Install(const RunState* reader);
};
