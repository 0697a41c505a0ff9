#include "game/Camera2DFollow.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include <cmath>

void Camera2DFollow::Start() {
    Object().SetParent(nullptr, true);
}

void Camera2DFollow::SetInitialPosition(td::Vec3 position) {
    m_LastTargetPosition = position;
    m_OffsetZ = (Object().Position() - position).z;
}

void Camera2DFollow::FixedUpdate() {
    if (!IsFollowing || !target) return;
    const float dt = td::Time::fixedDeltaTime();
    const td::Vec3 tp = target->Position();
    const float dx = (tp - m_LastTargetPosition).x;
    if (std::fabs(dx) > lookAheadMoveThreshold) {
        m_LookAheadPos = td::Vec3{1, 0, 0} * (lookAheadFactor * (dx > 0 ? 1.0f : -1.0f));
    } else {
        // Move towards zero by at most the return speed times the step.
        const float len = m_LookAheadPos.Length();
        const float step = dt * lookAheadReturnSpeed;
        m_LookAheadPos = len <= step ? td::Vec3{} : m_LookAheadPos * ((len - step) / len);
    }
    const td::Vec3 aim = tp + m_LookAheadPos + td::Vec3{0, 0, 1} * m_OffsetZ;
    Object().SetPosition(td::math::SmoothDamp(Object().Position(), aim, m_CurrentVelocity, damping, dt));
    m_LastTargetPosition = tp;
}
