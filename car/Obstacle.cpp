#include "car/Obstacle.h"
#include "engine/core/Random.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"

void Obstacle::OnTriggerEnter2D(td::Collider2D& other) {
    td::SceneObject& o = other.Object();
    if (!o.CompareTag(kTag)) return;
    td::RigidBody2D* body = other.AttachedRigidbody();
    if (!body) body = o.GetComponent<td::RigidBody2D>();
    if (!body || body->GravityScale() != 0) return; // already knocked
    body->SetGravityScale(2);
    // The track lies flat, so there is no fall to see: the hit sends it skidding off, spinning.
    td::RigidBody2D* self = Object().GetComponent<td::RigidBody2D>();
    const td::Vec2 carVelocity = self ? self->Velocity() : td::Vec2{};
    // The knock costs the car some speed, which its drive wins back over the next moments.
    if (self) self->SetVelocity(carVelocity * kKnockSpeedKept);
    td::Vec2 away = (o.Position().xy() - Object().Position().xy()).Normalized();
    if (away.Length() < 0.5f) away = Object().Up();
    body->SetVelocity(carVelocity * 1.15f + away * 2.5f);
    body->SetAngularVelocity(td::Random::Range(-1.0f, 1.0f) >= 0 ? 540.0f : -540.0f);
    td::Tween::Alpha(&o, 0.0f, 0.5f).SetDelay(0.5f);
}
