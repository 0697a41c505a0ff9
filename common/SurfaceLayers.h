#pragma once
// The layers of a piece of ground that things laid on it follow: its physics
// layer and the sorting layer it is drawn on (road pieces answer).
#include <string>

class SurfaceLayers {
public:
    virtual ~SurfaceLayers() = default;
    virtual int PhysicsLayer() const = 0;
    virtual std::string GetSortingLayerName() const = 0;
};
