/*
 * Connects a collider to its physics world and turns boxes and circles into Box2D fixtures.
 * Setters mark the shape dirty and queue the collider. At the next step the world sets buildXf_
 * and calls BuildShapes, whose AddBox and AddCircle calls place the pieces in the body's frame.
 * Without a world, changes are only stored.
 */
#include "engine/physics/Collider2D.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include <box2d/box2d.h>
#include <cmath>

namespace td {

void Collider2D::MarkShapeDirty() {
    shapeDirty_ = true;
    if (world_) world_->Queue(*this);
}

void Collider2D::PlacementChanged() {
    // The shape is not marked dirty: the world rebuilds it only if its placement relative to the
    // body changed.
    if (world_) world_->Queue(*this);
}

void Collider2D::SetIsTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    MarkShapeDirty();
}

void Collider2D::SetOffset(Vec2 o) {
    offset_ = o;
    MarkShapeDirty();
}

void Collider2D::SetDensity(float d) {
    density_ = d < 0 ? 0 : d;
    MarkShapeDirty();
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    return world_ && world_->IsTouching(*this, other);
}

void Collider2D::Awake() {
    // Lets a world created later find and adopt this collider.
    awoken_ = true;
    if (auto* w = PhysicsWorld::Find(*this)) w->Add(*this);
}

void Collider2D::OnEnable() {
    if (world_) world_->ColliderEnabled(*this);
}

void Collider2D::OnDisable() {
    if (world_) world_->ColliderDisabled(*this);
}

void Collider2D::OnDestroy() {
    if (world_) world_->Remove(*this);
}

void Collider2D::AddFixture(const b2Shape& shape) {
    if (world_) world_->CreateFixture(*this, shape);
}

void Collider2D::AddBox(Vec2 center, Vec2 size) {
    const Affine2D& xf = buildXf_;
    // Box2D cannot weld a polygon whose sides are shorter than its slop; such a box is left out.
    float w = xf.ApplyVector({size.x, 0}).Length();
    float h = xf.ApplyVector({0, size.y}).Length();
    float area = std::fabs(xf.Det() * size.x * size.y);
    // The test is negated so that NaN sizes are rejected too. The area check catches boxes sheared
    // almost flat although both sides are long enough.
    if (!(w > 2 * b2_linearSlop && h > 2 * b2_linearSlop && area > 4 * b2_linearSlop * b2_linearSlop)) {
        if (!warned_) Log::Warning("Box collider on \"" + Object().Name() + "\" is too small to simulate");
        warned_ = true;
        return;
    }
    Vec2 half = size * 0.5f;
    Vec2 corners[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
    b2Vec2 v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = xf.Apply(center + corners[i]);
        v[i] = {p.x, p.y};
    }
    b2PolygonShape shape;
    shape.Set(v, 4);
    AddFixture(shape);
}

void Collider2D::AddCircle(Vec2 center, float radius) {
    const Affine2D& xf = buildXf_;
    // The larger axis scale wins: radius 0.5 under a scale of 2 by 1 gives 1.0.
    float scale = std::max(Vec2{xf.a, xf.b}.Length(), Vec2{xf.c, xf.d}.Length());
    float r = std::fabs(radius) * scale;
    if (!(r > b2_linearSlop)) {
        if (!warned_) Log::Warning("Circle collider on \"" + Object().Name() + "\" is too small to simulate");
        warned_ = true;
        return;
    }
    Vec2 p = xf.Apply(center);
    b2CircleShape shape;
    shape.m_p = {p.x, p.y};
    shape.m_radius = r;
    AddFixture(shape);
}

} // namespace td
