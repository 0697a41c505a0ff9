#pragma once
// Keeps what hangs under it the same size on screen while the camera zooms: a
// world-space overlay fixed to the camera would otherwise shrink whenever the
// view widens (level transitions, the end of a run).
#include "engine/core/Component.h"

namespace td {
class Camera;
}

class HudScale : public td::Component {
public:
    td::Camera* view = nullptr;
    // The camera size at which the overlay is laid out.
    float referenceSize = 8.5f;

    void LateUpdate() override;
};
