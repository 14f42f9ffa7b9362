/*
 * Short builders for the body descriptions used in physics tests, setting the shape, kind,
 * position and user data and leaving the other fields at their defaults.
 */
#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/BodyDesc.h"

namespace bf::test {

inline BodyDesc BoxBody(BodyKind kind, const glm::vec3& position, const glm::vec3& size, uint64_t userData = 0)
{
    BodyDesc d;
    d.shape.kind = ShapeKind::Box;
    d.shape.size = size;
    d.kind = kind;
    d.position = position;
    d.userData = userData;
    return d;
}

inline BodyDesc SphereBody(BodyKind kind, const glm::vec3& position, float radius, uint64_t userData = 0)
{
    BodyDesc d;
    d.shape.kind = ShapeKind::Sphere;
    d.shape.radius = radius;
    d.kind = kind;
    d.position = position;
    d.userData = userData;
    return d;
}

// The height is the total, caps included: radius 0.5 and height 3 put the cap centres 1 above and
// below the middle.
inline BodyDesc CapsuleBody(BodyKind kind, const glm::vec3& position, float radius, float height, uint64_t userData = 0)
{
    BodyDesc d;
    d.shape.kind = ShapeKind::Capsule;
    d.shape.radius = radius;
    d.shape.height = height;
    d.kind = kind;
    d.position = position;
    d.userData = userData;
    return d;
}

// Takes and returns a copy, so it can wrap another builder's result.
inline BodyDesc Trigger(BodyDesc d)
{
    d.isTrigger = true;
    return d;
}

inline BodyDesc OnLayer(BodyDesc d, uint32_t layer)
{
    d.layer = layer;
    return d;
}

}  // namespace bf::test
