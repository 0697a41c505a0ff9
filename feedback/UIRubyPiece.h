#pragma once
// A coin piece thrown up on a screen and falling under gravity (the offline
// earnings reward rains them). It goes back to the pool once it has fallen
// below the screen.
//
// The pieces live in canvas units, far from the physics world's scale, so the
// piece carries its own small ballistic body, stepped with the physics steps.
#include "engine/core/Math.h"
#include "framework/PoolableObject.h"

class UIRubyPiece : public CorvidGames::PoolableObject {
public:
    static constexpr float kBottom = -640;

    // Canvas units per second squared, and how a thrown force becomes a launch speed.
    float gravity = 2400;
    float forceToVelocity = 2.2f;

    td::Vec2 velocity{};
    float angularVelocity = 0; // degrees per second

    // Places, sizes and turns the piece at random and throws it.
    void StartAnimation();
    void AddForce(td::Vec2 force) { velocity = velocity + force * forceToVelocity; }

    void Init() override {}
    void WashOut() override {}
    void FixedUpdate() override;
};
