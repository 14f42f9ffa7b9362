/*
 * Generates the basic shapes with loops over angles and grid cells. The Build functions append to
 * the caller's builder, either through the faceted helpers that fix the winding or through Vertex
 * and SmoothTri for shared normals. The Make functions each run one of them on a fresh builder and
 * pass it to Finish. Capsules reuse the sphere, and cones and faceted cylinders the prism.
 */
#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace bf {
namespace {

constexpr float kPi = 3.14159265358979f;

// With a white tint and keepColors off, shapes built all in white end up without vertex colours.
std::shared_ptr<Mesh> Finish(MeshBuilder& b) { return b.Build(glm::vec4(1.0f), glm::vec3(0.0f), false); }

}  // namespace

void BuildBox(MeshBuilder& b, glm::vec3 size) { b.Box(glm::vec3(0.0f), size, glm::vec4(1.0f)); }

void BuildSphere(MeshBuilder& b, float radius, int segments, bool smooth, glm::vec3 center, float stretch,
                 glm::vec4 color, float phase)
{
    // stretch > 0 pulls the two hemispheres apart along y (a capsule's cylinder part).
    const int rings = std::max(2, segments / 2);
    // Ring 0 is the top pole and the last ring the bottom one. Rings above the equator rise by
    // half the stretch and those below sink by as much; a ring exactly on it stays put, which
    // needs an even ring count.
    auto point = [&](int ring, int seg, glm::vec3* normal) {
        const float theta = kPi * ring / rings;
        const float phi = phase + 2.0f * kPi * seg / segments;
        const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        *normal = n;
        const float shift = ring * 2 < rings ? stretch * 0.5f : (ring * 2 > rings ? -stretch * 0.5f : 0.0f);
        return center + n * radius + glm::vec3(0.0f, shift, 0.0f);
    };
    if (smooth) {
        // For a capsule the equator ring is doubled so the cylinder part gets its own quads.
        std::vector<std::vector<int>> index;
        // With an odd ring count no row sits on the equator, and the band across the middle
        // becomes the cylinder by itself.
        const bool split = stretch > 0.0f && rings % 2 == 0;
        for (int ring = 0; ring <= rings; ++ring) {
            const int copies = split && ring * 2 == rings ? 2 : 1;
            for (int copy = 0; copy < copies; ++copy) {
                std::vector<int> row;
                // The last column repeats the first one a full turn on, with its own vertices, so
                // the quads need no wrap-around.
                for (int seg = 0; seg <= segments; ++seg) {
                    glm::vec3 n;
                    glm::vec3 p = point(ring, seg, &n);
                    if (copies == 2) {
                        // Copy 0 goes up because rows are joined in order from the top. With
                        // radius 1 and stretch 2 the copies lie at y = 1 and y = -1, and the quads
                        // between them form the straight wall.
                        p.y += (copy == 0 ? 0.5f : -0.5f) * stretch;
                    }
                    row.push_back(b.Vertex(p, n, color));
                }
                index.push_back(std::move(row));
            }
        }
        for (size_t r = 0; r + 1 < index.size(); ++r) {
            for (int seg = 0; seg < segments; ++seg) {
                const int a = index[r][seg], c = index[r][seg + 1];
                const int d = index[r + 1][seg], e = index[r + 1][seg + 1];
                // In the top row a and c are the same point, so this triangle has no area there
                // and SmoothTri drops it.
                b.SmoothTri(a, c, e);
                b.SmoothTri(a, e, d);
            }
        }
        return;
    }
    // The equator is not doubled here: with an even ring count the two bands beside it share the
    // stretch.
    for (int ring = 0; ring < rings; ++ring) {
        for (int seg = 0; seg < segments; ++seg) {
            glm::vec3 n;
            const glm::vec3 p00 = point(ring, seg, &n), p01 = point(ring, seg + 1, &n);
            const glm::vec3 p10 = point(ring + 1, seg, &n), p11 = point(ring + 1, seg + 1, &n);
            const glm::vec3 out = (p00 + p01 + p10 + p11) * 0.25f - center;
            // At a pole two corners of the quad meet, so one triangle is enough.
            if (ring == 0) {
                b.TriFacing(p00, p11, p10, out, color);
            } else if (ring == rings - 1) {
                b.TriFacing(p00, p01, p10, out, color);
            } else {
                b.QuadFacing(p00, p01, p11, p10, out, color);
            }
        }
    }
}

void BuildCylinder(MeshBuilder& b, float radius, float height, int segments, bool smooth)
{
    if (!smooth) {
        b.Prism(glm::vec3(0.0f), radius, radius, -height * 0.5f, height * 0.5f, segments, glm::vec4(1.0f));
        return;
    }
    // The wall vertices carry radial normals, while the caps get vertices of their own from
    // TriFacing, which keeps the rim a sharp edge.
    std::vector<int> bottom, top;
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * kPi * i / segments;
        const glm::vec3 d(std::cos(a), 0.0f, std::sin(a));
        bottom.push_back(b.Vertex(d * radius - glm::vec3(0, height * 0.5f, 0), d, glm::vec4(1.0f)));
        top.push_back(b.Vertex(d * radius + glm::vec3(0, height * 0.5f, 0), d, glm::vec4(1.0f)));
    }
    for (int i = 0; i < segments; ++i) {
        b.SmoothTri(bottom[i], bottom[i + 1], top[i + 1]);
        b.SmoothTri(bottom[i], top[i + 1], top[i]);
    }
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * kPi * i / segments, a1 = 2.0f * kPi * (i + 1) / segments;
        const glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        const glm::vec3 up(0, height * 0.5f, 0);
        b.TriFacing(up, up + d0 * radius, up + d1 * radius, {0, 1, 0}, glm::vec4(1.0f));
        b.TriFacing(-up, -up + d0 * radius, -up + d1 * radius, {0, -1, 0}, glm::vec4(1.0f));
    }
}

void BuildCone(MeshBuilder& b, float radius, float height, int segments)
{
    // A top radius of 0 makes Prism close each segment with one triangle and leave out the upper
    // cap.
    b.Prism(glm::vec3(0.0f), radius, 0.0f, 0.0f, height, segments, glm::vec4(1.0f));
}

void BuildPlane(MeshBuilder& b, glm::vec2 size, int subdivisions)
{
    // The y of size runs along z. Size (4, 2) with 2 subdivisions gives x edges -2, 0, 2, z edges
    // -1, 0, 1 and 8 triangles. Neighbouring cells compute their common edge by the same formula,
    // so they meet without gaps.
    const glm::vec2 h = size * 0.5f;
    for (int i = 0; i < subdivisions; ++i) {
        for (int j = 0; j < subdivisions; ++j) {
            const float x0 = -h.x + size.x * i / subdivisions, x1 = -h.x + size.x * (i + 1) / subdivisions;
            const float z0 = -h.y + size.y * j / subdivisions, z1 = -h.y + size.y * (j + 1) / subdivisions;
            b.QuadFacing({x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, {0, 1, 0}, glm::vec4(1.0f));
        }
    }
}

void BuildDisc(MeshBuilder& b, float radius, int segments, glm::vec3 center, glm::vec4 color)
{
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * kPi * i / segments, a1 = 2.0f * kPi * (i + 1) / segments;
        b.TriFacing(center, center + glm::vec3(std::cos(a0), 0, std::sin(a0)) * radius,
                    center + glm::vec3(std::cos(a1), 0, std::sin(a1)) * radius, {0, 1, 0}, color);
    }
}

void BuildRing(MeshBuilder& b, float inner, float outer, int segments)
{
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * kPi * i / segments, a1 = 2.0f * kPi * (i + 1) / segments;
        const glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        // An inner radius of 0 joins the first two corners, and what is left is a disc.
        b.QuadFacing(d0 * inner, d1 * inner, d1 * outer, d0 * outer, {0, 1, 0}, glm::vec4(1.0f));
    }
}

void BuildIcosphere(MeshBuilder& b, float radius, int subdivisions, bool smooth)
{
    if (!smooth) {
        b.Icosphere(glm::vec3(0.0f), radius, subdivisions, glm::vec4(1.0f));
        return;
    }
    std::vector<glm::vec3> verts;
    std::vector<glm::ivec3> faces;
    MeshBuilder::IcosphereUnit(subdivisions, &verts, &faces);
    for (const glm::vec3& v : verts) {
        b.Vertex(v * radius, v, glm::vec4(1.0f));
    }
    for (const glm::ivec3& f : faces) {
        b.SmoothTri(f.x, f.y, f.z);
    }
}

void BuildCapsule(MeshBuilder& b, float radius, float height, int segments)
{
    // Radius 0.5 and height 2 leave a stretch of 1, so the poles reach y = 1 and y = -1. A height
    // under twice the radius gives a plain sphere.
    BuildSphere(b, radius, segments, true, glm::vec3(0.0f), std::max(0.0f, height - 2.0f * radius));
}

void BuildShadowBlob(MeshBuilder& b, float radius, float opacity, int segments)
{
    // Alpha falls in two steps: with opacity 0.4 it is 0.4 in the centre, 0.3 at 55% of the radius
    // and 0 at the rim.
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const int center = b.Vertex(glm::vec3(0.0f), up, glm::vec4(0.0f, 0.0f, 0.0f, opacity));
    std::vector<int> inner, outer;
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kPi * i / segments;
        const glm::vec3 d(std::cos(a), 0.0f, std::sin(a));
        inner.push_back(b.Vertex(d * radius * 0.55f, up, glm::vec4(0.0f, 0.0f, 0.0f, opacity * 0.75f)));
        outer.push_back(b.Vertex(d * radius, up, glm::vec4(0.0f)));
    }
    for (int i = 0; i < segments; ++i) {
        // The last segment joins back to the first; normals and alpha are equal all round a ring,
        // so no seam column is needed.
        const int j = (i + 1) % segments;
        b.SmoothTri(center, inner[i], inner[j]);
        b.SmoothTri(inner[i], outer[i], outer[j]);
        b.SmoothTri(inner[i], outer[j], inner[j]);
    }
}

std::shared_ptr<Mesh> MakeBox(glm::vec3 size)
{
    MeshBuilder b;
    BuildBox(b, size);
    return Finish(b);
}

std::shared_ptr<Mesh> MakeSphere(float radius, int segments, bool smooth)
{
    MeshBuilder b;
    BuildSphere(b, radius, segments, smooth);
    return Finish(b);
}

std::shared_ptr<Mesh> MakeIcosphere(float radius, int subdivisions, bool smooth)
{
    MeshBuilder b;
    BuildIcosphere(b, radius, subdivisions, smooth);
    return Finish(b);
}

std::shared_ptr<Mesh> MakeCylinder(float radius, float height, int segments, bool smooth)
{
    MeshBuilder b;
    BuildCylinder(b, radius, height, segments, smooth);
    return Finish(b);
}

std::shared_ptr<Mesh> MakeCapsule(float radius, float height, int segments)
{
    MeshBuilder b;
    BuildCapsule(b, radius, height, segments);
    return Finish(b);
}

std::shared_ptr<Mesh> MakeCone(float radius, float height, int segments)
{
    MeshBuilder b;
    BuildCone(b, radius, height, segments);
    return Finish(b);
}

std::shared_ptr<Mesh> MakePlane(glm::vec2 size, int subdivisions)
{
    MeshBuilder b;
    BuildPlane(b, size, subdivisions);
    return Finish(b);
}

std::shared_ptr<Mesh> MakeDisc(float radius, int segments)
{
    MeshBuilder b;
    // The defaults put the disc at the origin in white, so the mesh carries no colours.
    BuildDisc(b, radius, segments);
    return Finish(b);
}

std::shared_ptr<Mesh> MakeRing(float innerRadius, float outerRadius, int segments)
{
    MeshBuilder b;
    BuildRing(b, innerRadius, outerRadius, segments);
    return Finish(b);
}

}  // namespace bf
