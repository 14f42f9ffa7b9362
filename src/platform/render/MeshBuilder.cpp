/*
 * Turns shape parameters into triangle lists. Faceted shapes go through QuadFacing and TriFacing,
 * which fix the winding, down to Tri, which drops slivers and stores three fresh vertices. Smooth
 * shapes call Vertex first and hand the returned indices to SmoothTri. Both paths append to the
 * same vectors, where positions, normals and colours run in parallel except while counting. Build
 * comes last, since it moves those vectors into the mesh.
 */
#include "platform/render/MeshBuilder.h"

#include <cmath>
#include <map>

namespace bf {
namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

// The cross product is the face normal, as long as twice the triangle's area. Slivers leave before
// the counting branch, so a counting builder arrives at the same number as one that stores.
void MeshBuilder::Tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color)
{
    const glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-12f) {
        return;  // degenerate slivers add nothing visible and would carry a NaN normal
    }
    if (countOnly) {
        ++countedTriangles;
        return;
    }
    const glm::vec3 unit = n / len;
    const int base = static_cast<int>(vertices.size());
    for (const glm::vec3& p : {a, b, c}) {
        vertices.push_back(p);
        normals.push_back(unit);
        colors.push_back(color);
    }
    triangles.insert(triangles.end(), {base, base + 1, base + 2});
}

// Compares the normal that the given order would yield with the hint. Only the sign matters, so
// outward need not be unit length or exact; a zero dot product leaves the order alone.
void MeshBuilder::TriFacing(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward, glm::vec4 color)
{
    if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f) {
        std::swap(b, c);
    }
    Tri(a, b, c, color);
}

// Splits along the diagonal from a to c. Each half picks its own winding, and a quad with two
// equal neighbouring corners loses one half in Tri.
void MeshBuilder::QuadFacing(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward, glm::vec4 color)
{
    TriFacing(a, b, c, outward, color);
    TriFacing(a, c, d, outward, color);
}

void MeshBuilder::QuadTwoSided(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color)
{
    Tri(a, b, c, color);
    Tri(a, c, d, color);
    Tri(a, c, b, color);
    Tri(a, d, c, color);
}

int MeshBuilder::Vertex(glm::vec3 p, glm::vec3 n, glm::vec4 color)
{
    vertices.push_back(p);
    if (countOnly) {
        // The positions alone: a smooth triangle is counted when it is no sliver.
        return static_cast<int>(vertices.size()) - 1;
    }
    normals.push_back(n);
    colors.push_back(color);
    return static_cast<int>(vertices.size()) - 1;
}

// The limit applies to the squared length, so it stands for a length of 1e-8. Counting returns
// before the winding check, since Vertex stores no normals in that mode; otherwise the sum of the
// three normals is the outward hint.
void MeshBuilder::SmoothTri(int a, int b, int c)
{
    const glm::vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    if (glm::dot(face, face) < 1e-16f) {
        return;
    }
    if (countOnly) {
        ++countedTriangles;
        return;
    }
    const glm::vec3 outward = normals[a] + normals[b] + normals[c];
    if (glm::dot(face, outward) < 0.0f) {
        std::swap(b, c);
    }
    triangles.insert(triangles.end(), {a, b, c});
}

void MeshBuilder::Box(glm::vec3 center, glm::vec3 size, glm::vec4 color)
{
    const glm::vec3 h = size * 0.5f;
    // For axis 0 and size (2, 4, 6), h is (1, 2, 3): the face centres lie 1 from the box centre
    // along x, du is (0, 2, 0) and dv is (0, 0, 3).
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = sign;
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            glm::vec3 du(0.0f), dv(0.0f);
            du[u] = h[u];
            dv[v] = h[v];
            const glm::vec3 c = center + n * h[axis];
            QuadFacing(c - du - dv, c + du - dv, c + du + dv, c - du + dv, n, color);
        }
    }
}

void MeshBuilder::Prism(glm::vec3 base, float r0, float r1, float y0, float y1, int segments, glm::vec4 color,
                        float phase, bool capBottom, bool capTop)
{
    for (int i = 0; i < segments; ++i) {
        const float a0 = phase + 2.0f * kPi * i / segments;
        const float a1 = phase + 2.0f * kPi * (i + 1) / segments;
        const glm::vec3 d0(std::cos(a0), 0.0f, std::sin(a0));
        const glm::vec3 d1(std::cos(a1), 0.0f, std::sin(a1));
        const glm::vec3 b0 = base + d0 * r0 + glm::vec3(0, y0, 0);
        const glm::vec3 b1 = base + d1 * r0 + glm::vec3(0, y0, 0);
        const glm::vec3 t0 = base + d0 * r1 + glm::vec3(0, y1, 0);
        const glm::vec3 t1 = base + d1 * r1 + glm::vec3(0, y1, 0);
        // Points at the middle of the wall segment. It has no vertical part, yet its sign is still
        // right for walls that lean.
        const glm::vec3 out = d0 + d1;
        if (r1 > 1e-6f) {
            QuadFacing(b0, b1, t1, t0, out, color);
        } else {
            TriFacing(b0, b1, t0, out, color);
        }
        const glm::vec3 cb = base + glm::vec3(0, y0, 0);
        const glm::vec3 ct = base + glm::vec3(0, y1, 0);
        // With y1 below y0 the cap at y0 is the upper one, so the two caps trade directions.
        const float down = y1 >= y0 ? -1.0f : 1.0f;
        if (capBottom && r0 > 1e-6f) {
            TriFacing(cb, b0, b1, glm::vec3(0, down, 0), color);
        }
        if (capTop && r1 > 1e-6f) {
            TriFacing(ct, t0, t1, glm::vec3(0, -down, 0), color);
        }
    }
}

void MeshBuilder::Icosphere(glm::vec3 center, float radius, int subdivisions, glm::vec4 color,
                            const std::function<glm::vec3(glm::vec3)>& shape,
                            const std::function<glm::vec4(int)>& faceColor)
{
    std::vector<glm::vec3> verts;
    std::vector<glm::ivec3> faces;
    IcosphereUnit(subdivisions, &verts, &faces);
    int faceIndex = 0;
    for (const glm::ivec3& f : faces) {
        glm::vec3 p[3];
        for (int k = 0; k < 3; ++k) {
            glm::vec3 v = verts[f[k]] * radius;
            // The shape function sees the point scaled, but before the centre is added. It runs
            // once for each corner of a face, so it must give equal results for equal input, or
            // neighbouring faces come apart.
            if (shape) {
                v = shape(v);
            }
            p[k] = center + v;
        }
        const glm::vec3 out = (p[0] + p[1] + p[2]) / 3.0f - center;
        TriFacing(p[0], p[1], p[2], out, faceColor ? faceColor(faceIndex) : color);
        ++faceIndex;
    }
}

void MeshBuilder::IcosphereUnit(int subdivisions, std::vector<glm::vec3>* verts, std::vector<glm::ivec3>* faces)
{
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    *verts = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (glm::vec3& v : *verts) {
        v = glm::normalize(v);
    }
    *faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
              {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Each pass cuts a face into four: 20 faces become 80, then 320, while 12 vertices become 42,
    // then 162.
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<int, int>, int> midpoints;
        auto mid = [&](int a, int b) {
            // The sorted pair lets both faces at an edge find the same midpoint, whichever way
            // each runs along it.
            const auto key = std::minmax(a, b);
            auto it = midpoints.find(key);
            if (it != midpoints.end()) {
                return it->second;
            }
            verts->push_back(glm::normalize((*verts)[a] + (*verts)[b]));
            const int index = static_cast<int>(verts->size()) - 1;
            midpoints.emplace(key, index);
            return index;
        };
        std::vector<glm::ivec3> next;
        next.reserve(faces->size() * 4);
        for (const glm::ivec3& f : *faces) {
            const int ab = mid(f.x, f.y), bc = mid(f.y, f.z), ca = mid(f.z, f.x);
            next.insert(next.end(), {{f.x, ab, ca}, {f.y, bc, ab}, {f.z, ca, bc}, {ab, bc, ca}});
        }
        *faces = std::move(next);
    }
}

std::shared_ptr<Mesh> MeshBuilder::Build(glm::vec4 tint, glm::vec3 offset, bool keepColors)
{
    auto mesh = std::make_shared<Mesh>();
    for (glm::vec3& v : vertices) {
        v += offset;
    }
    bool allWhite = true;
    for (glm::vec4& c : colors) {
        c *= tint;
        if (c != glm::vec4(1.0f)) {
            allWhite = false;
        }
    }
    mesh->vertices = std::move(vertices);
    mesh->triangles = std::move(triangles);
    mesh->normals = std::move(normals);
    if (keepColors || !allWhite) {
        mesh->colors = std::move(colors);
    }
    // The vectors were filled directly, past the setters that would raise the version.
    mesh->MarkChanged();
    return mesh;
}

void MeshBuilder::OrientedBox(glm::vec3 c, glm::vec3 ax, glm::vec3 ay, glm::vec3 az, glm::vec4 color, bool caps)
{
    const glm::vec3 axes[3] = {ax, ay, az};
    for (int k = caps ? 0 : 1; k < 3; ++k) {
        const glm::vec3 n = axes[k], u = axes[(k + 1) % 3], v = axes[(k + 2) % 3];
        for (float s : {-1.0f, 1.0f}) {
            const glm::vec3 f = c + n * s;
            QuadFacing(f - u - v, f + u - v, f + u + v, f - u + v, n * s, color);
        }
    }
}

void MeshBuilder::Beam(glm::vec3 p0, glm::vec3 p1, float width, float depth, glm::vec4 color, bool caps)
{
    // The end points must differ, as a zero length cannot be normalised.
    const glm::vec3 dir = p1 - p0;
    const glm::vec3 along = glm::normalize(dir);
    // Within about 26 degrees of vertical, up is too nearly parallel to the beam for a good cross
    // product, so x takes over. A beam along +x gets side (0, 0, -1) and other (0, 1, 0): width
    // runs along z, depth along y.
    const glm::vec3 ref = std::abs(along.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 side = glm::normalize(glm::cross(ref, along));
    const glm::vec3 other = glm::cross(along, side);
    OrientedBox((p0 + p1) * 0.5f, dir * 0.5f, side * width * 0.5f, other * depth * 0.5f, color, caps);
}

// Turns about the origin, so a part is best rotated before it is moved into place. For one part
// alone, from is the vertex count taken just before adding it.
void MeshBuilder::Rotate(size_t from, const glm::mat3& rotation)
{
    if (countOnly) {
        return;  // nothing kept to turn; its triangles were counted as they came
    }
    for (size_t i = from; i < vertices.size(); ++i) {
        vertices[i] = rotation * vertices[i];
        normals[i] = rotation * normals[i];
    }
}

}  // namespace bf
