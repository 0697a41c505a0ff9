#pragma once
// The ghost: the best run's car driving along as a translucent shadow, started with the run.
// It is only a picture that follows the recorded poses: no body, no collider, no sound. Before
// the run starts it waits at the start with a "GHOST" tag; in a level whose best run reached the
// finish, the ghost's time stands at the finish line.
#include "engine/core/Component.h"
#include "scenes/Replays.h"

class Car;
namespace td {
class Engine;
class SpriteRenderer;
class TextRenderer;
} // namespace td

class GhostCar : public td::Component {
public:
    GhostTrack track;
    Car* player = nullptr;
    td::SpriteRenderer* picture = nullptr;
    td::TextRenderer* tag = nullptr;
    td::TextRenderer* finishTime = nullptr;

    void LateUpdate() override;
    // The pose index shown at this tick: the ghost's own start while the run waits to start.
    std::size_t PoseIndex() const;

private:
    bool finishPlaced_ = false;
};

// The ghost of the kept best for the scene being built, when the ghost is on and there is one;
// null otherwise. `run` is the kept best's replay (its starting state lays the same road).
GhostCar* BuildGhost(td::Engine& e, Car& player, GhostTrack track, bool levelPassed);
// "GHOST 0:23.45": a finish time as the finish line shows it.
std::string GhostFinishText(float seconds);
