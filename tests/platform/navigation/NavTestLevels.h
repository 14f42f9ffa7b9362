#pragma once
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"

namespace bf::test {

inline glm::mat4 At(const glm::vec3& position, const glm::quat& rotation = glm::quat(1, 0, 0, 0))
{
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
}

// A ground box of the given footprint whose top face is at y = 0.
inline NavGeometry FlatGround(float width, float depth)
{
    NavGeometry g;
    g.AddBox(At({0, -0.5f, 0}), {width, 1, depth});
    return g;
}

constexpr float kIslandX = 24.0f;
constexpr float kIslandRadius = 4.0f;
constexpr float kIslandHeight = 2.0f;

// A box ramp whose top face runs from bottom to top, width units wide.
inline void AddRamp(NavGeometry& g, const glm::vec3& bottom, const glm::vec3& top, float width)
{
    constexpr float kThickness = 0.2f;
    glm::vec3 along = top - bottom;
    float length = glm::length(along);
    float angle = std::atan2(along.y, std::abs(along.x));
    float sign = along.x >= 0.0f ? 1.0f : -1.0f;
    glm::quat rotation = glm::angleAxis(sign * angle, glm::vec3(0, 0, 1));
    glm::vec3 normal = rotation * glm::vec3(0, 1, 0);
    glm::vec3 center = (bottom + top) * 0.5f - normal * (kThickness * 0.5f);
    g.AddBox(At(center, rotation), {length, kThickness, width});
}

// The benchmark level: a 60 x 30 ground, two islands 2 high on it near the short ends, each reached
// by a ramp 2 wide from the ground on its inner side.
inline NavGeometry IslandLevel()
{
    NavGeometry g = FlatGround(60.0f, 30.0f);
    for (float side : {-1.0f, 1.0f}) {
        g.AddCylinder(At({side * kIslandX, kIslandHeight * 0.5f, 0}), kIslandRadius, kIslandHeight);
        float edge = side * (kIslandX - kIslandRadius);
        AddRamp(g, {edge - side * 5.5f, 0, 0}, {edge + side * 0.5f, kIslandHeight, 0}, 2.0f);
    }
    return g;
}


// Where a few agents crossing the level are after a while: two meshes that steer them alike have the
// same polygons under the same refs.
inline std::vector<glm::vec3> CrowdWalk(const NavMesh& mesh)
{
    NavCrowd crowd(mesh, 8, 1.0f);
    NavAgentParams params;
    params.radius = 0.4f;
    params.height = 1.0f;
    std::vector<NavAgentId> ids;
    for (int i = 0; i < 6; i++) {
        const float z = -6.0f + 2.4f * float(i);
        ids.push_back(crowd.AddAgent({-20.0f + float(i), 0.0f, z}, params));
        crowd.SetDestination(ids.back(), {kIslandX, 2.0f, -z});
    }
    for (int frame = 0; frame < 300; frame++)
        crowd.Update(1.0f / 60.0f);
    std::vector<glm::vec3> positions;
    for (NavAgentId id : ids)
        positions.push_back(crowd.GetPosition(id));
    return positions;
}

}  // namespace bf::test
