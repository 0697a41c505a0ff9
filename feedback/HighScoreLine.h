#pragma once
// The marker the road factory lays across the turn just past the best score,
// so the player sees where the record lies. It only carries its pulsing look.
#include "engine/core/Component.h"

namespace td {
class Animator;
}

class HighScoreLine : public td::Component {
public:
    td::Animator* anim = nullptr;
};
