#pragma once
// The finish line of a level. It counts the opponents that cross before the
// player and stops them; when the player's car crosses, the finish fireworks go
// up and the run reports its place (RunEvents::LevelFinishCrossed).
#include "framework/VexBehaviour.h"

namespace td {
class ParticleEmitter;
}

class EndLine : public CorvidGames::VexBehaviour {
public:
    td::ParticleEmitter* EndLineLeft = nullptr;
    td::ParticleEmitter* EndLineRight = nullptr;
    // The place the player would finish in now: 1 + the opponents across.
    int CurrentRate = 1;

    void OnEnable() override;
    void OnTriggerEnter2D(td::Collider2D& other) override;
    void ShowFireworks();

private:
    bool finished_ = false;
};
