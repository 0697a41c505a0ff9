#pragma once
// A curve of (time, value) keys with linear interpolation between them and the
// end values held outside.
#include "engine/core/Math.h"
#include <vector>

struct AnimationCurve {
    std::vector<td::Vec2> keys; // sorted by time

    bool Empty() const { return keys.empty(); }
    float Evaluate(float t) const {
        if (keys.empty()) return 0;
        if (t <= keys.front().x) return keys.front().y;
        if (t >= keys.back().x) return keys.back().y;
        for (std::size_t i = 1; i < keys.size(); ++i)
            if (t <= keys[i].x) {
                const td::Vec2 a = keys[i - 1], b = keys[i];
                float span = b.x - a.x;
                return span > 0 ? a.y + (b.y - a.y) * (t - a.x) / span : b.y;
            }
        return keys.back().y;
    }
};
