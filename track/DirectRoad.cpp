/*
 * Dresses a straight piece with coins, a best-score line, arrows, a finish line or an obstacle.
 * Coins and the score line are placed by arithmetic along the piece, while an obstacle is a fresh
 * copy of a prefab set on a slot object. The piece is reused, so the calls that hide or destroy
 * its extras matter as much as those that show them.
 */
#include "track/DirectRoad.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "track/ObstacleCube.h"
#include "track/RoadFactory.h"
#include "track/RoadRender.h"

void DirectRoad::Init() {
    RoadObject::Init();
    // AddForce may be given 0, so this flag, not the value of Force, tells whether the piece
    // belongs to a speed run.
    HasForce = false;
    if (arrows) arrows->SetActive(false);
}

td::Vec3 DirectRoad::GoldPosition(int count, int i) {
    // Coins are 0.65 apart and the column is always centred on y = 2.2. One coin gives 350 / 200 +
    // 0.45 = 2.2; three give 1.55, 2.2 and 2.85.
    const float y = ((count - 1) * (-0.65f) * 100 + 350) / 200 + 0.45f + i * 0.65f;
    return td::Vec3{0, y, 0};
}

void DirectRoad::GoldPositions(int count, std::vector<td::Vec3>& out) {
    out.clear();
    for (int i = 0; i < count; ++i)
        out.push_back(GoldPosition(count, i));
}

void DirectRoad::ShowGolds(int count) {
    for (int i = 0; i < count; ++i)
        SpawnRuby(GoldPosition(count, i));
}

void DirectRoad::DisplayHighScoreWire(td::SceneObject& line) {
    line.SetActive(true);
    line.SetRotation(Object().Rotation());
    // Counted in hundredths, so the line lands at a random place within the 4.25 length of the
    // piece.
    const int n = td::Random::Range(0, 425);
    line.SetPosition(Object().Position() + td::Vec3{line.Up() * (n / 100.0f), 0});
}

void DirectRoad::TransformSortLayer(const std::string& sortingLayer) {
    RoadObject::TransformSortLayer(sortingLayer);
    for (td::SpriteRenderer* r : arrowSprites)
        roadrender::SetSortingLayer(r, sortingLayer);
}

void DirectRoad::AddForce(float force) {
    Force = force;
    HasForce = true;
    if (arrows) arrows->SetActive(true);
}

// Left comes before right for quarter and U turns, but right comes before left for back turns. The
// numbers must match the order of roadsPromptArrow.
int DirectRoad::PromptArrowIndex(RoadTypes type) {
    switch (type) {
    case RoadTypes::RightHalfTurn:
        return 1;
    case RoadTypes::LeftHalfTurn:
        return 0;
    case RoadTypes::RightFullTurn:
        return 3;
    case RoadTypes::LeftFullTurn:
        return 2;
    case RoadTypes::LeftBackTurn:
        return 5;
    case RoadTypes::RightBackTurn:
        return 4;
    case RoadTypes::Straight:
        break;
    }
    return -1;
}

void DirectRoad::DisplayPromptArrow(RoadTypes type) {
    if (!promptArrow) return;
    // Levels give no announcement, so an arrow left showing is hidden here too.
    if (RoadFactory::LevelModeOn) {
        roadrender::SetShown(promptArrow, false);
        return;
    }
    roadrender::SetShown(promptArrow, true);
    const int k = PromptArrowIndex(type);
    // A straight gives -1 and leaves the picture unchanged, as does an index past the end of the
    // list.
    if (k >= 0 && k < static_cast<int>(roadsPromptArrow.size()))
        roadrender::SetSprite(promptArrow, roadsPromptArrow[static_cast<std::size_t>(k)]);
}

void DirectRoad::HidePromptArrow() {
    roadrender::SetShown(promptArrow, false);
}

void DirectRoad::ShowEndLine(bool isShow) {
    if (endLineObj) endLineObj->SetActive(isShow);
}

void DirectRoad::ShowEndLineFireworks() {
    for (td::ParticleEmitter* e : {EndLineLeft, EndLineRight})
        if (e) e->Play();
}

void DirectRoad::ShowObstacle(int position) {
    // This comes before the early returns, so a reused piece loses its old obstacle even when it
    // gets no new one.
    DestoryObstacle();
    // Obstacle levels are about the obstacles: they get them as timing levels do.
    if (!RoadFactory::LevelModeOn || (RoadFactory::CurrentLevelType != LevelModeTypes::Timing &&
                                      RoadFactory::CurrentLevelType != LevelModeTypes::Obstacle))
        return;
    if (position <= 0) return;
    int kind = td::Random::Range(0, 2);
    // 4 is not a slot but a request for kind 3, put on slot 1 or 2 at random. Positions 1 to 3 get
    // kind 0 or 1.
    if (position == 4) {
        position = td::Random::Range(1, 3);
        kind = 3;
    }
    if (kind >= static_cast<int>(obstacles.size()) || position > static_cast<int>(obstaclePositions.size()))
        return;
    td::SceneObject* copy =
        Object().GetEngine().Instantiate(obstacles[static_cast<std::size_t>(kind)], &Object());
    if (!copy) return;
    pooledObject = copy->GetComponent<ObstacleCube>();
    // Positions count from 1, the list from 0. With an empty slot entry the copy stays where it
    // was made.
    if (td::SceneObject* slot = obstaclePositions[static_cast<std::size_t>(position - 1)])
        copy->SetPosition(slot->Position());
    copy->SetActive(true);
    // Drawn with the piece it stands on: a straight laid high draws over the low road.
    if (auto* r = copy->GetComponent<td::SpriteRenderer>()) r->SetSortingLayer(GetSortingLayerName());
}

void DirectRoad::DestoryObstacle() {
    if (!pooledObject) return;
    td::SceneObject& o = pooledObject->Object();
    o.SetActive(false);
    o.GetEngine().Destroy(&o);
    // Clearing the pointer makes a second call do nothing, so callers need not know whether an
    // obstacle is there.
    pooledObject = nullptr;
}
