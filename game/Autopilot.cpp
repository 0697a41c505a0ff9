#include "game/Autopilot.h"
#include "car/Car.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSelectable.h"
#include "game/GameManager.h"
#include "game/Tutorial.h"
#include "levels/LevelFactory.h"
#include "progress/MissionsManager.h"
#include "track/Pin.h"
#include "track/RoadObject.h"
#include <cmath>

namespace {
td::InputSystem* Input() {
    return td::Engine::Current().GetSystem<td::InputSystem>();
}
} // namespace

td::Vec2 Autopilot::Centre() {
    td::InputSystem* in = Input();
    return in ? in->ScreenSize() * 0.5f : td::Vec2{360, 640};
}

float Autopilot::Jitter() const {
    // The hand's own sequence: a replay of the run, played without the autopilot, draws the
    // game's numbers as the run did.
    static td::RandomStream hand(kHandStream);
    return noiseMs > 0 ? hand.Value01() * static_cast<float>(noiseMs) / 1000.0f : 0.0f;
}

void Autopilot::Press(td::Vec2 at) {
    if (holding_) return;
    touchAt_ = at;
    if (td::InputSystem* in = Input()) in->InjectTouchBegin(kFingerId, at);
    holding_ = true;
    heldFrames_ = 0;
}

void Autopilot::Release() {
    if (!holding_) return;
    if (td::InputSystem* in = Input()) in->InjectTouchEnd(kFingerId, touchAt_);
    holding_ = false;
}

bool Autopilot::TapButton(const char* name) {
    td::SceneObject* o = td::Engine::Current().FindObject(name);
    auto* button = o ? o->GetComponent<td::UiButton>() : nullptr;
    if (!button || !button->IsInteractable() || o->LocalScale().x < 0.95f) return false;
    const td::UiGroup::Effective g = td::UiGroup::Resolve(*o);
    if (g.alpha < 0.95f || !g.blocksRaycasts) return false;
    const td::Rect r = button->GetRect()->ScreenBounds();
    Press(td::Vec2{r.x + r.w * 0.5f, r.y + r.h * 0.5f});
    return true;
}

void Autopilot::LevelEnded(GameManager& gm, double now) {
    if (levelEndedAt_ < 0) levelEndedAt_ = now;
    // The finish (or the wreck) is watched for a moment; a reward on show is collected first.
    if (now < nextTapAt_ || now - levelEndedAt_ < kLevelEndWait) return;
    if (TapButton(kCollect)) {
        tapping_ = true;
        ++taps;
        nextTapAt_ = now + 0.8;
        return;
    }
    if (now - levelEndedAt_ < kLevelEndWait + kRewardWait && td::Engine::Current().FindObject(kCollect))
        return;
    // Practise the level it was set: back to it (a passed level moved the factory on) and go again.
    if (auto* levels = CorvidGames::LevelFactory::Instance(); levels && playedLevel_ >= 0)
        levels->currentLevel = playedLevel_;
    levelEndedAt_ = -1;
    nextTapAt_ = now + 0.8;
    gm.RestartGame();
}

bool Autopilot::WantsRunEnd() const {
    MissionsManager* m = MissionsManager::Instance();
    if (!chaseMissions || !m || m->ActiveMission < 0 || m->ActiveMission >= m->Missions.Count()) return false;
    if (td::Time::time() - runStartedAt_ < kChaseAfterSeconds) return false;
    BaseChallenge& mission = *m->Missions[m->ActiveMission];
    return mission.Type == MissionsType::Crashes || mission.CompletionCheck();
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
    const bool running = gm && gm->IsStarted() && !gm->IsFinished();
    if (running && !running_) runStartedAt_ = td::Time::time();
    // The curve let go of belongs to the run before: the pool hands the same piece to the next run.
    if (!gm || !gm->IsStarted()) releasedRoad_ = nullptr;
    running_ = running;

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
    if (running && GameManager::InLevelMode())
        if (const auto* levels = CorvidGames::LevelFactory::Instance()) playedLevel_ = levels->currentLevel;
    if (gm && gm->IsStarted() && gm->IsFinished() && gm->LevelResult()) {
        if (holding_) Release();
        pendingAt_ = -1;
        LevelEnded(*gm, now);
        return;
    }
    if (gm && gm->IsStarted() && gm->IsFinished()) {
        // The end screen: its buttons, once they are up; nothing during the 3-2-1.
        if (holding_) Release();
        pendingAt_ = -1;
        if (gm->IsResuming() || now < nextTapAt_) return;
        // "Close" ends the sponsored screen of a watched video once it may be closed.
        // A day's reward that opened over the end screen is claimed first.
        static constexpr const char* kTake[] = {kDailyClaim, "Close", "ContinueButton", "RetryButton"};
        static constexpr const char* kDecline[] = {kDailyClaim, "Close", "NoThanksButton", "RetryButton"};
        for (const char* name : decline ? kDecline : kTake) {
            if (TapButton(name)) {
                tapping_ = true;
                ++taps;
                nextTapAt_ = now + 0.8;
                return;
            }
        }
        return;
    }
    if (!gm || !gm->IsStarted()) {
        // The start screen waits for a tap; a daily reward on show is claimed first, once it is up.
        if (holding_ && !tapping_) Release();
        pendingAt_ = -1;
        td::SceneObject* claim = td::Engine::Current().FindObject(kDailyClaim);
        auto* claimButton =
            claim && claim->ActiveInHierarchy() ? claim->GetComponent<td::UiButton>() : nullptr;
        if (claimButton && claimButton->IsInteractable()) {
            if (now >= nextTapAt_ && TapButton(kDailyClaim)) {
                tapping_ = true;
                ++taps;
                nextTapAt_ = now + 0.8;
            }
            return;
        }
        if (now >= nextTapAt_) {
            Press();
            tapping_ = true;
            ++taps;
            nextTapAt_ = now + 0.8;
        }
        return;
    }
    Car* car = gm->car;
    if (car && car->isTutorialInProgress) {
        // The lesson asks for the hold and then for the release, each answered after a reaction
        // time; in between the finger stays down.
        const bool letGo = gm->Tutorial && gm->Tutorial->Current() == Tutorial::Hint::Release;
        if (pendingAt_ < 0 && letGo == holding_) {
            pendingPress_ = !letGo;
            pendingAt_ = now + Jitter();
            if (letGo) releasedRoad_ = car->GetActiveRoad();
        }
        return;
    }
    if (!car || pendingAt_ >= 0) return;
    if (releasedRoad_ && car->GetActiveRoad() && car->GetActiveRoad() != releasedRoad_)
        releasedRoad_ = nullptr;
    if (!holding_) {
        // A mission that the end of this run would complete (or a crash mission) is worth a crash:
        // the autopilot leaves the next curve alone and lets the run end, as a player chasing it would.
        if (WantsRunEnd()) return;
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
