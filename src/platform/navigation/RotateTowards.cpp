/*
 * Builds the upright rotation that faces along the velocity, measures the angle left to it, and
 * slerps by the share of that angle this step allows.
 */
#include "platform/navigation/RotateTowards.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace bf {

namespace {

constexpr float kMinHorizontalSpeed = 1e-4f;

}  // namespace

glm::quat RotateTowards(const glm::quat& current, const glm::vec3& velocity, float degreesPerSecond, float dt)
{
    float horizontal = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    if (horizontal < kMinHorizontalSpeed)
        return current;
    glm::quat target = glm::angleAxis(std::atan2(velocity.x, velocity.z), glm::vec3(0.0f, 1.0f, 0.0f));
    glm::quat from = glm::normalize(current);
    // The short way round: q and -q are the same rotation.
    if (glm::dot(from, target) < 0.0f)
        target = -target;
    // The dot product is the cosine of half the angle; the clamp stops rounding just past 1 from
    // making acos return NaN.
    float remaining = 2.0f * std::acos(std::clamp(glm::dot(from, target), -1.0f, 1.0f));
    float step = glm::radians(std::max(degreesPerSecond, 0.0f)) * std::max(dt, 0.0f);
    if (remaining <= step || remaining <= 0.0f)
        return target;
    // With 90 degrees left and a step of 18, the share is 0.2.
    return glm::normalize(glm::slerp(from, target, step / remaining));
}

}  // namespace bf
