/*
 * Builds the layer names and collision matrix first, then the drawing order, and stores each as
 * the engine's default.
 */
#include "common/GameLayers.h"
#include "engine/render/SortingLayers.h"

void GameLayers::Register() {
    using td::PhysicsLayers;
    // Starting from the defaults keeps a repeated call from building on earlier edits.
    PhysicsLayers::ResetToDefaults();
    const struct {
        int layer;
        const char* name;
    } names[] = {{kRoad, "Road"}, {kOverRoad, "OverRoad"}, {kDeactiveRoad, "DeactiveRoad"},
                 {kCar, "Car"},   {kOverCar, "OverCar"},   {kUI, "UI"}};
    for (const auto& n : names)
        if (PhysicsLayers::LayerToName(n.layer) != n.name) PhysicsLayers::DefineLayer(n.layer, n.name);
    // Default is opened to the other layers here; the two car and road pairs follow separately.
    for (int i = 0; i < kMaxLayers; ++i)
        PhysicsLayers::SetCollision(kDefault, i, i != kDeactiveRoad && i != kUI);
    PhysicsLayers::SetCollision(kCar, kRoad, true);
    PhysicsLayers::SetCollision(kOverCar, kOverRoad, true);
    PhysicsLayers::KeepAsDefaults();

    td::SortingLayers::Configure(
        {"Background", "Default", "Road", "Car", "OverRoad", "OverCar", "Effects", "UIWorld", "Overlay"});
    td::SortingLayers::KeepAsDefault();
}
