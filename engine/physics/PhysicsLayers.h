#pragma once
// Named physics layers and the matrix of which layers meet. A collider's layer
// is its own scene object's layer (SceneObject::Layer(), not inherited).
//
// Default matrix (symmetric):
//   Default      meets Default, Road, OverRoad, Car, OverCar and any unnamed layer
//   Road         meets Default, Car
//   OverRoad     meets Default, OverCar
//   DeactiveRoad meets nothing (a piece the car has left)
//   Car          meets Default, Road
//   OverCar      meets Default, OverRoad (a car on the upper leg of a crossing)
//   UI           meets nothing
// Cars do not meet each other. Unnamed layers meet only Default until configured.
#include <cstdint>
#include <string_view>

namespace td {

class PhysicsLayers {
public:
    static constexpr int kMaxLayers = 32;
    static constexpr int kDefault = 0;
    static constexpr int kRoad = 1;
    static constexpr int kOverRoad = 2;
    static constexpr int kDeactiveRoad = 3;
    static constexpr int kCar = 4;
    static constexpr int kOverCar = 5;
    static constexpr int kUI = 6;

    // -1 (logged) for a name no layer has.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed or out-of-range layer.
    static std::string_view LayerToName(int layer);
    // Names a free layer; false (logged) when the index is out of range, taken, or the name is in use.
    static bool DefineLayer(int layer, std::string_view name);

    static void SetCollision(int a, int b, bool collide);
    static bool ShouldCollide(int a, int b);
    // Bit i set when `layer` meets layer i.
    static std::uint32_t CollisionMask(int layer);

    // Back to the names and matrix above (tests use it to undo their changes).
    static void ResetToDefaults();
    // Changes whenever the matrix changes, so worlds know to re-filter.
    static unsigned Version();
};

} // namespace td
