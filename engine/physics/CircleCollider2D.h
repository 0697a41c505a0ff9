/*
 * Declares a circle collider with a local-space radius; under uneven scale it stays round, sized
 * by the larger axis scale.
 */
#pragma once
#include "engine/physics/Collider2D.h"

namespace td {

class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() = default;
    explicit CircleCollider2D(float radius, bool trigger = false) : radius_(radius) { SetIsTrigger(trigger); }

    float Radius() const { return radius_; }
    void SetRadius(float r);

protected:
    void BuildShapes() override;

private:
    float radius_ = 0.5f;
};

} // namespace td
