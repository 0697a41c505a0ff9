#pragma once
// A straight: 4.25 long, entry at its origin, exit at (0, 4.25). Straights carry
// the prompt arrow of the next turn, the speed arrows of a transition run, and
// in level mode the finish line, an obstacle and a coin slot.
#include "engine/core/Engine.h"
#include "track/RoadObject.h"

class ObstacleCube;
namespace td {
class ParticleEmitter;
}

class DirectRoad : public RoadObject {
public:
    static constexpr float kLength = 4.25f;

    bool HasForce = false;
    float Force = 0;
    td::SceneObject* arrows = nullptr;
    std::vector<td::SpriteRenderer*> arrowSprites;
    // Announcement arrows: 0 left quarter, 1 right quarter, 2 left U, 3 right U, 4 right back, 5 left back.
    std::vector<td::SpritePtr> roadsPromptArrow;
    td::SceneObject* endLineObj = nullptr;
    // The finish line's fireworks, one emitter on each side of the road.
    td::ParticleEmitter* EndLineLeft = nullptr;
    td::ParticleEmitter* EndLineRight = nullptr;
    std::vector<td::Prefab> obstacles;               // obstacle kinds 0 to 3
    std::vector<td::SceneObject*> obstaclePositions; // slots 1 to 3
    ObstacleCube* pooledObject = nullptr;

    void Init() override;
    RoadTypes GetRoadStyle() const override { return RoadTypes::Straight; }
    void ShowGolds(int count) override;
    void DisplayHighScoreWire(td::SceneObject& line) override;
    void TransformSortLayer(const std::string& sortingLayer) override;

    void AddForce(float force);
    void DisplayPromptArrow(RoadTypes type);
    void HidePromptArrow();
    void ShowEndLine(bool isShow);
    void ShowEndLineFireworks();
    void ShowObstacle(int position);
    void DestoryObstacle();

    // Local positions of `count` coins in a column on the centre line.
    static void GoldPositions(int count, std::vector<td::Vec3>& out);
    static td::Vec3 GoldPosition(int count, int i);
    // Which announcement arrow a turn shows; -1 for a straight.
    static int PromptArrowIndex(RoadTypes type);
};
