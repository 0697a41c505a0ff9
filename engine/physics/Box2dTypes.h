#pragma once
// Our physics types to and from Box2D's, in one place for the physics files that
// talk to Box2D.
#include "engine/core/Math.h"
#include "engine/physics/RigidBody2D.h"
#include <box2d/box2d.h>

namespace td {

inline b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}

inline Vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

inline b2BodyType ToB2(BodyType t) {
    switch (t) {
    case BodyType::Kinematic:
        return b2_kinematicBody;
    case BodyType::Static:
        return b2_staticBody;
    default:
        return b2_dynamicBody;
    }
}

} // namespace td
