#pragma once
// Scenery behind the road: soft shapes at two depths that drift past at a fraction of the
// camera's motion, wrapped around the view so the layer never runs out. They are tinted a
// little lighter than the camera's background colour, so they stay in the colour level's family
// and darken with it in fever. Built once; a frame only moves them (and recolours them while
// the background changes).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include <array>

namespace td {
class Engine;
class SceneObject;
class SpriteRenderer;
} // namespace td

class ParallaxScenery : public td::Component {
public:
    static constexpr int kShapes = 14;
    // The repeating tile, centred on the camera: wider and taller than the widest view plus the
    // largest shape, so no shape pops in or out on screen.
    static constexpr float kTileW = 19.0f, kTileH = 29.0f;

    // Creates the layer's object and its shapes.
    static ParallaxScenery* Build(td::Engine& e);

    // How far a shape at `depth` (0 far .. 1 near) moves for a unit of camera motion.
    static float Factor(float depth);
    // A shape's offset from the camera: its base place moved against the camera by `factor`,
    // wrapped into the tile around the camera.
    static td::Vec2 Offset(td::Vec2 base, td::Vec2 camera, float factor);
    // A shape's colour over a background colour: the same hue, a little lighter.
    static td::Color ShapeColor(td::Color background, float alpha);

    void LateUpdate() override;

private:
    struct Shape {
        td::SceneObject* object = nullptr;
        td::SpriteRenderer* renderer = nullptr;
        td::Vec2 base{};
        float depth = 0;
        float alpha = 0;
    };
    std::array<Shape, kShapes> shapes_{};
    td::Color background_{-1, -1, -1, -1};
};
