#pragma once
// A coin that catches the light: three glints cross-fade for ever while the
// coin bobs a little. Used by the coin pickups on the road and by coin art on
// screens; the glints may be sprites or UI images.
#include "framework/VexBehaviour.h"

namespace td {
class IColorable;
}

class FeedbackCoin : public CorvidGames::VexBehaviour {
public:
    td::IColorable* shining1 = nullptr;
    td::IColorable* shining2 = nullptr;
    td::IColorable* shining3 = nullptr;

    // The glints' alphas for one step of the shine (v runs 0.3 -> 1 -> 0.3).
    static void ApplyShine(float v, td::IColorable* a, td::IColorable* b, td::IColorable* c);

    void Start() override;
};
