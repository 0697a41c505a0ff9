/*
 * Scatters golds along the U-turn's arc from a random start angle and swings the high-score line
 * around its pivot.
 */
#include "track/WholeCircleRoad.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include <algorithm>

void WholeCircleRoad::ShowGolds(int count) {
    // Three golds draw from 20 to 170, so the angle passed on lies between -70 and 80.
    const float a = std::max(td::Random::Range((count - 1) * 10.0f, 170.0f), 5.0f) - 90.0f;
    LayGoldsOnArc(count, kRadius, a);
}

void WholeCircleRoad::DisplayHighScoreWire(td::SceneObject& line) {
    SwingLineAroundPivot(line, Object().Position(), Object().LocalScale().x * -70.0f);
}
