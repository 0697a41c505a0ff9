#pragma once
// A quarter turn: entry at the origin heading +y, pivot (and pin) at
// (4.575, 0), exit at (4.575, 4.575) heading +x; mirrored for a left turn. Its
// index point carries the score number shown on the turn.
#include "feedback/PointIndexText.h"
#include "track/RoadObject.h"

class PointCollider;

class CurvedRoad : public RoadObject {
public:
    static constexpr float kRadius = 4.575f;

    PointIndexText* RoadIndexText = nullptr;
    PointCollider* indexPoint = nullptr;

    void WashOut() override;
    RoadTypes GetRoadStyle() const override;
    float GetBaseScope() const override { return kRadius; }
    void SetPointTarget(int index, td::Color textColor) override;
    void ShowGolds(int count) override;
    void DisplayHighScoreWire(td::SceneObject& line) override;
    void TransformSortLayer(const std::string& sortingLayer) override;

    // Mirrors the piece into a left turn.
    void SetFlick(bool isLeft);
    bool IsFlicked() const { return isFlicked; }

    // Local position of a coin `degrees` short of the exit on a circle of `radius` around (radius, 0).
    static td::Vec3 ArcPoint(float radius, float degrees);

protected:
    // Lays `count` coins along the arc of `radius`, the first one `firstAngle` degrees short of the end.
    void LayGoldsOnArc(int count, float radius, float firstAngle);
    // Puts the best-score line at the entry and swings it `degrees` round the pivot.
    void SwingLineAroundPivot(td::SceneObject& line, td::Vec3 start, float degrees) const;

    bool isFlicked = false;
};
