#pragma once
// Speed lines while the car is carried through a road-level transition: the
// emitter turns to the run's direction and its rate eases up to full, then
// dies away after the middle of the run.
#include "framework/VexBehaviour.h"
#include "track/RoadRider.h"

class RoadObject;

class SpeedParticle : public CorvidGames::VexBehaviour, public TransitionEffect {
public:
    static constexpr float kFullRate = 30; // lines per second
    static constexpr float kRiseTime = 0.5f;
    static constexpr float kFallTime = 1.5f;
    // The emitter sits this far ahead of its parent's centre along the run, so the lines
    // enter the view in front of the car and stream past it.
    float leadDistance = 0;

    void StartEmitting(RoadObject* road);
    void StopEmitting();
    void OnTransitionStart(RoadObject* road) override { StartEmitting(road); }
    void OnTransitionMid() override { StopEmitting(); }
    void OnEmittionUpdate(float rate);

private:
    void TweenRate(float to, float time);
};
