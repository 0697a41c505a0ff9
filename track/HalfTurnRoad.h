#pragma once
// A back turn: a straight entry leg, a 270-degree loop round the pivot (and
// pin) and an exit leg that crosses over the entry leg. The car drives onto the
// loop on the piece's layer; the loop's index point swaps it to the other layer,
// on which the exit leg's walls lie, so it passes over (or under) the walls of
// the leg it crosses. The pieces after a back turn are laid on the other layer.
#include "track/CurvedRoad.h"

class HalfTurnRoad : public CurvedRoad {
public:
    static constexpr float kRadius = 3.305f;

    td::SceneObject* EnterRoad = nullptr;
    td::SceneObject* ExitRoad = nullptr;
    td::SceneObject* PerfectPoint = nullptr;
    // Collider objects of the loop's second half and the exit leg: always on the layer the
    // piece is not on (until the car has left the piece).
    std::vector<td::SceneObject*> otherLayerObjects;

    RoadTypes GetRoadStyle() const override {
        return isFlicked ? RoadTypes::LeftBackTurn : RoadTypes::RightBackTurn;
    }
    float GetBaseScope() const override { return kRadius; }
    td::SceneObject* GetPerfectPoint() const override { return PerfectPoint; }
    void ShowGolds(int count) override { (void)count; }
    void DisplayHighScoreWire(td::SceneObject& line) override;
    void TransformSortLayer(const std::string& sortingLayer) override;
    void OnCarExit() override;
    void WashOut() override;

    static std::string OtherLayer(const std::string& sortingLayer);
};
