#pragma once
#include <cstdint>
#include <span>
#include <vector>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/navigation/NavSolid.h"

namespace bf {

// The triangle soup a navigation mesh is baked from, in world coordinates. A triangle's front is where
// cross(b - a, c - a) points (clockwise as seen from the front in our left-handed frame); only
// triangles facing up within the slope limit are walkable.
class NavGeometry {
public:
    void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
    // indices: three per triangle into vertices, which transform takes to world space.
    void AddMesh(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices, const glm::mat4& transform);
    // All faces, wound outwards, and the volume as a solid. transform is the collider's world matrix
    // (scale included); size and center are in its local units.
    void AddBox(const glm::mat4& transform, const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f));
    // Standing along local y.
    void AddCylinder(const glm::mat4& transform, float radius, float height, const glm::vec3& center = glm::vec3(0.0f),
                     int segments = 32);
    void Clear();

    bool IsEmpty() const { return triangles.empty(); }
    int TriangleCount() const { return int(triangles.size() / 3); }
    const std::vector<float>& Vertices() const { return vertices; }  // x, y, z per vertex
    const std::vector<int>& Triangles() const { return triangles; }  // three vertex indices per triangle
    const std::vector<NavSolid>& Solids() const { return solids; }

private:
    void AddFacing(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& outward);
    void AddSolidBounds(NavSolid& solid, const glm::mat4& transform, std::span<const glm::vec3> localCorners);

    std::vector<float> vertices;
    std::vector<int> triangles;
    std::vector<NavSolid> solids;
};

}  // namespace bf
