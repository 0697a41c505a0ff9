/*
 * Rescales the object after each frame's updates: camera size 17 over 8.5 gives 2.
 */
#include "feedback/HudScale.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

void HudScale::LateUpdate() {
    if (!view || referenceSize <= 0) return;
    const float k = view->OrthographicSize() / referenceSize;
    Object().SetLocalScale(td::Vec3{k, k, 1});
}
