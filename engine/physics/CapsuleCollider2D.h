#pragma once
// A capsule: a box between two half-circle ends, made of one box and two circle
// fixtures. Contacts are counted per collider, so it still reports once per entry.
#include "engine/physics/Collider2D.h"

namespace td {

class CapsuleCollider2D : public Collider2D {
public:
    enum class Direction { Vertical, Horizontal };

    CapsuleCollider2D() = default;
    CapsuleCollider2D(Vec2 size, Direction dir, bool trigger = false) : size_(size), direction_(dir) {
        SetIsTrigger(trigger);
    }

    // Full extent; the ends' radius is half the smaller side across the direction.
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 s);
    Direction GetDirection() const { return direction_; }
    void SetDirection(Direction d);

protected:
    void BuildShapes() override;

private:
    Vec2 size_{0.5f, 1.0f};
    Direction direction_ = Direction::Vertical;
};

} // namespace td
