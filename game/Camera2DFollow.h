#pragma once
// Keeps the camera on the car with a damped lag and a sideways look-ahead once
// the car has crossed the start line. Runs in the physics step.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace td {
class SceneObject;
}

class Camera2DFollow : public td::Component {
public:
    bool IsFollowing = false;
    td::SceneObject* target = nullptr;
    float damping = 1;
    float lookAheadFactor = 3;
    float lookAheadReturnSpeed = 0.5f;
    float lookAheadMoveThreshold = 0.1f;

    void SetInitialPosition(td::Vec3 position);
    void StartFollowing() { IsFollowing = true; }
    td::Vec3 LookAhead() const { return m_LookAheadPos; }

    void Start() override;
    void FixedUpdate() override;

private:
    float m_OffsetZ = 0;
    td::Vec3 m_LastTargetPosition{};
    td::Vec3 m_CurrentVelocity{};
    td::Vec3 m_LookAheadPos{};
};
