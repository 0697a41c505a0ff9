/*
 * Handles the layers and the score line of a piece that crosses itself. Laying the piece sets its
 * own physics layer and puts the other-layer objects on the opposite one; leaving it moves those
 * objects to a third layer, and washing it out restores the lower layer setup.
 */
#include "track/HalfTurnRoad.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsLayers.h"

std::string HalfTurnRoad::OtherLayer(const std::string& sortingLayer) {
    return sortingLayer == kUpperLayer ? kLowerLayer : kUpperLayer;
}

void HalfTurnRoad::DisplayHighScoreWire(td::SceneObject& line) {
    // The swing starts 4.25 * 1.278, about 5.43, up from the piece's origin, not at the origin as
    // on a quarter turn.
    const td::Vec3 start = Object().Position() + td::Vec3{Object().Up() * (4.25f * 1.278f), 0};
    SwingLineAroundPivot(line, start, Object().LocalScale().x * -150.0f);
}

void HalfTurnRoad::TransformSortLayer(const std::string& sortingLayer) {
    // The crossing patches swap which leg shows on top; the renderers keep their layers.
    const bool high = sortingLayer == kUpperLayer;
    if (EnterRoad) EnterRoad->SetLocalRotation(high ? 270.0f : 0.0f);
    if (ExitRoad) ExitRoad->SetLocalRotation(high ? 90.0f : 0.0f);
    SetPhysicsLayer(sortingLayer);
    const int other = td::PhysicsLayers::NameToLayer(OtherLayer(sortingLayer));
    // An unknown layer name gives a negative number, and the objects then keep the layer they
    // have.
    for (td::SceneObject* o : otherLayerObjects)
        if (o && other >= 0) o->SetLayer(other);
}

void HalfTurnRoad::OnCarExit() {
    RoadObject::OnCarExit();
    const int left = td::PhysicsLayers::NameToLayer(kLeftLayer);
    for (td::SceneObject* o : otherLayerObjects)
        if (o) o->SetLayer(left);
}

void HalfTurnRoad::WashOut() {
    CurvedRoad::WashOut();
    // Besides the patches, this brings back the objects that OnCarExit moved to the left layer.
    TransformSortLayer(kLowerLayer);
}
