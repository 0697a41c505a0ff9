/*
 * Supplies a circle collider; a new radius takes effect at the next physics step.
 */
#include "engine/physics/CircleCollider2D.h"

namespace td {

void CircleCollider2D::SetRadius(float r) {
    radius_ = r;
    MarkShapeDirty();
}

void CircleCollider2D::BuildShapes() {
    AddCircle(Offset(), radius_);
}

} // namespace td
