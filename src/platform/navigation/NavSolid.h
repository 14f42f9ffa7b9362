#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace bf {

enum class NavSolidKind { Box, Cylinder };

// A collider's volume. Recast sees only surfaces, so the ground under a raised platform would bake as a closed
// pocket that snapping could reach; floors strictly inside a solid are not walkable.
struct NavSolid {
    NavSolidKind kind = NavSolidKind::Box;
    glm::mat4 worldToLocal{1.0f};
    glm::vec3 center{0.0f};       // local
    glm::vec3 halfExtents{0.0f};  // box
    float radius = 0.0f;          // cylinder, along local y
    float halfHeight = 0.0f;      // cylinder
    glm::vec3 boundsMin{0.0f};    // world
    glm::vec3 boundsMax{0.0f};    // world

    bool Contains(const glm::vec3& worldPoint) const;
};

}  // namespace bf
