#pragma once
// The pictures of a catalogue car, by its sprite names. A name already in the
// sprite factory is used as it is; otherwise the car is painted from its look
// (seen from above, its outline and extras set by the look's shape) and
// cached under that name.
#include "engine/render/Sprite.h"

class CarSetup;

class CarArt {
public:
    static constexpr float kLength = 1.1f;
    static constexpr float kWidth = 0.6f;

    static td::SpritePtr Body(const CarSetup& car);
    // The fever picture: the same car, brighter, with a glowing rim.
    static td::SpritePtr PerfectBody(const CarSetup& car);
};
