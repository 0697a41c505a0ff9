#pragma once
// A half-circle U-turn: entry at the origin heading +y, pivot (and pin) at
// (3.305, 0), exit at (6.61, 0) heading -y; mirrored for a left turn.
#include "track/CurvedRoad.h"

class WholeCircleRoad : public CurvedRoad {
public:
    static constexpr float kRadius = 3.305f;

    RoadTypes GetRoadStyle() const override {
        return isFlicked ? RoadTypes::LeftFullTurn : RoadTypes::RightFullTurn;
    }
    float GetBaseScope() const override { return kRadius; }
    void ShowGolds(int count) override;
    void DisplayHighScoreWire(td::SceneObject& line) override;
};
