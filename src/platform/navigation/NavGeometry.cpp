/*
 * Gathers meshes, boxes and cylinders into one world-space triangle list, and keeps boxes and
 * cylinders also as solids for a point-inside test. AddBox and AddCylinder lay out points in local
 * units, transform them and pass each face to AddFacing, which settles its winding; AddSolidBounds
 * then stores the volume with its world bounds and inverse matrix. Contains takes a world point
 * back through that inverse and tests it against the untransformed shape.
 */
#include "platform/navigation/NavGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/matrix.hpp>

namespace bf {

namespace {

// The w of 1 lets the translation apply. The resulting w is dropped, so m must be affine, not a
// projection.
glm::vec3 TransformPoint(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

}  // namespace

bool NavSolid::Contains(const glm::vec3& worldPoint) const
{
    // Testing in local space handles rotation and scale alike. A box of size 2 scaled by 2 holds
    // world x = 1.5 (local 0.75) but not x = 2 (local 1): the comparisons are strict, so the
    // surface counts as outside.
    glm::vec3 p = TransformPoint(worldToLocal, worldPoint) - center;
    if (kind == NavSolidKind::Box)
        return std::abs(p.x) < halfExtents.x && std::abs(p.y) < halfExtents.y && std::abs(p.z) < halfExtents.z;
    return std::abs(p.y) < halfHeight && p.x * p.x + p.z * p.z < radius * radius;
}

void NavGeometry::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    // Three floats make a vertex: with 18 floats stored, the next vertex index is 6.
    int first = int(vertices.size() / 3);
    for (const glm::vec3& v : {a, b, c}) {
        vertices.push_back(v.x);
        vertices.push_back(v.y);
        vertices.push_back(v.z);
    }
    triangles.push_back(first);
    triangles.push_back(first + 1);
    triangles.push_back(first + 2);
}

void NavGeometry::AddMesh(std::span<const glm::vec3> meshVertices, std::span<const uint32_t> indices,
                          const glm::mat4& transform)
{
    // The mesh's indices count from its own first vertex; with 6 vertices already held, its index
    // 2 becomes 8.
    int first = int(vertices.size() / 3);
    for (const glm::vec3& v : meshVertices) {
        glm::vec3 w = TransformPoint(transform, v);
        vertices.push_back(w.x);
        vertices.push_back(w.y);
        vertices.push_back(w.z);
    }
    // A trailing partial triangle or an index past the end is dropped rather than read out of bounds.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] >= meshVertices.size() || indices[i + 1] >= meshVertices.size() ||
            indices[i + 2] >= meshVertices.size())
            continue;
        // The order of the indices is kept as given; only box and cylinder faces are oriented by
        // AddFacing.
        triangles.push_back(first + int(indices[i]));
        triangles.push_back(first + int(indices[i + 1]));
        triangles.push_back(first + int(indices[i + 2]));
    }
}

// Only the sign of the dot product counts, so outward needs neither unit length nor to be an exact
// normal. Swapping b and c reverses the cross product; a dot of zero, as for a face without area,
// keeps the order given.
void NavGeometry::AddFacing(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& outward)
{
    // A mirroring transform (negative scale) flips winding; orient by the world-space outward direction.
    if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f)
        AddTriangle(a, c, b);
    else
        AddTriangle(a, b, c);
}

void NavGeometry::AddSolidBounds(NavSolid& solid, const glm::mat4& transform, std::span<const glm::vec3> localCorners)
{
    // Starts inside out, so the first corner sets both ends. For a rotated volume the result is
    // looser than the shape; it narrows the search, and Contains decides.
    solid.boundsMin = glm::vec3(INFINITY);
    solid.boundsMax = glm::vec3(-INFINITY);
    for (const glm::vec3& corner : localCorners) {
        glm::vec3 w = TransformPoint(transform, corner);
        solid.boundsMin = glm::min(solid.boundsMin, w);
        solid.boundsMax = glm::max(solid.boundsMax, w);
    }
    // A collapsed transform has no volume and no inverse; its faces still go in, its solid does not.
    float det = glm::determinant(glm::mat3(transform));
    // The determinant is the factor by which the transform scales volume: a uniform scale of 0.001
    // gives about 1e-9 and passes, 0.00001 gives about 1e-15 and does not.
    if (std::isfinite(det) && std::abs(det) > 1e-12f) {
        solid.worldToLocal = glm::inverse(transform);
        solids.push_back(solid);
    }
}

void NavGeometry::AddBox(const glm::mat4& transform, const glm::vec3& size, const glm::vec3& center)
{
    glm::vec3 h = glm::abs(size) * 0.5f;
    std::array<glm::vec3, 8> local;
    std::array<glm::vec3, 8> world;
    for (int i = 0; i < 8; i++) {
        // Bits 0, 1 and 2 of i pick the positive side in x, y and z: corner 5 is +x, -y, +z.
        local[i] = center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        world[i] = TransformPoint(transform, local[i]);
    }
    glm::vec3 worldCenter = TransformPoint(transform, center);
    // Each face as four corner indices in order around it, so (0, 1, 2) and (0, 2, 3) cover it.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    // Corners 0, 2, 6 and 4 all have bit 0 clear, so the first face is the -x side.
    for (const auto& f : kFaces) {
        glm::vec3 faceCenter = (world[f[0]] + world[f[1]] + world[f[2]] + world[f[3]]) * 0.25f;
        glm::vec3 outward = faceCenter - worldCenter;
        AddFacing(world[f[0]], world[f[1]], world[f[2]], outward);
        AddFacing(world[f[0]], world[f[2]], world[f[3]], outward);
    }
    NavSolid solid;
    solid.kind = NavSolidKind::Box;
    solid.center = center;
    solid.halfExtents = h;
    AddSolidBounds(solid, transform, local);
}

void NavGeometry::AddCylinder(const glm::mat4& transform, float radius, float height, const glm::vec3& center,
                              int segments)
{
    segments = std::max(segments, 3);
    float r = std::abs(radius);
    float hh = std::abs(height) * 0.5f;
    glm::vec3 top = TransformPoint(transform, center + glm::vec3(0, hh, 0));
    glm::vec3 bottom = TransformPoint(transform, center - glm::vec3(0, hh, 0));
    glm::vec3 worldCenter = TransformPoint(transform, center);
    std::vector<glm::vec3> ringTop(static_cast<size_t>(segments));
    std::vector<glm::vec3> ringBottom(static_cast<size_t>(segments));
    for (int i = 0; i < segments; i++) {
        // The ring points lie on the circle, so the faces run slightly inside the round solid that
        // Contains tests.
        float angle = glm::two_pi<float>() * float(i) / float(segments);
        glm::vec3 offset(r * std::cos(angle), 0.0f, r * std::sin(angle));
        ringTop[size_t(i)] = TransformPoint(transform, center + offset + glm::vec3(0, hh, 0));
        ringBottom[size_t(i)] = TransformPoint(transform, center + offset - glm::vec3(0, hh, 0));
    }
    for (int i = 0; i < segments; i++) {
        size_t a = size_t(i);
        // Wraps to close the ring: with 32 segments, the last one joins point 31 to point 0.
        size_t b = size_t((i + 1) % segments);
        // Each segment adds four triangles, one per cap and two for the side, so 32 segments make
        // 128.
        AddFacing(top, ringTop[a], ringTop[b], top - worldCenter);
        AddFacing(bottom, ringBottom[a], ringBottom[b], bottom - worldCenter);
        glm::vec3 sideMid = (ringTop[a] + ringTop[b] + ringBottom[a] + ringBottom[b]) * 0.25f;
        glm::vec3 outward = sideMid - worldCenter;
        AddFacing(ringBottom[a], ringTop[a], ringTop[b], outward);
        AddFacing(ringBottom[a], ringTop[b], ringBottom[b], outward);
    }
    NavSolid solid;
    solid.kind = NavSolidKind::Cylinder;
    solid.center = center;
    solid.radius = r;
    solid.halfHeight = hh;
    // Corners of the box around the full circle; bounds from the ring points could cut off the
    // curve between them.
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 8; i++)
        corners[size_t(i)] = center + glm::vec3(i & 1 ? r : -r, i & 2 ? hh : -hh, i & 4 ? r : -r);
    AddSolidBounds(solid, transform, corners);
}

void NavGeometry::Clear()
{
    // The solids must go too: a bake clears floors inside them, so a leftover one could cut a hole
    // in the next mesh.
    vertices.clear();
    triangles.clear();
    solids.clear();
}

}  // namespace bf
