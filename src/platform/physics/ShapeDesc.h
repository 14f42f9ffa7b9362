#pragma once
#include <glm/vec3.hpp>

namespace bf {

enum class ShapeKind { Box, Sphere, Capsule, Cylinder };

// Sizes are in the body's local units, before its scale. Capsules and cylinders stand along local y.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 size{1.0f};    // box: full size on each axis
    float radius = 0.5f;     // sphere, capsule, cylinder
    float height = 2.0f;     // capsule: tip to tip, at least 2 * radius; cylinder: full height
    glm::vec3 center{0.0f};  // the shape's centre in the body's local frame
};

}  // namespace bf
