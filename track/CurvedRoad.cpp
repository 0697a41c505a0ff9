/*
 * Places the coins, the turn's number and the best-score line on a quarter turn. All the geometry
 * is written for a right turn in local coordinates, and SetFlick turns it into a left one by a
 * negative x scale. The number and the line read that scale, so SetFlick has to come before
 * SetPointTarget and DisplayHighScoreWire.
 */
#include "track/CurvedRoad.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "feedback/PointCollider.h"
#include "feedback/PointIndexText.h"
#include "track/RoadRender.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr float kDegToRad = 0.017453292f;
}

void CurvedRoad::WashOut() {
    if (RoadIndexText) RoadIndexText->Reset();
    RoadObject::WashOut();
}

RoadTypes CurvedRoad::GetRoadStyle() const {
    return isFlicked ? RoadTypes::LeftHalfTurn : RoadTypes::RightHalfTurn;
}

void CurvedRoad::SetFlick(bool isLeft) {
    isFlicked = isLeft;
    Object().SetLocalScale(td::Vec3{isLeft ? -1.0f : 1.0f, 1, 1});
}

void CurvedRoad::SetPointTarget(int index, td::Color textColor) {
    if (indexPoint) indexPoint->Index = index;
    if (!RoadIndexText) return;
    RoadIndexText->SetIndex(index);
    roadrender::ShowIndexNumber(RoadIndexText->text, index, textColor.WithAlpha(0.3f), Object().LocalScale());
}

// The angle counts back from the exit: 0 degrees gives (radius, radius), and 90 gives the entry at
// (0, 0).
td::Vec3 CurvedRoad::ArcPoint(float radius, float degrees) {
    const float a = degrees * kDegToRad;
    return td::Vec3{radius - radius * std::sin(a), radius * std::cos(a), 0};
}

void CurvedRoad::LayGoldsOnArc(int count, float radius, float firstAngle) {
    float a = firstAngle;
    for (int i = 0; i < count; ++i) {
        SpawnRuby(ArcPoint(radius, a));
        a -= 10;
    }
}

void CurvedRoad::ShowGolds(int count) {
    // Coins lie 10 degrees apart towards the exit. Five coins start between 40 and 80 degrees, so
    // the last is at 0 or more and stays on the arc; the floor of 5 matters for a single coin.
    const float a = std::max(td::Random::Range((count - 1) * 10.0f, 80.0f), 5.0f);
    LayGoldsOnArc(count, kRadius, a);
}

void CurvedRoad::SwingLineAroundPivot(td::SceneObject& line, td::Vec3 start, float degrees) const {
    line.SetActive(true);
    line.SetRotation(Object().Rotation());
    // Without a pivot object the piece's own origin is the centre.
    const td::Vec2 pivot = PivotPoint ? PivotPoint->Position().xy() : Object().Position().xy();
    const float r = degrees * kDegToRad;
    const td::Vec2 d = start.xy() - pivot;
    const td::Vec2 turned{d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r)};
    line.SetPosition(td::Vec3{pivot + turned, start.z});
    // The line turns by the same angle as its position, so it keeps its angle to the road.
    line.SetRotation(line.Rotation() + degrees);
}

void CurvedRoad::DisplayHighScoreWire(td::SceneObject& line) {
    // The x scale is 1 or -1, so a right turn swings by -35 degrees and a left turn by 35.
    SwingLineAroundPivot(line, Object().Position(), Object().LocalScale().x * -35.0f);
}

void CurvedRoad::TransformSortLayer(const std::string& sortingLayer) {
    RoadObject::TransformSortLayer(sortingLayer);
    if (RoadIndexText) RoadIndexText->ChangeSortingLayer(sortingLayer);
}
