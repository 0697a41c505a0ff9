/*
 * Declares a box collider whose size is in the object's local space, so the object's scale
 * stretches the simulated box too.
 */
#pragma once
#include "engine/physics/Collider2D.h"

namespace td {

class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() = default;
    explicit BoxCollider2D(Vec2 size, bool trigger = false) : size_(size) { SetIsTrigger(trigger); }

    Vec2 Size() const { return size_; }
    void SetSize(Vec2 s);

protected:
    void BuildShapes() override;

private:
    Vec2 size_{1, 1};
};

} // namespace td
