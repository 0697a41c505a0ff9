#pragma once
// Plays the game through the player's own input path: it reads the run's state
// and injects touches. It holds while a pin is active and lets go when the car
// is about to pass the curve's perfect point, so a perfect drift is the rule.
// A reaction noise (milliseconds) delays every press and release by a random
// amount, the way a person would.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Autopilot : public td::Component {
public:
    static constexpr int kFingerId = 50;
    int noiseMs = 0;
    // Ends a run once that completes the active mission (and crashes for crash missions): a
    // flawless driver would otherwise never finish a run, and missions are judged at its end.
    bool chaseMissions = true;

    // Counters for the run summary.
    int holds = 0;
    int releases = 0;
    int taps = 0;
    int offersTaken = 0;

    bool IsHolding() const { return holding_; }

    void Update() override;

private:
    void Press();
    void Press(td::Vec2 at);
    void Release();
    // Seconds until the car passes the active curve's perfect point; negative once it has.
    float TimeToPerfectPoint() const;
    float Jitter() const;
    bool WantsRunEnd() const;

    bool holding_ = false;
    td::Vec2 touchAt_{};
    int heldFrames_ = 0;
    double pendingAt_ = -1; // real time at which the pending press or release happens
    bool pendingPress_ = false;
    double nextTapAt_ = 0;
    bool tapping_ = false;
    // The curve just let go of: its pin stays active until the car enters the next piece.
    const void* releasedRoad_ = nullptr;
};
