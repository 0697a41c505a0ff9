#include "game/Autopilot.h"
#include "car/Car.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody2D.h"
#include "game/GameManager.h"
#include "track/Pin.h"
#include "track/RoadObject.h"
#include <cmath>

namespace {
td::InputSystem* Input() {
    return td::Engine::Current().GetSystem<td::InputSystem>();
}
td::Vec2 Centre() {
    td::InputSystem* in = Input();
    return in ? in->ScreenSize() * 0.5f : td::Vec2{360, 640};
}
} // namespace

float Autopilot::Jitter() const {
    return noiseMs > 0 ? td::Random::Range(0.0f, static_cast<float>(noiseMs)) / 1000.0f : 0.0f;
}

void Autopilot::Press() {
    if (holding_) return;
    if (td::InputSystem* in = Input()) in->InjectTouchBegin(kFingerId, Centre());
    holding_ = true;
    heldFrames_ = 0;
}

void Autopilot::Release() {
    if (!holding_) return;
    if (td::InputSystem* in = Input()) in->InjectTouchEnd(kFingerId, Centre());
    holding_ = false;
}

float Autopilot::TimeToPerfectPoint() const {
    GameManager* gm = GameManager::Instance();
    Car* car = gm ? gm->car : nullptr;
    RoadObject* road = car ? car->GetActiveRoad() : nullptr;
    if (!road || !road->GetPivotPoint() || !road->GetPerfectPoint()) return 1e9f;
    const td::Vec2 pivot = road->GetPivotPoint()->Position().xy();
    const td::Vec2 a = car->Object().Position().xy() - pivot;
    const td::Vec2 b = road->GetPerfectPoint()->Position().xy() - pivot;
    auto* body = car->Object().GetComponent<td::RigidBody2D>();
    const td::Vec2 v = body ? body->Velocity() : car->Object().Up();
    const float speed = v.Length();
    const float radius = a.Length();
    if (speed < 1e-3f || radius < 1e-3f) return 1e9f;
    // Angle still to go round the pivot, in the car's own sense of rotation.
    const float sense = td::Vec2::Cross(a, v) >= 0 ? 1.0f : -1.0f;
    float remaining = td::Vec2::SignedAngle(a, b) * sense;
    if (remaining < 0) remaining += 360;
    if (remaining > 330) return -1; // just went past it
    const float omega = speed / radius * td::kRad2Deg;
    return remaining / omega;
}

void Autopilot::Update() {
    GameManager* gm = GameManager::Instance();
    const double now = td::Time::unscaledTime();
    if (holding_) ++heldFrames_;

    // A tap is a press held for a couple of frames.
    if (tapping_) {
        if (heldFrames_ >= 2) {
            Release();
            tapping_ = false;
        }
        return;
    }
    if (pendingAt_ >= 0 && now >= pendingAt_) {
        pendingAt_ = -1;
        if (pendingPress_) {
            Press();
            ++holds;
        } else {
            Release();
            ++releases;
        }
    }
    if (!gm || !gm->IsStarted() || gm->IsFinished()) {
        // Start screens and end screens wait for a tap.
        if (holding_ && !tapping_) Release();
        pendingAt_ = -1;
        if (now >= nextTapAt_) {
            Press();
            tapping_ = true;
            ++taps;
            nextTapAt_ = now + 0.8;
        }
        return;
    }
    Car* car = gm->car;
    if (!car || pendingAt_ >= 0) return;
    if (releasedRoad_ && car->GetActiveRoad() && car->GetActiveRoad() != releasedRoad_)
        releasedRoad_ = nullptr;
    if (!holding_) {
        // The car hooks at whatever distance it has when it grabs the pin inside the curve. It
        // grabs once it has driven far enough into the curve to be on the ideal circle, so a car
        // that came in off the centre line is put back on it.
        Pin* pin = car->GetActivePin();
        RoadObject* road = car->GetActiveRoad();
        if (pin && road && road != releasedRoad_ && car->IsInRotationWindow(*road, *pin)) {
            const float d = td::Vec2::Distance(car->Object().Position().xy(), pin->Object().Position().xy());
            if (d >= road->GetBaseScope() - 0.05f) {
                pendingPress_ = true;
                pendingAt_ = now + Jitter();
            }
        }
        return;
    }
    if (!car->IsRotationStarted) return;
    // Let go so that, after the expected reaction time, the car is at the perfect point.
    const float expected = noiseMs * 0.0005f;
    const float dt = td::Time::unscaledDeltaTime() > 0 ? td::Time::unscaledDeltaTime() : 1.0f / 60;
    const float t = TimeToPerfectPoint();
    if (t <= expected + dt * 0.5f) {
        releasedRoad_ = car->GetActiveRoad();
        pendingPress_ = false;
        pendingAt_ = now + Jitter();
    }
}
