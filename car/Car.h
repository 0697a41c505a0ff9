#pragma once
// A car on the track, the player's or a racing opponent's, and the game's
// control law. The car drives itself; while it holds, its rope goes to the
// active pin and, inside the curve's rotation window, it circles the pin on the
// pin's hinge joint; on release the drift is judged, the car gets a small
// sideways push and its heading swings onto the exit of the curve.
//
// The frame step decides rope, release and heading; the physics step sets the
// velocity. Which pin and which piece are active is the road factory's answer.
#include "common/Tags.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "framework/Helpers.h"
#include "framework/VexBehaviour.h"
#include "track/RoadRider.h"
#include <string>

namespace td {
class CapsuleCollider2D;
class Collider2D;
class ParticleEmitter;
class RigidBody2D;
class SceneObject;
class SpriteRenderer;
class TrailRenderer;
} // namespace td

class CarSetup;
class Pin;
class RoadObject;
class Rope;
class WheelTrail;

class Car : public CorvidGames::VexBehaviour, public RoadRider {
public:
    // The level keys "level_retry_times", "level_infos" and "level_played_total_times" are the
    // game manager's (GameManager::LEVEL_RETRY_TIMES...).
    static constexpr const char* LEVEL_END_ROAD = "level_end_road";

    static constexpr const char* kCarTag = GameTags::kCar;
    static constexpr const char* kAICarTag = GameTags::kAICar;
    static constexpr const char* kLowerLayer = "Car";
    static constexpr const char* kUpperLayer = "OverCar";

    // The rope is out to a pin during the current hold.
    bool HasActiveRopeConnection = false;
    float turnValue = 5;       // per second: how fast the velocity follows its target
    float defaultVelocity = 5; // base speed, world units per second
    td::SceneObject* leftWheelPosition = nullptr;
    td::SceneObject* rightWeelPosition = nullptr;
    Rope* rope = nullptr;
    td::SpriteRenderer* shadow = nullptr;
    td::ParticleEmitter* smokeParticle = nullptr;
    td::ParticleEmitter* perfectSmokeParticle = nullptr;
    td::ParticleEmitter* perfectParticle = nullptr;
    td::ParticleEmitter* dustParticle = nullptr;
    td::ParticleEmitter* burningSmokeParticle = nullptr;
    td::ParticleEmitter* lightParticle = nullptr;
    td::ParticleEmitter* redParticle = nullptr;
    td::ParticleEmitter* fireParticle = nullptr;
    td::ParticleEmitter* burningParticle = nullptr;
    // Shards thrown at a crash; the first of its two colours follows the car's body.
    td::ParticleEmitter* crashDebris = nullptr;
    WheelTrail* leftActiveTrail = nullptr;
    WheelTrail* rightActiveTrail = nullptr;
    // After a release the heading swings onto driftCorrectionDirection.
    bool IsDrifting = false;
    td::Vec2 driftCorrectionDirection{0, 1};
    RoadObject* currentRoad = nullptr;
    td::Color CurrentTrailColor{1, 1, 1, 1};
    td::TrailRenderer* carTrail = nullptr;
    td::CapsuleCollider2D* carClider = nullptr;
    td::SpritePtr carSprite, carPerfectSprite; // of the selected catalogue car
    bool isTutorialInProgress = false;
    bool isTutorialReleaseTime = false;
    bool IsRotationStarted = false;
    CorvidGames::Ray transitionDirection;
    float gameMultiplayer = 1; // difficulty speed factor, 1 to 1.4
    float additionalVelocity = 1;
    float additionalTurn = 1;
    bool isInTransition = false;
    bool isOtherPlayer = false;
    bool isOtherPlayerKilled = false;
    bool isNeedPushBack = false;
    int carId = 0;
    float start = 0, end = 0; // AI release distance range to the curve's out point
    td::SceneObject* m_transform = nullptr;
    td::Vec3 lastPos;

    // ---- virtual operations ----
    virtual void UpdateCarTrailColor(td::Color color);
    virtual void UpdateCarTrailLength(float val);
    virtual void ChangeSortingLayerOfCar(const std::string& sortingLayer);

    // ---- engine callbacks ----
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(td::Collider2D& other) override;

    // ---- queries of the road factory, for this car ----
    Pin* GetActivePin() const;
    RoadObject* GetActiveRoad() const;

    // Whether the active piece's rotation window lets the car start circling from where it is.
    bool IsInRotationWindow(const RoadObject& road, const Pin& pin) const;
    // The angle the window compares, for a car at carPos, its pin at pinPos and a piece
    // with local rotation `rotation` and x scale `scaleX`.
    static bool RotationWindowOpen(td::Vec2 carPos, td::Vec2 pinPos, float rotation, float scaleX);
    // The rope speed factor: 1 up to a rope of 1.5, 1.5 from 4.5.
    static float RopeSpeedFactor(float ropeLength);

    void CheckForPerfect();
    void HandlePushback();
    void ControlWithRope();
    void KillCar();
    void KillOtherCar();
    void StopCar();
    void StopAICar();
    void OnVelocityUpdate(td::Vec3 velocity);
    void ReviveCar();
    void TransitionStart(RoadObject* road) override;
    void TransitionMid() override;
    void TransitionEnd() override;
    void PinChanged() override;
    int RiderSlot() const override { return carId; }
    bool HoldsRope() const override { return HasActiveRopeConnection; }
    void SetNormalCar();
    void SetPerfectCar();
    void ChangeSelectedCar(const CarSetup& carDetails);
    void ChangeRopeColor();
    void UpdateShadow();

    // ---- tyre trails: pooled marks that stay on the road after the hold ----
    void StartDriftTrails();
    void SpawnTrails();
    void RemoveTrails();
    void FinalizeDriftTrails();
    void UpdateTireTrailColors(td::Color color);

    // The layer the car draws and collides on: "Car" or "OverCar".
    const std::string& SortingLayer() const { return sortingLayer_; }
    td::RigidBody2D* Body() const;
    // The car's own picture, on the car's object.
    td::SpriteRenderer* CarRenderer() const;
    bool HasDriftTrails() const { return leftActiveTrail != nullptr; }

    // ---- the first-curves lesson ----
    static constexpr float kTutorialResumeTime = 0.5f;
    // Started on entering a curve while the lesson is due; freezes time until the player holds,
    // runs it only while held, and freezes again where the rope should be let go.
    td::Routine TutorialSequence();
    bool IsTutorialRunning() const { return tutorialRunning_; }
    void ShowTapAndHoldTutorial();
    void ShowHoldTutorial();
    void ShowReleaseTutorial();
    void HideTapAndHoldTutorial();
    void HideHoldTutorial();
    void HideReleaseTutorial();
    void OnDestroy() override;

protected:
    // The crash darkens the car and the revive lights it again; cars that colour themselves
    // every frame keep the shade in their own colour.
    virtual void TintCar(td::Color color);

private:
    bool HoldsThisFrame() const;
    void HoldStep();
    void ReleaseStep();
    void HeadingCorrection();
    void UpdateFactoryPin();
    void OnRoadEntered(td::Collider2D& other);
    void OnIndexPoint(td::Collider2D& other);
    void SetSmokeRates(float normal, float fever);

    // Puts the time scale and the physics step back if a lesson is cut off (the scene goes).
    void EndTutorialTime();

    std::string sortingLayer_ = kLowerLayer;
    bool tutorialRunning_ = false;
    bool tutorialHoldShown_ = false;
    float tutorialFixedStep_ = 0;
    mutable td::RigidBody2D* body_ = nullptr;
    mutable td::SpriteRenderer* renderer_ = nullptr;
};
