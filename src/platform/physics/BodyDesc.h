#pragma once
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/ShapeDesc.h"

namespace bf {

// Static and kinematic bodies are placed by the caller (SetTransform); dynamic ones are integrated by
// the world and read back (GetTransform).
enum class BodyKind { Static, Kinematic, Dynamic };

struct BodyDesc {
    ShapeDesc shape;
    BodyKind kind = BodyKind::Static;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};       // applied to the shape; spheres take the largest axis, capsules and cylinders max(x, z) as radius
    float mass = 1.0f;           // dynamic only, > 0
    bool useGravity = true;      // dynamic only
    bool isTrigger = false;      // reports contacts, takes and gives no contact response
    uint32_t layer = 0;          // 0..31: the bit of a ray cast's layer mask that selects this body
    float friction = 0.6f;
    float restitution = 0.0f;
    float rollingFriction = 0.01f;  // resists rolling and spinning in contact, so capsules and spheres come to rest
    float linearDamping = 0.0f;  // fraction of velocity lost per second
    float angularDamping = 0.05f;
    uint64_t userData = 0;       // opaque; handed back by ray casts and trigger contacts
};

}  // namespace bf
