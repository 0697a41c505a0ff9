#pragma once
// Keeps the camera on the car with a damped lag and a sideways look-ahead once
// the car has crossed the start line. Runs in the physics step.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace td {
class Camera;
class SceneObject;
} // namespace td

class Camera2DFollow : public td::Component {
public:
    bool IsFollowing = false;
    td::SceneObject* target = nullptr;
    float damping = 1;
    float lookAheadFactor = 3;
    float lookAheadReturnSpeed = 0.5f;
    float lookAheadMoveThreshold = 0.1f;
    // The view the rig carries. With it, the aim also leans towards the active pin so that the pin
    // stays fully on screen when a press is due, as long as the car keeps `carMargin` inside the view.
    td::Camera* view = nullptr;
    float pinMargin = 1.0f;
    float carMargin = 1.6f;
    // Before following starts (the menu's view), the camera keeps its place unless a pin would be
    // cut by the view's edge: then it moves the least that shows the pin whole or not at all.
    float pinHalfSize = 0.6f;

    void SetInitialPosition(td::Vec3 position);
    void StartFollowing() { IsFollowing = true; }
    td::Vec3 LookAhead() const { return m_LookAheadPos; }

    void Start() override;
    void FixedUpdate() override;

    // How far the aim must move so that a point `pin` (with the margin) lies inside a view centred at
    // `aim` with half extents `half`, without the car at `car` leaving it (pure, for tests).
    static td::Vec2 PinFraming(td::Vec2 aim, td::Vec2 half, td::Vec2 pin, td::Vec2 car, float pinMargin,
                               float carMargin);
    // How far a view centred at `centre` with half extents `half` must move so that no pin (points
    // with half size `pinHalf`) is cut by its edge: the smallest such move along one axis that cuts
    // no other pin, or none when there is none (pure, for tests).
    static td::Vec2 RestFraming(td::Vec2 centre, td::Vec2 half, const td::Vec2* pins, int count,
                                float pinHalf);

private:
    void FrameAtRest();

    float m_OffsetZ = 0;
    td::Vec3 m_RestPosition{};
    static constexpr int kMaxRestPins = 32;
    td::Vec2 m_RestPins[kMaxRestPins]{};
    td::Vec3 m_LastTargetPosition{};
    td::Vec3 m_CurrentVelocity{};
    td::Vec3 m_LookAheadPos{};
};
