/*
 * Throws a pooled piece from a random place with a random size, tilt and spin, then moves it by
 * its own gravity in fixed steps until it drops below kBottom and is deactivated.
 */
#include "feedback/UIRubyPiece.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "feedback/CoinFlightRandom.h"

void UIRubyPiece::StartAnimation() {
    td::SceneObject& o = Object();
    o.SetLocalPosition(td::Vec3{static_cast<float>(CoinFlightRandom().Range(-300, 300)),
                                static_cast<float>(CoinFlightRandom().Range(-300, 200)), 0});
    const float r = CoinFlightRandom().Range(0.5f, 1.0f);
    o.SetLocalScale(td::Vec3{r, r, 0});
    o.SetLocalRotation(CoinFlightRandom().Range(-45.0f, 45.0f));
    const float g = static_cast<float>(CoinFlightRandom().Range(0, 200));
    const float side = CoinFlightRandom().Range(0, 2) == 0 ? 1.0f : -1.0f;
    const float lift = static_cast<float>(CoinFlightRandom().Range(50, 600));
    // AddForce adds to the velocity, so the last throw's speed must be cleared first. A lift of
    // 100 gives 100 * 2.2 = 220 units per second upwards.
    velocity = {};
    AddForce(td::Vec2{side * g, lift});
    angularVelocity = static_cast<float>(CoinFlightRandom().Range(-100, 100));
}

void UIRubyPiece::FixedUpdate() {
    const float dt = td::Time::fixedDeltaTime();
    td::SceneObject& o = Object();
    velocity.y -= gravity * dt;
    o.SetLocalPosition(o.LocalPosition() + td::Vec3{velocity * dt, 0});
    o.SetLocalRotation(o.LocalRotation() + angularVelocity * dt);
    if (o.LocalPosition().y < kBottom) Deactivate();
}
