#pragma once
#include <cstdint>
#include <glm/vec3.hpp>

#include "platform/physics/PhysicsId.h"

namespace bf {

struct RaycastHit {
    BodyId body;
    uint64_t userData = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // unit, facing the ray's origin
    float distance = 0.0f;   // from the origin along the normalised direction
};

}  // namespace bf
