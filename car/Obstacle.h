#pragma once
// Rides on a car and knocks the obstacles it touches loose: each one is set
// falling (gravity scale 2) and sent tumbling off along the car's way, fading out,
// and the car loses some speed in the knock.
#include "framework/VexBehaviour.h"

class Obstacle : public CorvidGames::VexBehaviour {
public:
    static constexpr const char* kTag = "Obstacle";
    // Share of its speed a car keeps when it hits an obstacle.
    static constexpr float kKnockSpeedKept = 0.55f;

    void OnTriggerEnter2D(td::Collider2D& other) override;
    void Explode(td::SceneObject* object) { (void)object; }
};
