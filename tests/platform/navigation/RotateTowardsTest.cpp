/*
 * Checks turning a rotation towards the direction of a velocity at a limited rate. Rotations are
 * built from and read back as yaw angles, so the expected results can be written in degrees.
 */
#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/navigation/RotateTowards.h"

namespace bf {
namespace {

// Yaw 0 looks along +z and 90 along +x. The result lies between -180 and 180, so a turn past 180
// comes back negative.
float YawDegrees(const glm::quat& q)
{
    glm::vec3 forward = q * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(forward.x, forward.z));
}

glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

TEST(RotateTowards, TurnsTheShortWayByAtMostTheRateAndLandsExactly)
{
    struct Case {
        const char* name;
        float fromYaw;
        glm::vec3 velocity;
        float degreesPerSecond;
        float dt;
        float expectedYaw;
    };
    const Case cases[] = {
        {"partial turn", 0.0f, {1, 0, 0}, 120.0f, 0.5f, 60.0f},        // +x is 90 degrees
        {"lands on target", 0.0f, {1, 0, 0}, 120.0f, 1.0f, 90.0f},
        {"short way across 180", 170.0f, {-0.5f, 0, -1}, 30.0f, 0.5f, -175.0f},  // target is about -153
        {"clockwise", 0.0f, {-1, 0, 1}, 90.0f, 0.25f, -22.5f},
        {"vertical part ignored", 0.0f, {0, -50, 1}, 10.0f, 1.0f, 0.0f},
        {"zero rate stays", 30.0f, {0, 0, -1}, 0.0f, 1.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The largest turn is rate times dt. From 170 at 30 degrees a second for 0.5 s that is 15,
        // giving 185, which reads as -175.
        glm::quat turned = RotateTowards(Yaw(c.fromYaw), c.velocity, c.degreesPerSecond, c.dt);
        EXPECT_NEAR(YawDegrees(turned), c.expectedYaw, 1e-3f);
        EXPECT_NEAR(glm::length(turned), 1.0f, 1e-5f);
    }
}

TEST(RotateTowards, StandingStillKeepsTheRotationAndTiltIsLevelled)
{
    glm::quat tilted = glm::angleAxis(0.5f, glm::vec3(1, 0, 0));
    glm::quat unchanged = RotateTowards(tilted, {0, 3, 0}, 360.0f, 1.0f);
    // Exact equality: with no horizontal velocity there is no heading, so the tilt must stay too.
    EXPECT_EQ(unchanged, tilted);
    glm::quat levelled = RotateTowards(tilted, {0, 0, 2}, 360.0f, 1.0f);
    glm::vec3 up = levelled * glm::vec3(0, 1, 0);
    // The y of the rotated up vector is the cosine of the tilt. It is about 0.88 for the starting
    // 0.5 radians and 1 when level.
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace bf
