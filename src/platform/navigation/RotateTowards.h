#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace bf {

// Turns current about the world y axis, by at most degreesPerSecond * dt, towards facing along the
// horizontal part of velocity (forward is rotation * +z). Any tilt of current is levelled on the way.
// A velocity with no horizontal part leaves current as it is.
glm::quat RotateTowards(const glm::quat& current, const glm::vec3& velocity, float degreesPerSecond, float dt);

}  // namespace bf
