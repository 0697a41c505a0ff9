/*
 * Supplies a box collider; resizing takes effect at the next physics step.
 */
#include "engine/physics/BoxCollider2D.h"

namespace td {

void BoxCollider2D::SetSize(Vec2 s) {
    size_ = s;
    MarkShapeDirty();
}

void BoxCollider2D::BuildShapes() {
    AddBox(Offset(), size_);
}

} // namespace td
