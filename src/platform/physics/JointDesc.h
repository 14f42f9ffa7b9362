#pragma once
#include <glm/vec3.hpp>

#include "platform/physics/PhysicsId.h"

namespace bf {

enum class JointKind {
    Ball,       // free rotation about the pivot
    Hinge,      // rotation about axis only, within [lowerAngleDegrees, upperAngleDegrees]
    ConeTwist,  // axis swings within a cone and twists within a span
};

// Pivot and axis are in world space at the moment the joint is added; both bodies keep them from then on,
// and angles are measured from the two bodies' relative pose at that moment.
struct JointDesc {
    JointKind kind = JointKind::Ball;
    BodyId bodyA;
    BodyId bodyB;
    glm::vec3 pivot{0.0f};
    glm::vec3 axis{1.0f, 0.0f, 0.0f};  // hinge axis; cone-twist twist axis
    float lowerAngleDegrees = -90.0f;  // hinge
    float upperAngleDegrees = 90.0f;   // hinge
    float swingSpanDegrees = 45.0f;    // cone-twist: half-angle of the cone
    float twistSpanDegrees = 30.0f;    // cone-twist: half of the twist range
};

}  // namespace bf
