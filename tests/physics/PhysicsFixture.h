/*
 * Gives each physics test a fresh engine with a physics world attached, plus helpers that build
 * cars and walls and advance time in steps of 0.02 seconds. Car and Wall put a TriggerLog on what
 * they create, so a test sets up a scene, calls Step and reads through Hits how many entries each
 * side was told about. The helpers return plain pointers, which must not be used once the engine
 * has destroyed the object.
 */
#pragma once
// A small world for the physics tests: cars are dynamic capsule triggers with no
// gravity, walls are static box triggers without a rigid body.
#include "common/GameLayers.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody2D.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace td::test {

// Remembers the names of the objects whose colliders it was told about.
struct TriggerLog : Component {
    std::vector<std::string> hits;
    void OnTriggerEnter2D(Collider2D& other) override { hits.push_back(other.Object().Name()); }
    int Count() const { return static_cast<int>(hits.size()); }
};

struct PhysicsFixture : ::testing::Test {
    Engine engine;
    // Declared after the engine it is given, so it is built second and torn down first.
    PhysicsWorld world{&engine};

    // Layer names and the collision matrix are static and outlive the fixture, so a change made by
    // one test would otherwise reach the next.
    void TearDown() override { PhysicsLayers::ResetToDefaults(); }

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.Tick(0.02f);
    }

    SceneObject* Car(const char* name, Vec2 pos, int layer = GameLayers::kCar,
                     CapsuleCollider2D::Direction dir = CapsuleCollider2D::Direction::Vertical) {
        SceneObject* o = engine.CreateObject(name);
        o->SetPosition(pos);
        o->SetLayer(layer);
        auto* rb = o->AddComponent<RigidBody2D>();
        rb->SetGravityScale(0);
        rb->SetSleepingAllowed(false);
        Vec2 size = dir == CapsuleCollider2D::Direction::Vertical ? Vec2{0.5f, 1.2f} : Vec2{1.2f, 0.5f};
        o->AddComponent<CapsuleCollider2D>(size, dir, true);
        o->AddComponent<TriggerLog>();
        return o;
    }

    SceneObject* Wall(const char* name, Vec2 pos, Vec2 size, int layer = GameLayers::kRoad,
                      SceneObject* parent = nullptr) {
        SceneObject* o = engine.CreateObject(name, parent);
        // Local, so under a parent pos is an offset from that parent and not a world position.
        o->SetLocalPosition(Vec3{pos, 0});
        o->SetLayer(layer);
        o->AddComponent<BoxCollider2D>(size, true);
        o->AddComponent<TriggerLog>();
        return o;
    }

    static int Hits(SceneObject* o) { return o->GetComponent<TriggerLog>()->Count(); }
    static RigidBody2D* Body(SceneObject* o) { return o->GetComponent<RigidBody2D>(); }
    static Collider2D* Col(SceneObject* o) { return o->GetComponent<Collider2D>(); }
};

} // namespace td::test
