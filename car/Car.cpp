/*
 * Swings a car round the active pin while a hold lasts and lets it run along its nose otherwise.
 * Update picks hold or release each frame and sets heading, rope, smoke and trails; FixedUpdate
 * turns the resulting flags, chiefly IsRotationStarted and isInTransition, into body velocity.
 * Trigger contacts record the current road, start the lesson and lead to scoring or a crash.
 * Opponent cars run the same code, but find their pin and road by carId, hold without touch and
 * skip the drift judgement and the lesson.
 */
#include "car/Car.h"
#include "car/CarArt.h"
#include "car/Rope.h"
#include "car/TutorialHints.h"
#include "car/WheelTrail.h"
#include "common/RunEvents.h"
#include "common/RunState.h"
#include "common/SoundService.h"
#include "common/TouchInput.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/RunReport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/CapsuleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "feedback/PointCollider.h"
#include "market/CarSetup.h"
#include "progress/CarUserDataManager.h"
#include "track/DirectRoad.h"
#include "track/Pin.h"
#include "track/RoadFactory.h"
#include "track/RoadObject.h"
#include <cmath>

using CorvidGames::Helper;
using CorvidGames::TimeManager;

namespace {

const RunState& Run() {
    return RunState::Current();
}

const GameSettings& Settings() {
    return Run().Tuning();
}

td::Vec2 Lerp(td::Vec2 a, td::Vec2 b, float t) {
    // The clamp keeps a long step from overshooting: a factor of 1.3 lands on b, not beyond it.
    return td::Vec2::Lerp(a, b, td::math::Clamp01(t));
}

// An angle brought into 0..360.
float Normalized360(float deg) {
    // fmod keeps the sign of its input, so -30 stays -30 here and the next line makes it 330.
    float r = std::fmod(deg, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

} // namespace

td::RigidBody2D* Car::Body() const {
    return Sibling(body_);
}

td::SpriteRenderer* Car::CarRenderer() const {
    return Sibling(renderer_);
}

// ---------------------------------------------------------------- queries

Pin* Car::GetActivePin() const {
    RoadFactory* f = RoadFactory::Instance();
    if (!f) return nullptr;
    // An opponent's progress is looked up by carId, so it can be at a different pin from the
    // player's. Callers must expect null, also when no factory exists.
    return isOtherPlayer ? f->GetActivePin(carId) : f->GetActivePin();
}

RoadObject* Car::GetActiveRoad() const {
    RoadFactory* f = RoadFactory::Instance();
    if (!f) return nullptr;
    return isOtherPlayer ? f->GetActiveRoad(carId) : f->GetActiveRoad();
}

void Car::UpdateFactoryPin() {
    RoadFactory* f = RoadFactory::Instance();
    if (!f) return;
    if (isOtherPlayer)
        f->UpdateActivePin(carId);
    else
        f->UpdateActivePin();
}

// Tells whether the angle from car to pin lies in the half turn that ends at the piece's rotation.
// For an unmirrored piece, rotation 90 accepts -90 to 90; rotation 270 is first brought to -90 and
// accepts -270 to -90.
bool Car::RotationWindowOpen(td::Vec2 carPos, td::Vec2 pinPos, float rotation, float scaleX) {
    float b = Helper::AngleBetweenVector2(carPos, pinPos);
    const float d = b + (scaleX < 0 ? 180.0f : 0.0f);
    float c = Normalized360(rotation);
    const float e = c;
    if (scaleX >= 0) {
        if (e > 180) c = e - 360;
        return c - 180 <= d && d <= c;
    }
    // Mirrored pieces compare the plain angle, and with the strict bounds.
    if (e > 180) b = std::fabs(b);
    return c - 180 < b && b < c;
}

bool Car::IsInRotationWindow(const RoadObject& road, const Pin& pin) const {
    return RotationWindowOpen(m_transform->Position().xy(), pin.Object().Position().xy(),
                              road.Object().LocalRotation(), road.Object().LocalScale().x);
}

float Car::RopeSpeedFactor(float ropeLength) {
    // A longer rope means a wider circle, so the car is sped up: length 1.5 gives 1.0, length 3
    // gives 1.25 and length 4.5 gives 1.5.
    return td::math::Lerp(1.0f, 1.5f, td::math::InverseLerp(1.5f, 4.5f, ropeLength));
}

// ---------------------------------------------------------------- start

void Car::Start() {
    m_transform = &Object();
    // Without this the first physics step would report the distance from lastPos's earlier value
    // as speed.
    lastPos = m_transform->Position();
    if (!isOtherPlayer)
        if (CarUserDataManager* user = CarUserDataManager::Instance())
            if (CarSetup* setup = user->GetCurrentCarSetup()) ChangeSelectedCar(*setup);
}

// ---------------------------------------------------------------- frame step

bool Car::HoldsThisFrame() const {
    // An opponent wants to hold on every frame, so isNeedPushBack alone makes it let go;
    // OnRoadEntered clears that flag at the next curve. During the lesson the player's car holds
    // even with no finger down, as time is frozen then.
    const bool wantsHold =
        (!isOtherPlayer && TouchInput::Current().ScreenTouching()) || isTutorialInProgress || isOtherPlayer;
    return wantsHold && !isNeedPushBack;
}

void Car::Update() {
    const RunState& run = Run();
    if (!run.IsPresent() || !run.IsStarted() || run.IsFinished()) return;
    if (!m_transform) m_transform = &Object();

    UpdateShadow();
    // TutorialSequence polls this flag to learn that the car is near enough to the curve's end to
    // teach the release.
    if (isTutorialInProgress && currentRoad && currentRoad->GetEndPoint()) {
        const td::Vec2 endPoint = currentRoad->GetEndPoint()->Position().xy();
        if (td::Vec2::Distance(m_transform->Position().xy(), endPoint) < 1.0f) isTutorialReleaseTime = true;
    }

    if (HoldsThisFrame()) {
        HoldStep();
        if (isNeedPushBack) return; // an opponent has just decided to let go
    } else {
        ReleaseStep();
    }
    // Runs after the hold or release step, so a push begun by HandlePushback already turns the
    // nose in the same frame.
    HeadingCorrection();
}

void Car::HoldStep() {
    Pin* pin = GetActivePin();
    if (!pin) return;

    if (isOtherPlayer && currentRoad && currentRoad->GetOutPoint()) {
        const float dist =
            td::Vec3::Distance(m_transform->Position(), currentRoad->GetOutPoint()->Position());
        // The threshold is drawn anew each frame, so opponents let go at varying distances from
        // the out point. The release itself happens on the next frame, when HoldsThisFrame turns
        // false.
        if (dist < td::Random::Range(start, end)) {
            isNeedPushBack = true;
            return;
        }
    }

    RoadObject* road = GetActiveRoad();
    // Until the window opens the rope is drawn but the joint is not attached, and the car keeps
    // running straight. Once IsRotationStarted is set it lasts until the hold ends, even if the
    // window closes again.
    if (road && IsInRotationWindow(*road, *pin)) {
        const float s = road->Object().LocalScale().x;
        const float b =
            Helper::AngleBetweenVector2(m_transform->Position().xy(), pin->Object().Position().xy());
        const float d = b + (s < 0 ? 180.0f : 0.0f);
        if (Run().IsFeverMode())
            SetSmokeRates(0, 2.5f);
        else
            SetSmokeRates(2.5f, 0);
        StartDriftTrails();
        IsRotationStarted = true;
        // The nose points 30 degrees into the curve.
        const float target = s >= 0 ? d - 30.0f : d + 30.0f;
        // With an angle of 10, an unmirrored piece aims the nose at -20. A mirrored one adds the
        // half turn first and aims at 10 + 180 + 30 = 220. LerpAngle copes with targets outside 0
        // to 360.
        const float current = m_transform->Rotation();
        m_transform->SetRotation(td::math::LerpAngle(current, target, TimeManager::DeltaTime() * 5.0f));
        // Reached on every held frame with the window open, so one hold calls this many times with
        // the same body.
        pin->AttachToJoint(Body());
        IsDrifting = false;
    }

    // HasActiveRopeConnection is still false on the first frame of a hold. The rope's second
    // argument and the fling sound depend on that, so the flag must be set after both.
    if (rope) rope->CalculateForPin(pin, !HasActiveRopeConnection);
    if (!HasActiveRopeConnection && !isOtherPlayer) Sound::Play(AudioTypes::RopeFling);
    HasActiveRopeConnection = true;
}

void Car::ReleaseStep() {
    if (Run().IsLevelInterrupt() && !Run().IsFinished()) KillCar();

    // The order matters: the judgement and the push read the active road, and the detach reads the
    // active pin, so UpdateFactoryPin must come last or they could look at the next piece.
    if (HasActiveRopeConnection) {
        if (!isOtherPlayer) CheckForPerfect();
        HandlePushback();
        if (Pin* pin = GetActivePin()) pin->DetachFromJoint();
        if (rope) rope->Hide();
        UpdateFactoryPin();
    }
    FinalizeDriftTrails();
    HasActiveRopeConnection = false;
    IsRotationStarted = false;
}

void Car::HeadingCorrection() {
    if (IsDrifting) {
        td::RigidBody2D* rb = Body();
        const td::Vec2 v = rb ? rb->Velocity().Normalized() : td::Vec2{};
        // The error between the wanted direction and the actual travel is added to the nose angle.
        // With the nose at 10, travel at 80 and a wanted 90, the target is 20; a frame of 0.02 s
        // covers 0.16 of that and gives 11.6. ControlWithRope then pulls the velocity after the
        // nose. This goes on until IsDrifting is cleared by a new swing, a transition or a revive.
        const float a = Helper::DirectionToDegree(driftCorrectionDirection) - Helper::DirectionToDegree(v);
        const float current = m_transform->Rotation();
        m_transform->SetRotation(td::math::LerpAngle(current, current + a, TimeManager::DeltaTime() * 8.0f));
    } else if (!HasActiveRopeConnection) {
        FinalizeDriftTrails();
    }
}

// ---------------------------------------------------------------- judgement and push

void Car::CheckForPerfect() {
    // A missing road, perfect point or pivot ends the check with no event at all, which listeners
    // don't see as a miss.
    RoadObject* road = GetActiveRoad();
    if (!road || !Run().IsPresent()) return;
    const td::Vec3 pos = m_transform ? m_transform->Position() : Object().Position();
    td::SceneObject* perfectPoint = road->GetPerfectPoint();
    td::SceneObject* pivot = road->GetPivotPoint();
    if (!perfectPoint || !pivot) return;
    const float dEnd = td::Vec3::Distance(pos, perfectPoint->Position());
    const float dPivot = td::Vec3::Distance(pos, pivot->Position());
    // Two tests must hold: close enough to the perfect point, and strictly inside the ring round
    // the pivot. With radii 2 and 3, a pivot distance of 2.5 passes and exactly 3 fails.
    const bool perfect = dEnd < Settings().PerfectEndPointDistance &&
                         road->GetInnerPerfectRadius() < dPivot && dPivot < road->GetOuterPerfectRadius();
    RunEvents::DriftJudged().Invoke(perfect);
}

void Car::HandlePushback() {
    RoadObject* road = GetActiveRoad();
    td::RigidBody2D* rb = Body();
    if (!road || !road->GetEndPoint() || !rb) return;
    const float difficulty = Run().GlobalDifficulty();

    const td::Vec2 up = road->GetEndPoint()->Up();
    const float a = Helper::DirectionToDegree(up);
    const float v = Helper::DirectionToDegree(rb->Velocity().Normalized());
    // The scale flips the sign for mirrored pieces, and the wrap finds the short way round: with
    // scale 1, a = -170 and v = 170 give -340, which becomes 20.
    float c = (a - v) * road->Object().LocalScale().x;
    if (c < -180)
        c += 360;
    else if (c > 180)
        c -= 360;
    // A car leaving more than 45 degrees off the road's direction (40 at full difficulty) gets no
    // help: neither the push nor the heading correction starts.
    if (std::fabs(c) > td::math::Lerp(45.0f, 40.0f, difficulty)) return;

    td::Vec2 side{};
    if (c < 0)
        side = td::Vec2{-1, 0} * 0.1f;
    else if (c > 0)
        side = td::Vec2{1, 0} * 0.1f;
    // The nudge is small, 0.015 at difficulty 0 and 0.025 at 1, and zero when c is exactly 0. It
    // is sideways in the car's own frame, so it must be turned into world space before it is
    // added.
    side = side * td::math::Lerp(0.15f, 0.25f, difficulty);

    IsDrifting = true;
    driftCorrectionDirection = up;
    const td::SceneObject& self = m_transform ? *m_transform : Object();
    rb->SetVelocity(rb->Velocity() + self.TransformDirection(side));
}

// ---------------------------------------------------------------- physics step

void Car::FixedUpdate() {
    const RunState& run = Run();
    if (!run.IsPresent() || !run.IsStarted() || run.IsFinished()) return;
    // A killed opponent is left alone while the player's run goes on; steering it would undo the
    // zero velocity set by KillOtherCar.
    if (isOtherPlayer && isOtherPlayerKilled) return;
    td::RigidBody2D* rb = Body();
    if (!rb) return;
    if (!m_transform) m_transform = &Object();

    // Only the pin's joint turns the body; otherwise the heading is the frame step's alone, so no
    // spin picked up while circling may outlast the hold.
    if (!IsRotationStarted && rb->AngularVelocity() != 0.0f) rb->SetAngularVelocity(0);
    if (!isInTransition) {
        ControlWithRope();
    } else if (currentRoad) {
        const td::Vec3 pos = m_transform->Position();
        // During a transition the car is drawn to the line stored by TransitionStart. The velocity
        // first eases toward the nose direction at the boosted speed, then the offset to the
        // nearest point on the line is blended in, which closes any sideways gap.
        const td::Vec3 nearest =
            CorvidGames::CorvidExtensionMethods::NearestPointOnLine(pos, transitionDirection);
        const td::Vec2 offset = (nearest - pos).xy();
        td::Vec2 vel = rb->Velocity();
        vel = Lerp(vel, m_transform->Up() * (defaultVelocity * additionalVelocity),
                   td::Time::fixedDeltaTime() * turnValue * additionalTurn);
        vel = Lerp(vel, vel + offset, TimeManager::DeltaTime() * Settings().LevelUpTransitionCorrectionSpeed);
        rb->SetVelocity(vel);
    }

    if (!isOtherPlayer) {
        const td::Vec3 pos = m_transform->Position();
        const float step = td::Time::fixedDeltaTime();
        // Speed is measured from the distance really covered, not from the body's velocity; a zero
        // step reports 0 instead of dividing by it.
        const float speed = step > 0 ? td::Vec3::Distance(pos, lastPos) / step : 0.0f;
        lastPos = pos;
        RunEvents::CarSpeed().Invoke(speed);
    }
}

void Car::ControlWithRope() {
    td::RigidBody2D* rb = Body();
    if (!rb) return;
    td::Vec2 target;
    if (IsRotationStarted) {
        Pin* pin = GetActivePin();
        RoadObject* road = GetActiveRoad();
        // With no pin or road the velocity is left as it was for this step.
        if (!pin || !road) return;
        const float s = road->Object().LocalScale().x;
        const td::Vec2 carPos = m_transform->Position().xy();
        const td::Vec2 pinPos = pin->Object().Position().xy();
        const float theta =
            (Helper::AngleBetweenVector2(carPos, pinPos) + (s < 0 ? 180.0f : 0.0f)) * td::kDeg2Rad;
        // The unit vector at right angles to theta: 0 gives (0, 1) and 180 gives (0, -1), so the
        // extra half turn makes mirrored pieces circle the other way.
        const td::Vec2 t{-std::sin(theta), std::cos(theta)};
        const float k = RopeSpeedFactor(td::Vec2::Distance(carPos, pinPos));
        target = t * (defaultVelocity * gameMultiplayer * k);
    } else {
        target = m_transform->Up() * (defaultVelocity * gameMultiplayer);
    }
    // Easing instead of setting the velocity keeps the change from straight running to circling
    // smooth; a larger turnValue follows the target faster.
    rb->SetVelocity(Lerp(rb->Velocity(), target, td::Time::fixedDeltaTime() * turnValue));
}

// ---------------------------------------------------------------- contacts

void Car::OnTriggerEnter2D(td::Collider2D& other) {
    td::SceneObject& o = other.Object();
    if (o.CompareTag("IndexPoint")) {
        if (!isOtherPlayer) OnIndexPoint(other);
    } else if (o.CompareTag(RoadObject::kRoadTag)) {
        OnRoadEntered(other);
    } else if (o.CompareTag(RoadObject::kWallTag)) {
        // Wall contacts after the run has finished are ignored, so they cause no further crash.
        if (Run().IsPresent() && !Run().IsFinished()) {
            if (isOtherPlayer)
                KillOtherCar();
            else
                KillCar();
        }
    } else if (o.CompareTag("jiasu")) {
        Sound::Play(AudioTypes::LevelUp);
        // The gain adds up: two of these contacts raise the base speed by 1.0, and nothing in the
        // car's code takes it back. Opponents gain it too. Destroying the object keeps it from
        // being used again.
        defaultVelocity += 0.5f;
        o.GetEngine().Destroy(&o);
    }
}

void Car::OnIndexPoint(td::Collider2D& other) {
    PointCollider* point = other.Object().GetComponent<PointCollider>();
    if (!point || !Run().IsPresent()) return;
    MissionEvents::Report(MissionsType::Score, 1);
    RunEvents::IndexPointPassed().Invoke(point->Index);
    // Difficulty is sampled only here, so the speed factor changes in steps at index points: 1.2
    // at difficulty 0.5, for example.
    gameMultiplayer = td::math::Lerp(1.0f, 1.4f, Run().GlobalDifficulty());
    if (point->IsSortChanger)
        ChangeSortingLayerOfCar(sortingLayer_ == kLowerLayer ? kUpperLayer : kLowerLayer);
}

void Car::OnRoadEntered(td::Collider2D& other) {
    // Null when the collider's object has no RoadObject. The cast below then yields null as well,
    // and the contact is handled like a curve.
    currentRoad = other.Object().GetComponent<RoadObject>();
    if (auto* straight = dynamic_cast<DirectRoad*>(currentRoad)) {
        td::RigidBody2D* rb = Body();
        if (straight->HasForce && rb) rb->AddForce(Object().Up() * straight->Force);
        return;
    }
    // Entering a curve lets an opponent hold again after its last release.
    isNeedPushBack = false;
    CarUserDataManager* user = CarUserDataManager::Instance();
    if (!user) return;
    // A lesson is due while the counter is 0 or 1, and each completed one adds 1. The sound muted
    // for a lesson comes back in the branch below, at a curve where no lesson is due.
    const bool tutorialDue = user->TutorialShowCounter() <= 1 && !user->IsTutorialShown();
    if (tutorialDue && !isOtherPlayer) {
        // One lesson at a time: a curve entered while the last one still eases time back waits its turn.
        if (tutorialRunning_) return;
        td::AudioListener::SetVolume(0.0f);
        StartRoutine(TutorialSequence());
    } else if (!user->IsSoundDisabled() && td::AudioListener::Volume() == 0.0f) {
        td::AudioListener::SetVolume(1.0f);
    }
}

// ---------------------------------------------------------------- the lesson

namespace {
bool RunFinished() {
    const RunState& run = RunState::Current();
    return !run.IsPresent() || run.IsFinished();
}
bool ScreenTouching() {
    return TouchInput::Current().ScreenTouching();
}
} // namespace

void Car::ShowTapAndHoldTutorial() {
    TutorialHints::Current().ShowTapAndHold();
}
void Car::ShowHoldTutorial() {
    TutorialHints::Current().ShowHold();
}
void Car::ShowReleaseTutorial() {
    TutorialHints::Current().ShowRelease();
}
void Car::HideTapAndHoldTutorial() {
    TutorialHints::Current().Hide();
}
void Car::HideHoldTutorial() {
    TutorialHints::Current().Hide();
}
void Car::HideReleaseTutorial() {
    TutorialHints::Current().Hide();
}

td::Routine Car::TutorialSequence() {
    tutorialRunning_ = true;
    td::RunReport::Shared().SetInt("tutorial_shown", 1);
    td::RunReport::Shared().SetInt("tutorial_completed", 0);
    co_await td::Wait(0.15f);

    // The normal step is saved before it is halved, for example from 0.02 to 0.01, because
    // EndTutorialTime restores it from this field.
    tutorialFixedStep_ = td::Time::fixedDeltaTime();
    td::Time::SetFixedDeltaTime(tutorialFixedStep_ * 0.5f);
    td::Time::SetTimeScale(0);
    isTutorialInProgress = true;
    ShowTapAndHoldTutorial();

    co_await td::WaitUntil([] { return ScreenTouching(); });
    // Time scale is 0 here, so a scaled wait would never end.
    co_await td::WaitRealtime(1.0f);
    HideTapAndHoldTutorial();

    tutorialHoldShown_ = false;
    // The car moves only while the screen is touched; lifting the finger freezes it again.
    // tutorialHoldShown_ makes each hint call happen once per change, not every frame, and the
    // RunFinished test stops the loop from waiting for a curve end that can't be reached.
    while (!isTutorialReleaseTime && !RunFinished()) {
        if (ScreenTouching()) {
            td::Time::SetTimeScale(1);
            if (tutorialHoldShown_) {
                HideHoldTutorial();
                tutorialHoldShown_ = false;
            }
        } else {
            td::Time::SetTimeScale(0);
            if (!tutorialHoldShown_) {
                ShowHoldTutorial();
                tutorialHoldShown_ = true;
            }
        }
        co_await td::NextFrame{};
    }

    td::Time::SetTimeScale(0);
    ShowReleaseTutorial();
    // Time stays frozen until the finger lifts. Only then is isTutorialInProgress cleared, so the
    // next Update sees a real release and takes the ordinary ReleaseStep path.
    while (ScreenTouching())
        co_await td::NextFrame{};

    HideReleaseTutorial();
    isTutorialInProgress = false;
    isTutorialReleaseTime = false;
    if (CarUserDataManager* user = CarUserDataManager::Instance())
        user->SetTutorialShowCounter(user->TutorialShowCounter() + 1);
    // The ramp must use unscaled time, since scaled time starts at a standstill. Halfway through
    // kTutorialResumeTime the game runs at half speed.
    const double resumeFrom = td::Time::unscaledTime();
    for (;;) {
        const float t = static_cast<float>(td::Time::unscaledTime() - resumeFrom) / kTutorialResumeTime;
        if (t >= 1) break;
        td::Time::SetTimeScale(t);
        co_await td::NextFrame{};
    }
    EndTutorialTime();
    td::RunReport::Shared().SetInt("tutorial_completed", 1);
}

void Car::EndTutorialTime() {
    // The guard makes a second call harmless. OnDestroy relies on this function too: a car
    // destroyed in mid-lesson must not leave the global time scale at zero or the physics step
    // halved.
    if (!tutorialRunning_) return;
    tutorialRunning_ = false;
    td::Time::SetTimeScale(1);
    if (tutorialFixedStep_ > 0) td::Time::SetFixedDeltaTime(tutorialFixedStep_);
    tutorialFixedStep_ = 0;
}

void Car::OnDestroy() {
    EndTutorialTime();
}

// ---------------------------------------------------------------- crash, stop, revive

void Car::TintCar(td::Color color) {
    if (td::SpriteRenderer* r = CarRenderer()) r->SetColor(color);
}

void Car::SetSmokeRates(float normal, float fever) {
    if (smokeParticle) smokeParticle->SetRateOverTime(normal);
    if (perfectSmokeParticle) perfectSmokeParticle->SetRateOverTime(fever);
}

void Car::KillCar() {
    Sound::Play(AudioTypes::KillCar);
    if ((isOtherPlayer || RoadFactory::LevelModeOn) && carClider) carClider->SetEnabled(false);
    if (td::RigidBody2D* rb = Body()) rb->SetVelocity({0, 0});
    if (HasDriftTrails()) RemoveTrails();
    MissionEvents::Report(MissionsType::Crashes, 1);
    if (burningSmokeParticle) burningSmokeParticle->Play();
    TintCar(td::Color::Black());
    if (!Run().IsPresent()) return;
    // In level mode the crash ends here and no score is stored; the event carries the road index,
    // or 0 without a factory.
    if (RoadFactory::LevelModeOn) {
        // The game builds the level's failure result from the piece the car crashed on.
        RoadFactory* f = RoadFactory::Instance();
        RunEvents::LevelCrashed().Invoke(f ? f->GetIndexOfCurrentRoad(currentRoad) : 0);
        return;
    }
    VexUserDataManager* user = VexUserDataManager::Instance();
    // The score is stored before the event goes out, because listeners are told whether it was a
    // new entry. Without a user manager the answer is false.
    const bool isNew = user && user->AddNewScore(Run().Score());
    RunEvents::RunCrashed().Invoke(isNew);
}

void Car::KillOtherCar() {
    isOtherPlayerKilled = true;
    if (carClider) carClider->SetEnabled(false);
    if (td::RigidBody2D* rb = Body()) rb->SetVelocity({0, 0});
    if (HasDriftTrails()) RemoveTrails();
    if (burningSmokeParticle) burningSmokeParticle->Play();
    if (burningParticle) burningParticle->Play();
    TintCar(td::Color::Black());
}

void Car::OnVelocityUpdate(td::Vec3 velocity) {
    if (td::RigidBody2D* rb = Body()) rb->SetVelocity(velocity.xy());
}

void Car::StopCar() {
    td::RigidBody2D* rb = Body();
    const td::Vec3 from{rb ? rb->Velocity() : td::Vec2{}, 0};
    // Fades the velocity to zero over one second. FixedUpdate still steers a living car while the
    // run is on, so the fade has the body to itself only once the run has finished.
    td::Tween::Value(&Object(), from, td::Vec3{0, 0, 0}, 1.0f)
        .SetEase(td::Ease::OutSine)
        .SetOnUpdateVec3([this](td::Vec3 v) { OnVelocityUpdate(v); });
    if (HasDriftTrails()) RemoveTrails();
}

void Car::StopAICar() {
    StopCar();
    if (rope) rope->Hide();
}

void Car::ReviveCar() {
    RoadFactory* f = RoadFactory::Instance();
    RoadObject* road = f ? f->GetNextStraightRoad() : nullptr;
    if (!m_transform) m_transform = &Object();
    // Without a straight road ahead the car stays where it is, but its smoke, tint and rope are
    // still reset.
    if (road) {
        // A joint still holding the car would drag it back round the old pin.
        if (Pin* pin = GetActivePin(); pin && pin->AttachedBody() == Body()) pin->DetachFromJoint();
        m_transform->SetPosition(road->Object().Position());
        m_transform->SetRotation(road->Object().Rotation());
    }
    for (td::ParticleEmitter* e : {burningSmokeParticle, burningParticle})
        if (e) e->Stop(true, true);
    SetSmokeRates(0, 0);
    TintCar(td::Color::White());
    // A leftover drift would keep turning the nose toward the direction of the road left behind.
    IsDrifting = false;
    if (rope) rope->Hide();
    if (road)
        ChangeSortingLayerOfCar(road->GetSortingLayerName() == RoadObject::kUpperLayer ? kUpperLayer
                                                                                       : kLowerLayer);
    UpdateShadow();
}

// ---------------------------------------------------------------- transitions and pins

void Car::TransitionStart(RoadObject* road) {
    if (!road) return;
    if (!m_transform) m_transform = &Object();
    const td::SceneObject& piece = road->Object();
    SetSmokeRates(0, 0);
    // Stores the piece's centre line, from its position along its up direction, for FixedUpdate to
    // steer by until TransitionEnd.
    transitionDirection = CorvidGames::Ray{piece.Position(), td::Vec3{piece.Up(), 0}};
    // Lets go without judging the drift or pushing the car, yet still moves the factory on to the
    // next pin.
    if (HasActiveRopeConnection) {
        if (Pin* pin = GetActivePin()) pin->DetachFromJoint();
        if (rope) rope->Hide();
        UpdateFactoryPin();
    }
    HasActiveRopeConnection = false;
    IsRotationStarted = false;
    IsDrifting = false;
    if (perfectParticle) perfectParticle->Play();
    if (dustParticle) dustParticle->Stop(true);
    Sound::Play(AudioTypes::Accelerator2);
    additionalVelocity = 4;
    isInTransition = true;
    const float angle = piece.Rotation();
    if (td::RigidBody2D* rb = Body()) {
        rb->SetRotation(angle);
        m_transform->SetRotation(angle);
        // Heading 0 points up, hence the 90 degrees. Only the vertical part of the old velocity
        // survives as speed: (3, -4) at angle 0 becomes (0, 4).
        rb->SetVelocity(Helper::DegreeToDirection(angle + 90.0f) * std::fabs(rb->Velocity().y));
    } else {
        m_transform->SetRotation(angle);
    }
    if (HasDriftTrails()) RemoveTrails();
}

void Car::TransitionMid() {
    if (dustParticle) dustParticle->Play();
    if (perfectParticle) perfectParticle->Stop(true);
    // The speed target drops from four times the base to one, and the doubled turn rate sheds the
    // excess sooner. TransitionEnd must follow, since rope control stays off while isInTransition
    // is set.
    additionalVelocity = 1;
    additionalTurn = 2;
}

void Car::TransitionEnd() {
    additionalTurn = 1;
    isInTransition = false;
}

// Drops the hold with no judgement, push or UpdateFactoryPin. If the hold goes on, the next frame
// counts as a new one and the rope is flung again.
void Car::PinChanged() {
    if (!HasActiveRopeConnection) return;
    if (Pin* pin = GetActivePin()) pin->DetachFromJoint();
    if (rope) rope->Hide();
    HasActiveRopeConnection = false;
    IsRotationStarted = false;
}

// ---------------------------------------------------------------- looks and layers

void Car::ChangeSortingLayerOfCar(const std::string& sortingLayer) {
    if (sortingLayer_ == sortingLayer) return;
    // One name serves as both physics layer and drawing layer, so this also changes what the car
    // can collide with. An unknown name changes nothing, which keeps the two in step.
    const int layer = td::PhysicsLayers::NameToLayer(sortingLayer);
    if (layer < 0) return;
    sortingLayer_ = sortingLayer;
    Object().SetLayer(layer);
    if (td::SpriteRenderer* r = CarRenderer()) r->SetSortingLayer(sortingLayer);
    if (shadow) shadow->SetSortingLayer(sortingLayer);
    for (td::ParticleEmitter* e : {smokeParticle, perfectSmokeParticle, burningSmokeParticle, burningParticle,
                                   perfectParticle, dustParticle, redParticle, lightParticle, fireParticle})
        if (e) e->SetSortingLayer(sortingLayer);
    if (carTrail) carTrail->SetSortingLayer(sortingLayer);
    if (rope) rope->ChangeSortingLayer(sortingLayer);
    for (WheelTrail* t : {leftActiveTrail, rightActiveTrail})
        if (t) t->ChangeSortingLayer(sortingLayer);
}

void Car::UpdateCarTrailColor(td::Color color) {
    if (carTrail) carTrail->SetColors(color, color.WithAlpha(0));
}

void Car::UpdateCarTrailLength(float val) {
    if (carTrail) carTrail->SetTime(val);
}

void Car::SetNormalCar() {
    if (td::SpriteRenderer* r = CarRenderer(); r && carSprite) r->SetSprite(carSprite);
}

void Car::SetPerfectCar() {
    if (td::SpriteRenderer* r = CarRenderer(); r && carPerfectSprite) r->SetSprite(carPerfectSprite);
}

void Car::ChangeSelectedCar(const CarSetup& carDetails) {
    carSprite = CarArt::Body(carDetails);
    carPerfectSprite = CarArt::PerfectBody(carDetails);
    if (crashDebris) crashDebris->startColorA = carDetails.Look.BodyColor;
    if (td::SpriteRenderer* r = CarRenderer(); r && carSprite) r->SetSprite(carSprite);
    if (shadow && carSprite) shadow->SetSprite(carSprite);
}

void Car::ChangeRopeColor() {
    if (!Run().IsPresent() || !rope) return;
    if (auto* r = rope->Object().GetComponent<td::SpriteRenderer>()) r->SetColor(Run().RopeColor());
}

void Car::UpdateShadow() {
    // Set in world space each time, so the shadow stays straight below the car however it is
    // turned.
    if (shadow) shadow->Object().SetPosition(Object().Position() + td::Vec3{0, -0.17f, 0});
}

// ---------------------------------------------------------------- tyre trails

void Car::StartDriftTrails() {
    // Asked on every frame of a swing; the check keeps it to one pair of marks per drift.
    if (!HasDriftTrails()) SpawnTrails();
}

void Car::SpawnTrails() {
    // Without a pair of marks there is no drift to screech about; the next frame asks again.
    WheelTrail* left = WheelTrail::Take();
    if (!left) return;
    WheelTrail* right = WheelTrail::Take();
    if (!right) {
        // Gives the first mark back, so a failed attempt doesn't use up the supply.
        left->Deactivate();
        return;
    }
    td::SpriteRenderer* picture = CarRenderer();
    const std::string layer = picture ? std::string(picture->SortingLayerName()) : sortingLayer_;
    auto place = [&](WheelTrail* t, td::SceneObject* wheel) {
        t->Object().SetPosition(wheel ? wheel->Position() : Object().Position());
        t->Object().SetParent(&Object(), true);
        t->ChangeTrailColor(CurrentTrailColor);
        t->ChangeSortingLayer(layer);
    };
    place(left, leftWheelPosition);
    place(right, rightWeelPosition);
    leftActiveTrail = left;
    rightActiveTrail = right;
    if (!isOtherPlayer) Sound::PlayTireScreech(0.2f);
}

void Car::RemoveTrails() {
    for (WheelTrail* t : {leftActiveTrail, rightActiveTrail}) {
        if (!t) continue;
        // Left where they were drawn. Moved out first so that the fade also starts for a car
        // that is switched off.
        t->Object().SetParent(Object().Parent(), true);
        t->Fadeout();
    }
    // Forgetting the pair lets the next drift take new marks while these fade out.
    leftActiveTrail = nullptr;
    rightActiveTrail = nullptr;
    if (!isOtherPlayer) Sound::StopTireScreech(0.1f);
}

void Car::FinalizeDriftTrails() {
    // Runs on every released frame, so without this check the screech would be told to stop each
    // time.
    if (!HasDriftTrails()) return;
    RemoveTrails();
    SetSmokeRates(0, 0);
}

void Car::UpdateTireTrailColors(td::Color color) {
    if (!HasDriftTrails()) return;
    // Recolours only the marks being drawn now. Fading ones keep their colour, and a later pair
    // starts with CurrentTrailColor, which is not changed here.
    for (WheelTrail* t : {leftActiveTrail, rightActiveTrail})
        if (t) t->ChangeTrailColor(color);
}
