#pragma once
// Plays the game through the player's own input path: it reads the run's state
// and injects touches. It holds while a pin is active and lets go when the car
// is about to pass the curve's perfect point, so a perfect drift is the rule.
// A reaction noise (milliseconds) delays every press and release by a random
// amount, the way a person would.
//
// On the end screen it takes the continue when one is offered (or, declining,
// waits for "No thanks" and presses it) and then presses retry; it keeps its
// hands off the 3-2-1 of a resumed run.
//
// In level mode it plays the level it finds, and when the level ends (won or
// crashed) it watches the finish for a moment, collects a reward the level-end
// screen offers, and plays the same level again.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class GameManager;

class Autopilot : public td::Component {
public:
    static constexpr int kFingerId = 50;
    // The side stream of its reaction noise (engine/core/Random.h).
    static constexpr unsigned kHandStream = 0x48414E44u;
    int noiseMs = 0;
    // Say no to every offer (continues) instead of taking it.
    bool decline = false;
    // Ends a run once that completes the active mission (and crashes for crash missions): a
    // flawless driver would otherwise never finish a run, and missions are judged at its end.
    // Like a player who banks a mission after a long run, it only does so once the run has
    // lasted kChaseAfterSeconds of game time; shorter runs are driven as well as it can.
    bool chaseMissions = true;
    static constexpr double kChaseAfterSeconds = 120;
    // The daily reward's claim button, tapped when its popup shows.
    static constexpr const char* kDailyClaim = "DailyClaimButton";
    // The level-end reward's collect button, tapped when it shows.
    static constexpr const char* kCollect = "CollectButton";
    static constexpr double kLevelEndWait = 2.0;
    static constexpr double kRewardWait = 4.0;

    // Counters for the run summary.
    int holds = 0;
    int releases = 0;
    int taps = 0;

    bool IsHolding() const { return holding_; }

    void Update() override;

private:
    void Press() { Press(Centre()); }
    void Press(td::Vec2 at);
    // Taps the named button when it is on screen, usable and fully popped in.
    bool TapButton(const char* name);
    static td::Vec2 Centre();
    void Release();
    // Seconds until the car passes the active curve's perfect point; negative once it has.
    float TimeToPerfectPoint() const;
    float Jitter() const;
    bool WantsRunEnd() const;
    void LevelEnded(GameManager& gm, double now);

    bool holding_ = false;
    bool running_ = false;
    double runStartedAt_ = 0; // game time at which the run in progress started (or resumed)
    int heldFrames_ = 0;
    double pendingAt_ = -1; // real time at which the pending press or release happens
    bool pendingPress_ = false;
    double nextTapAt_ = 0;
    bool tapping_ = false;
    td::Vec2 touchAt_{};
    // The curve just let go of: its pin stays active until the car enters the next piece.
    const void* releasedRoad_ = nullptr;
    int playedLevel_ = -1;
    double levelEndedAt_ = -1;
};
