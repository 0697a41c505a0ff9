#pragma once
// Named physics layers and the matrix of which layers meet. A collider's layer
// is its own scene object's layer (SceneObject::Layer(), not inherited).
//
// The engine names only layer 0, "Default", which meets every layer; other
// layers are unnamed and meet only Default until configured. A game names its
// layers and sets its matrix at start-up, then keeps that as the defaults.
#include <cstdint>
#include <string_view>

namespace td {

class PhysicsLayers {
public:
    static constexpr int kMaxLayers = 32;
    static constexpr int kDefault = 0;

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

    // Back to the defaults: the engine's, or those kept by KeepAsDefaults (tests use it to undo
    // their changes).
    static void ResetToDefaults();
    // The current names and matrix become what ResetToDefaults returns to.
    static void KeepAsDefaults();
    // Changes whenever the matrix changes, so worlds know to re-filter.
    static unsigned Version();
};

} // namespace td
