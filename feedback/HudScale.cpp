#include "feedback/HudScale.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

void HudScale::LateUpdate() {
    if (!view || referenceSize <= 0) return;
    const float k = view->OrthographicSize() / referenceSize;
    // Set only when it changes: a re-scale tells the whole HUD below that it moved.
    const td::Vec3 scale{k, k, 1};
    if (Object().LocalScale() != scale) Object().SetLocalScale(scale);
}
