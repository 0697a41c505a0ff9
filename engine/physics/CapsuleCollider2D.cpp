/*
 * Builds a capsule from a box and two end circles, while the setters only mark the shape for
 * rebuilding.
 */
#include "engine/physics/CapsuleCollider2D.h"
#include <algorithm>
#include <cmath>

namespace td {

void CapsuleCollider2D::SetSize(Vec2 s) {
    size_ = s;
    MarkShapeDirty();
}

void CapsuleCollider2D::SetDirection(Direction d) {
    direction_ = d;
    MarkShapeDirty();
}

void CapsuleCollider2D::BuildShapes() {
    bool vertical = direction_ == Direction::Vertical;
    float across = std::fabs(vertical ? size_.x : size_.y);
    float along = std::fabs(vertical ? size_.y : size_.x);
    float radius = across * 0.5f;
    // A capsule no longer than it is wide is just its end circle.
    float straight = std::max(0.0f, along - across);
    Vec2 c = Offset();
    if (straight <= 1e-4f) {
        AddCircle(c, radius);
        return;
    }
    // A vertical capsule of 0.5 by 1.0 has radius 0.25 and straight 0.5: the box is 0.5 by 0.5 and
    // the circles sit 0.25 above and below the centre.
    Vec2 axis = vertical ? Vec2{0, straight * 0.5f} : Vec2{straight * 0.5f, 0};
    AddBox(c, vertical ? Vec2{across, straight} : Vec2{straight, across});
    AddCircle(c + axis, radius);
    AddCircle(c - axis, radius);
}

} // namespace td
