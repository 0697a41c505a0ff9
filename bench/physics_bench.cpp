// One physics step of a track-like world: a ring of 40 static road pieces, each
// with an entry trigger and two wall triggers (single boxes on even pieces,
// chains of boxes along the arc on odd ones), and 5 dynamic capsule cars driving
// round it, two of them weaving into the walls. Reports ns per step and the heap
// allocations per step in steady state (operator new and malloc together, which
// also sees Box2D's own allocator).
#include "common/GameLayers.h"
#include "engine/core/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody2D.h"
#include "scenes/GameTables.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

using td::Vec2;
using td::Vec3;

struct Counter : td::Component {
    long long hits = 0;
    void OnTriggerEnter2D(td::Collider2D&) override { ++hits; }
};

constexpr int kPieces = 40;
constexpr float kRadius = 30.0f;   // of the road's centre line
constexpr float kHalfWidth = 1.6f; // centre line to wall
constexpr float kStep = 0.02f;
constexpr int kCars = 5;
constexpr float kSpeed = 8.0f;

struct Track {
    td::Engine engine;
    td::PhysicsWorld world{&engine};
    std::vector<td::RigidBody2D*> cars;
    std::vector<Counter*> counters;
    int colliders = 0;
    double time = 0;

    void AddBox(td::SceneObject* piece, const char* name, Vec2 local, float deg, Vec2 size, const char* tag) {
        td::SceneObject* o = engine.CreateObject(name, piece);
        o->SetLocalPosition(Vec3{local, 0});
        o->SetLocalRotation(deg);
        o->SetTag(tag);
        o->SetLayer(GameLayers::kRoad);
        o->AddComponent<td::BoxCollider2D>(size, true);
        ++colliders;
    }

    // A piece is placed at its start angle; its walls follow the arc in its local frame.
    void AddWall(td::SceneObject* piece, float radius, float span, int segments) {
        for (int s = 0; s < segments; ++s) {
            float a0 = span * s / segments, a1 = span * (s + 1) / segments;
            float mid = (a0 + a1) * 0.5f;
            Vec2 p{radius * std::cos(mid) - kRadius, radius * std::sin(mid)};
            float chord = 2 * radius * std::sin((a1 - a0) * 0.5f) + 0.05f;
            AddBox(piece, "Wall", p, mid * td::kRad2Deg, {0.15f, chord}, "RoadWall");
        }
    }

    Track() {
        float span = 2 * td::kPi / kPieces;
        for (int i = 0; i < kPieces; ++i) {
            td::SceneObject* piece = engine.CreateObject("Piece");
            float a = span * i;
            piece->SetPosition(Vec2{kRadius * std::cos(a), kRadius * std::sin(a)});
            piece->SetRotation(a * td::kRad2Deg);
            piece->SetTag("Road");
            int segments = i % 2 == 0 ? 1 : 4;
            AddWall(piece, kRadius - kHalfWidth, span, segments);
            AddWall(piece, kRadius + kHalfWidth, span, segments);
            AddBox(piece, "Entry", {0, 0}, 0, {2 * kHalfWidth, 0.3f}, "Road");
            counters.push_back(piece->Child(piece->ChildCount() - 1)->AddComponent<Counter>());
        }
        for (int c = 0; c < kCars; ++c) {
            td::SceneObject* car = engine.CreateObject("Car");
            float a = 0.3f + 0.9f * c;
            car->SetPosition(Vec2{kRadius * std::cos(a), kRadius * std::sin(a)});
            car->SetLayer(GameLayers::kCar);
            car->SetTag("Car");
            auto* rb = car->AddComponent<td::RigidBody2D>();
            rb->SetGravityScale(0);
            rb->SetSleepingAllowed(false);
            car->AddComponent<td::CapsuleCollider2D>(Vec2{0.5f, 1.0f},
                                                     td::CapsuleCollider2D::Direction::Vertical, true);
            counters.push_back(car->AddComponent<Counter>());
            cars.push_back(rb);
        }
        for (int i = 0; i < 10; ++i)
            engine.Tick(kStep); // awake, build and settle
    }

    // What the cars' control law would do: follow the ring, two of them weaving across the road.
    void Drive(bool steerByCode) {
        time += kStep;
        for (int c = 0; c < kCars; ++c) {
            td::RigidBody2D* rb = cars[c];
            Vec2 p = rb->Position();
            float r = p.Length();
            Vec2 radial = p / r, tangent{-radial.y, radial.x};
            float lane = c < 2 ? 1.5f * static_cast<float>(std::sin(time * 1.3 + c)) : 0.5f * (c - 3);
            rb->SetVelocity(tangent * kSpeed + radial * ((kRadius + lane - r) * 4.0f));
            if (steerByCode) rb->SetRotation(std::atan2(tangent.y, tangent.x) * td::kRad2Deg - 90.0f);
        }
    }

    long long Hits() const {
        long long n = 0;
        for (auto* c : counters)
            n += c->hits;
        return n;
    }
};

// Argument 1: the cars' heading is also set by code every step (as the car's frame step turns it),
// so each car is re-placed in Box2D before the step.
void BM_TrackPhysicsStep(benchmark::State& state) {
    bool steer = state.range(0) != 0;
    Track track;
    // A lap and a bit, so every piece has been met and every pool has grown to size.
    for (int i = 0; i < 1500; ++i) {
        track.Drive(steer);
        track.world.FixedStep(kStep);
    }
    long long allocs0 = td::AllocationCount(), hits0 = track.Hits();
    for (auto _ : state) {
        track.Drive(steer);
        track.world.FixedStep(kStep);
    }
    double steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(td::AllocationCount() - allocs0) / steps;
    state.counters["reports_per_step"] = static_cast<double>(track.Hits() - hits0) / steps;
    state.counters["colliders"] = track.colliders + kCars;
    state.counters["bodies"] = track.world.BodyCount();
}
BENCHMARK(BM_TrackPhysicsStep)->Arg(0)->Arg(1);

} // namespace

// The game's layers and sprites are registered before any benchmark builds a scene.
int main(int argc, char** argv) {
    RegisterGameTables();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
