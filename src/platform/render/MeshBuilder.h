#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"

namespace bf {

// Collects triangles for a procedural mesh. Faceted triangles get their own three vertices with the
// face normal; smooth ones share indexed vertices. Orientation helpers take a hint that points out of
// the surface and flip the winding to match, so that builders only need to know which way is out.
// Triangles are seen from the side where their vertices run clockwise (left-handed, y up).
class MeshBuilder {
public:
    MeshBuilder() = default;
    // A builder that keeps no triangles, only counts them (the same ones, degenerate slivers left
    // out): what checking a shape's parameters needs, without the mesh. Build is not for it.
    static MeshBuilder CountingOnly()
    {
        MeshBuilder b;
        b.countOnly = true;
        return b;
    }
    size_t TriangleCount() const { return countOnly ? countedTriangles : triangles.size() / 3; }

    void Tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color);
    void TriFacing(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward, glm::vec4 color);
    // a, b, c, d go round the quad's edge in either direction.
    void QuadFacing(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward, glm::vec4 color);
    // Both sides, for thin cloth and blades that are seen from either side.
    void QuadTwoSided(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color);

    int Vertex(glm::vec3 p, glm::vec3 n, glm::vec4 color);
    void SmoothTri(int a, int b, int c);

    // An axis-aligned box with its own face colours.
    void Box(glm::vec3 center, glm::vec3 size, glm::vec4 color);
    // A box with arbitrary axes: ax, ay, az are half-extent vectors (they need not be orthogonal, but
    // must form a non-degenerate frame; orientation is taken from the hints). Without caps the two
    // faces across ax are left out (the ends of a beam that others cover).
    void OrientedBox(glm::vec3 c, glm::vec3 ax, glm::vec3 ay, glm::vec3 az, glm::vec4 color, bool caps = true);
    // A square beam between two points.
    void Beam(glm::vec3 p0, glm::vec3 p1, float width, float depth, glm::vec4 color, bool caps = true);
    // A closed prism between two horizontal rings (bottom radius r0 at y0, top r1 at y1), faceted.
    void Prism(glm::vec3 base, float r0, float r1, float y0, float y1, int segments, glm::vec4 color,
               float phase = 0.0f, bool capBottom = true, bool capTop = true);
    // A faceted icosphere, optionally squashed or jittered by the caller through `shape`.
    void Icosphere(glm::vec3 center, float radius, int subdivisions, glm::vec4 color,
                   const std::function<glm::vec3(glm::vec3)>& shape = nullptr,
                   const std::function<glm::vec4(int)>& faceColor = nullptr);
    static void IcosphereUnit(int subdivisions, std::vector<glm::vec3>* verts, std::vector<glm::ivec3>* faces);

    // Rotates everything added since vertex `from` (a rotation only, so winding and normals stay valid).
    void Rotate(size_t from, const glm::mat3& rotation);

    // Hands the triangles over as a mesh: the tint multiplies every vertex colour and the offset moves
    // every vertex. Vertex colours that all came out white are dropped unless `keepColors`.
    std::shared_ptr<Mesh> Build(glm::vec4 tint, glm::vec3 offset, bool keepColors);

    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colors;
    std::vector<int> triangles;

private:
    bool countOnly = false;
    size_t countedTriangles = 0;
};

// The colour helpers of shape builders: an opaque colour, and a colour made darker or lighter.
inline glm::vec4 Rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }
inline glm::vec4 Shade(glm::vec4 color, float factor) { return {glm::clamp(glm::vec3(color) * factor, 0.0f, 1.0f), color.w}; }

}  // namespace bf
