/*
 * Places the camera rig once per physics step in one of two modes. Until following is switched on,
 * the rig rests at the spot recorded in Start, nudged so that pins are not cut by the view's edge.
 * Afterwards it eases towards the target plus a look-ahead, with the aim leaning towards the
 * active pin. The framing functions are plain arithmetic on centres and half extents, fed from the
 * view and the road factory. SetInitialPosition has to run before following so that depth and last
 * target position are right.
 */
#include "game/Camera2DFollow.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "track/Pin.h"
#include "track/RoadFactory.h"
#include "track/RoadObject.h"
#include <algorithm>
#include <cmath>

namespace {
// One axis: the shift that brings [p - m, p + m] inside [c - h, c + h], limited so that the car
// stays inside [c + s - h + carM, c + s + h - carM].
float FrameAxis(float c, float h, float p, float m, float car, float carM) {
    // With c 0, h 5, p 6 and m 1 the wanted shift is 2; a car at -3 with carM 1.6 gives hi 0.4, so
    // the shift stops at 0.4.
    float s = 0;
    if (p + m > c + h) s = p + m - (c + h);
    if (p - m < c - h) s = p - m - (c - h);
    const float lo = car + carM - h - c; // the smallest shift that keeps the car in
    const float hi = car - carM + h - c; // the largest
    // Lean towards the pin only as far as the car allows, and never away from it.
    if (s > 0) return std::clamp(s, 0.0f, std::max(hi, 0.0f));
    // Taking the smaller of lo and 0 keeps the clamp's bounds in order when the car already sits
    // outside its margin; the shift is then 0.
    if (s < 0) return std::clamp(s, std::min(lo, 0.0f), 0.0f);
    return 0.0f;
}

// Whether [p - m, p + m] crosses an edge of [c - h, c + h].
bool CutAxis(float c, float h, float p, float m) {
    return (p - m < c + h && p + m > c + h) || (p - m < c - h && p + m > c - h);
}

bool CutAny(td::Vec2 centre, td::Vec2 half, const td::Vec2* pins, int count, float m) {
    for (int i = 0; i < count; ++i) {
        // An edge line cuts a pin only where the pin also overlaps the view on the other axis; a
        // pin far above the view cannot be cut by its right side.
        const bool inX = pins[i].x + m > centre.x - half.x && pins[i].x - m < centre.x + half.x;
        const bool inY = pins[i].y + m > centre.y - half.y && pins[i].y - m < centre.y + half.y;
        if ((inY && CutAxis(centre.x, half.x, pins[i].x, m)) ||
            (inX && CutAxis(centre.y, half.y, pins[i].y, m)))
            return true;
    }
    return false;
}
} // namespace

td::Vec2 Camera2DFollow::RestFraming(td::Vec2 centre, td::Vec2 half, const td::Vec2* pins, int count,
                                     float pinHalf) {
    if (!CutAny(centre, half, pins, count, pinHalf)) return {0, 0};
    // Candidate moves: for every pin and axis, bring it just inside or just outside each edge.
    td::Vec2 best{0, 0};
    float bestLen = 1e9f;
    for (int i = 0; i < count; ++i)
        for (int axis = 0; axis < 2; ++axis) {
            const float c = axis == 0 ? centre.x : centre.y, h = axis == 0 ? half.x : half.y;
            const float p = axis == 0 ? pins[i].x : pins[i].y;
            // In order: just inside the upper edge, just outside it, just inside the lower edge,
            // just outside it. For c 0, h 5, p 5.2 and pinHalf 0.6 these are 0.8, -0.4, 9.6 and
            // 10.8, so hiding the pin by -0.4 is tried as the shortest.
            const float moves[] = {p + pinHalf - (c + h), p - pinHalf - (c + h), p - pinHalf - (c - h),
                                   p + pinHalf - (c - h)};
            for (float d : moves) {
                const float len = std::fabs(d);
                // Moves longer than the half extent are refused, and on a tie the earlier
                // candidate stays.
                if (len >= bestLen || len > h) continue;
                const td::Vec2 shift = axis == 0 ? td::Vec2{d, 0} : td::Vec2{0, d};
                // A candidate puts the pin exactly on an edge, so the test uses a slightly smaller
                // pin to keep rounding from counting it as cut.
                if (CutAny(centre + shift, half, pins, count, pinHalf * 0.98f)) continue;
                best = shift;
                bestLen = len;
            }
        }
    return best;
}

td::Vec2 Camera2DFollow::PinFraming(td::Vec2 aim, td::Vec2 half, td::Vec2 pin, td::Vec2 car, float pinMargin,
                                    float carMargin) {
    return {FrameAxis(aim.x, half.x, pin.x, pinMargin, car.x, carMargin),
            FrameAxis(aim.y, half.y, pin.y, pinMargin, car.y, carMargin)};
}

void Camera2DFollow::Start() {
    Object().SetParent(nullptr, true);
    m_RestPosition = Object().Position();
}

void Camera2DFollow::FrameAtRest() {
    RoadFactory* factory = RoadFactory::Instance();
    if (!view || !factory) return;
    int n = 0;
    for (const RoadObject* road : factory->ActiveRoads()) {
        if (!road || !road->pin || !road->pin->Object().ActiveInHierarchy()) continue;
        if (n == kMaxRestPins) break;
        const td::Vec3 p = road->pin->Object().Position();
        m_RestPins[n++] = {p.x, p.y};
    }
    const float h = view->OrthographicSize();
    // The shift is measured from the rest position, not the current one, so repeated steps do not
    // add up.
    const td::Vec2 shift = RestFraming({m_RestPosition.x, m_RestPosition.y}, {h * view->Aspect(), h},
                                       m_RestPins, n, pinHalfSize);
    Object().SetPosition(m_RestPosition + td::Vec3{shift.x, shift.y, 0});
}

void Camera2DFollow::SetInitialPosition(td::Vec3 position) {
    m_LastTargetPosition = position;
    m_OffsetZ = (Object().Position() - position).z;
}

void Camera2DFollow::FixedUpdate() {
    if (!IsFollowing) {
        FrameAtRest();
        return;
    }
    if (!target) return;
    const float dt = td::Time::fixedDeltaTime();
    const td::Vec3 tp = target->Position();
    const float dx = (tp - m_LastTargetPosition).x;
    if (std::fabs(dx) > lookAheadMoveThreshold) {
        m_LookAheadPos = td::Vec3{1, 0, 0} * (lookAheadFactor * (dx > 0 ? 1.0f : -1.0f));
    } else {
        // Move towards zero by at most the return speed times the step.
        const float len = m_LookAheadPos.Length();
        const float step = dt * lookAheadReturnSpeed;
        // A zero length takes the first branch, so nothing is divided by zero.
        m_LookAheadPos = len <= step ? td::Vec3{} : m_LookAheadPos * ((len - step) / len);
    }
    td::Vec3 aim = tp + m_LookAheadPos + td::Vec3{0, 0, 1} * m_OffsetZ;
    if (view) {
        RoadFactory* factory = RoadFactory::Instance();
        if (Pin* pin = factory ? factory->GetActivePin() : nullptr) {
            const float h = view->OrthographicSize();
            const td::Vec3 pp = pin->Object().Position();
            const td::Vec2 shift = PinFraming({aim.x, aim.y}, {h * view->Aspect(), h}, {pp.x, pp.y},
                                              {tp.x, tp.y}, pinMargin, carMargin);
            aim += td::Vec3{shift.x, shift.y, 0};
        }
    }
    Object().SetPosition(td::math::SmoothDamp(Object().Position(), aim, m_CurrentVelocity, damping, dt));
    m_LastTargetPosition = tp;
}
