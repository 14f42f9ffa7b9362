/*
 * Builds triangle meshes in code, either from a shape name with JSON parameters or from plain
 * arguments. MakeShape finds the name in ShapeTable, whose entry reads its values through Params
 * and calls a Build function. That function adds triangles to a MeshBuilder, and
 * MeshBuilder::Build applies tint and offset and moves the arrays into a Mesh. The table entry has
 * to run before RejectUnknown, because reading a parameter is what marks its key as known. Most of
 * the plain Make functions skip Params and its checks and end in Finish. Random variation comes
 * from locally seeded ShapeRandom objects, so equal inputs give equal meshes.
 */
#include "platform/render/Shapes.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace bf {
namespace {

constexpr float kPi = 3.14159265358979f;
// Upper bound for segment counts read from JSON. The plain Make functions do not apply it, so
// their callers choose the triangle count themselves.
constexpr int kMaxSegments = 256;

glm::vec4 Rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Shape jitter has its own tiny generator so that building a mesh never touches the game's random
// sequence, and the same seed always gives the same island.
class ShapeRandom {
public:
    // Multiplying by a large odd constant spreads neighbouring seeds far apart in the state, so
    // seeds 1 and 2 do not begin with nearly equal values. Unsigned overflow wraps by definition,
    // which makes the sequence the same on every platform.
    explicit ShapeRandom(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    float Range(float lo, float hi)
    {
        // The state moves on by a fixed step for each call and the mixing below works on a copy.
        // The result therefore depends only on the seed and on how many draws came before, so
        // adding, removing or reordering a draw in a builder changes everything drawn after it.
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Keeps the top 24 bits, the number a float can hold exactly, so unit lies in [0, 1) with
        // no rounding up to 1. If those bits are 0x800000, unit is 0.5 and Range(0.93, 1.05) gives
        // about 0.99.
        const float unit = static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
        return lo + (hi - lo) * unit;
    }

private:
    uint64_t state;
};

// Scales brightness but leaves alpha alone, so shading does not alter transparency. The clamp
// matters for factors above 1: a channel of 0.98 shaded by 1.05 would reach 1.029 and is held at
// 1.
glm::vec4 Shade(glm::vec4 color, float factor)
{
    return {glm::clamp(glm::vec3(color) * factor, 0.0f, 1.0f), color.w};
}

// Collects triangles. Faceted triangles get their own three vertices with the face normal; smooth
// ones share indexed vertices. Orientation helpers take a hint that points out of the surface and
// flip the winding to match, so that builders only need to know which way is out.
class MeshBuilder {
public:
    void Tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color)
    {
        // The cross product's direction follows the winding a, b, c, and its length is twice the
        // triangle's area. The threshold is absolute, not relative to the shape: a box with sides
        // of 1e-7 has cross products of 1e-14, loses all its triangles and ends up as an empty
        // mesh.
        const glm::vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        if (len < 1e-12f) {
            return;  // degenerate slivers add nothing visible and would carry a NaN normal
        }
        const glm::vec3 unit = n / len;
        // Taken before the three vertices are pushed, so base is the index of the first of them.
        // The vertices, normals and colors arrays must grow together, since one index addresses
        // all three.
        const int base = static_cast<int>(vertices.size());
        for (const glm::vec3& p : {a, b, c}) {
            vertices.push_back(p);
            normals.push_back(unit);
            colors.push_back(color);
        }
        triangles.insert(triangles.end(), {base, base + 1, base + 2});
    }
    void TriFacing(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward, glm::vec4 color)
    {
        // Only the sign of the dot product counts, so outward may have any length and need only
        // lie within 90 degrees of the true normal. A zero hint, or one lying in the triangle's
        // plane, gives 0 and leaves the winding as passed.
        if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f) {
            std::swap(b, c);
        }
        Tri(a, b, c, color);
    }
    // a, b, c, d go round the quad's edge in either direction.
    void QuadFacing(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward, glm::vec4 color)
    {
        // Splits the quad along the diagonal a-c and orients each half separately. If two
        // neighbouring corners coincide, one half has no area and Tri drops it, so a quad may
        // collapse to a triangle without special handling.
        TriFacing(a, b, c, outward, color);
        TriFacing(a, c, d, outward, color);
    }
    // Both sides, for thin cloth and blades that are seen from either side.
    void QuadTwoSided(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color)
    {
        // Each side gets its own vertices because the normals are opposite; shared vertices could
        // light only one side correctly. A quad costs 4 triangles and 12 vertices.
        Tri(a, b, c, color);
        Tri(a, c, d, color);
        Tri(a, c, b, color);
        Tri(a, d, c, color);
    }

    // Returns the index to hand to SmoothTri. The normal is stored as given, so callers pass unit
    // vectors.
    int Vertex(glm::vec3 p, glm::vec3 n, glm::vec4 color)
    {
        vertices.push_back(p);
        normals.push_back(n);
        colors.push_back(color);
        return static_cast<int>(vertices.size()) - 1;
    }
    void SmoothTri(int a, int b, int c)
    {
        // The summed vertex normals serve as the outward hint, so smooth surfaces need no separate
        // one. All three vertices must already have been added through Vertex, with normals that
        // point out of the surface.
        const glm::vec3 outward = normals[a] + normals[b] + normals[c];
        const glm::vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // Skips triangles with repeated or coinciding corners, such as half of each quad at a
        // sphere's top pole. The vertices stay in the arrays even when no triangle uses them.
        if (glm::dot(face, face) < 1e-16f) {
            return;
        }
        if (glm::dot(face, outward) < 0.0f) {
            std::swap(b, c);
        }
        triangles.insert(triangles.end(), {a, b, c});
    }

    // An axis-aligned box with its own face colours.
    void Box(glm::vec3 center, glm::vec3 size, glm::vec4 color)
    {
        const glm::vec3 h = size * 0.5f;
        // Each axis gives two opposite faces, and the other two axes span the face. For axis 1 and
        // sign +1 the normal is +y, the centre moves up by half the height, and the corners spread
        // along z and x. The result is 12 triangles with 36 separate vertices, which keeps the
        // edges hard.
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

    // A closed prism between two horizontal rings (bottom radius r0 at y0, top r1 at y1), faceted.
    void Prism(glm::vec3 base, float r0, float r1, float y0, float y1, int segments, glm::vec4 color,
               float phase = 0.0f, bool capBottom = true, bool capTop = true)
    {
        // Needs at least 3 segments. With 2, the directions d0 and d1 are opposite and their sum,
        // the outward hint for the walls, vanishes. The angle runs from +x towards +z, and phase
        // turns the corners about the y axis.
        for (int i = 0; i < segments; ++i) {
            const float a0 = phase + 2.0f * kPi * i / segments;
            const float a1 = phase + 2.0f * kPi * (i + 1) / segments;
            const glm::vec3 d0(std::cos(a0), 0.0f, std::sin(a0));
            const glm::vec3 d1(std::cos(a1), 0.0f, std::sin(a1));
            const glm::vec3 b0 = base + d0 * r0 + glm::vec3(0, y0, 0);
            const glm::vec3 b1 = base + d1 * r0 + glm::vec3(0, y0, 0);
            const glm::vec3 t0 = base + d0 * r1 + glm::vec3(0, y1, 0);
            const glm::vec3 t1 = base + d1 * r1 + glm::vec3(0, y1, 0);
            // Points horizontally through the middle of the wall segment. That is enough for
            // tapering and flaring walls too, since their true normals keep an outward horizontal
            // part as long as y0 and y1 differ.
            const glm::vec3 out = d0 + d1;
            // A top radius of zero makes a cone: t0 and t1 are the same point, so one triangle per
            // segment closes the wall. The top cap is skipped below for the same reason.
            if (r1 > 1e-6f) {
                QuadFacing(b0, b1, t1, t0, out, color);
            } else {
                TriFacing(b0, b1, t0, out, color);
            }
            const glm::vec3 cb = base + glm::vec3(0, y0, 0);
            const glm::vec3 ct = base + glm::vec3(0, y1, 0);
            // The ring at y0 counts as the bottom even when y1 is lower. Flipping the cap hints in
            // that case keeps both caps facing away from the body.
            const float down = y1 >= y0 ? -1.0f : 1.0f;
            if (capBottom && r0 > 1e-6f) {
                TriFacing(cb, b0, b1, glm::vec3(0, down, 0), color);
            }
            if (capTop && r1 > 1e-6f) {
                TriFacing(ct, t0, t1, glm::vec3(0, -down, 0), color);
            }
        }
    }

    // A faceted icosphere, optionally squashed or jittered by the caller through `shape`.
    void Icosphere(glm::vec3 center, float radius, int subdivisions, glm::vec4 color,
                   const std::function<glm::vec3(glm::vec3)>& shape = nullptr,
                   const std::function<glm::vec4(int)>& faceColor = nullptr)
    {
        // The callback shape runs once per face corner, not once per shared vertex: 60 calls for
        // the 20 faces at subdivision 0. It must return the same result for the same input if
        // neighbouring faces are to stay joined. It works relative to the centre, before center is
        // added.
        std::vector<glm::vec3> verts;
        std::vector<glm::ivec3> faces;
        IcosphereUnit(subdivisions, &verts, &faces);
        int faceIndex = 0;
        for (const glm::ivec3& f : faces) {
            glm::vec3 p[3];
            for (int k = 0; k < 3; ++k) {
                glm::vec3 v = verts[f[k]] * radius;
                if (shape) {
                    v = shape(v);
                }
                p[k] = center + v;
            }
            // The face's middle seen from the centre serves as the outward hint, which holds while
            // the shaped body still surrounds its centre.
            const glm::vec3 out = (p[0] + p[1] + p[2]) / 3.0f - center;
            TriFacing(p[0], p[1], p[2], out, faceColor ? faceColor(faceIndex) : color);
            ++faceIndex;
        }
    }

    static void IcosphereUnit(int subdivisions, std::vector<glm::vec3>* verts, std::vector<glm::ivec3>* faces)
    {
        // The golden ratio, about 1.618. The corners of three rectangles with sides 2 and 2t, one
        // in each coordinate plane, are the 12 vertices of a regular icosahedron; normalizing puts
        // them on the unit sphere.
        const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
        *verts = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
        for (glm::vec3& v : *verts) {
            v = glm::normalize(v);
        }
        *faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                  {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                  {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
        // Each pass replaces every face by four, so face counts go 20, 80, 320, 1280, 5120 and
        // vertex counts 12, 42, 162, 642, 2562. Old vertices keep their indices, which lets the
        // new faces refer to them directly.
        for (int s = 0; s < subdivisions; ++s) {
            // Starts empty in each pass because the edges are new each time. Within a pass, the
            // two faces on an edge ask for the same midpoint; the cache gives both the same index,
            // so the mesh stays connected and no vertex is doubled.
            std::map<std::pair<int, int>, int> midpoints;
            auto mid = [&](int a, int b) {
                // Sorting the two indices makes edge (3, 7) and edge (7, 3) the same key, as
                // neighbouring faces run along their common edge in opposite directions.
                const auto key = std::minmax(a, b);
                auto it = midpoints.find(key);
                if (it != midpoints.end()) {
                    return it->second;
                }
                // Normalizing pushes the midpoint out to the unit sphere. Without it, subdivision
                // would only split the flat faces and the shape would stay an icosahedron.
                verts->push_back(glm::normalize((*verts)[a] + (*verts)[b]));
                const int index = static_cast<int>(verts->size()) - 1;
                midpoints.emplace(key, index);
                return index;
            };
            std::vector<glm::ivec3> next;
            next.reserve(faces->size() * 4);
            for (const glm::ivec3& f : *faces) {
                const int ab = mid(f.x, f.y), bc = mid(f.y, f.z), ca = mid(f.z, f.x);
                // Three corner triangles and the middle one, all in the winding of the parent
                // face.
                next.insert(next.end(), {{f.x, ab, ca}, {f.y, bc, ab}, {f.z, ca, bc}, {ab, bc, ca}});
            }
            *faces = std::move(next);
        }
    }

    // Ends the builder's work: the arrays are moved out, so the builder must not be used for
    // another mesh afterwards. The offset and tint are applied first, while the arrays are still
    // here. Normals need no change because a shift does not turn them.
    std::shared_ptr<Mesh> Build(glm::vec4 tint, glm::vec3 offset, bool keepColors)
    {
        auto mesh = std::make_shared<Mesh>();
        for (glm::vec3& v : vertices) {
            v += offset;
        }
        // Colours are stored only if at least one vertex is not exactly opaque white after
        // tinting, or if keepColors asks for them. An untinted box therefore leaves the mesh's
        // colour array alone, while a tint of 0.5 grey gives it one entry per vertex. Alpha counts
        // as well, so a fully white but translucent shape keeps its colours.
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
        mesh->MarkChanged();
        return mesh;
    }

    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colors;
    std::vector<int> triangles;
};

// ---------------------------------------------------------------------------------------------
// Builders. Each one writes into a MeshBuilder; MakeShape and the public builders wrap them.

void BuildBox(MeshBuilder& b, glm::vec3 size) { b.Box(glm::vec3(0.0f), size, glm::vec4(1.0f)); }

// Serves spheres, capsules and heads. The smooth form shares vertices and uses radial normals; the
// other gives each facet its own. Twelve segments make 6 rings of 30 degrees each, and at least
// two rings are forced so that there is both a top and a bottom cap.
void BuildSphere(MeshBuilder& b, float radius, int segments, bool smooth, glm::vec3 center = glm::vec3(0.0f),
                 float stretch = 0.0f, glm::vec4 color = glm::vec4(1.0f), float phase = 0.0f)
{
    // stretch > 0 pulls the two hemispheres apart along y (a capsule's cylinder part).
    const int rings = std::max(2, segments / 2);
    auto point = [&](int ring, int seg, glm::vec3* normal) {
        const float theta = kPi * ring / rings;
        const float phi = phase + 2.0f * kPi * seg / segments;
        const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        *normal = n;
        // Rings above the equator move up by half the stretch and rings below move down by the
        // same amount. A ring exactly on the equator is left in place here, and the smooth path
        // splits it below.
        const float shift = ring * 2 < rings ? stretch * 0.5f : (ring * 2 > rings ? -stretch * 0.5f : 0.0f);
        return center + n * radius + glm::vec3(0.0f, shift, 0.0f);
    };
    if (smooth) {
        // For a capsule the equator ring is doubled so the cylinder part gets its own quads.
        std::vector<std::vector<int>> index;
        // An equator ring exists only for an even ring count. With an odd count, such as 6
        // segments and 3 rings, the band between ring 1 and ring 2 already spans the cylinder
        // part. For radius 0.25 and stretch 0.5 with 12 segments, the two equator copies lie at y
        // = 0.25 and -0.25, and the poles at 0.5 and -0.5.
        const bool split = stretch > 0.0f && rings % 2 == 0;
        for (int ring = 0; ring <= rings; ++ring) {
            const int copies = split && ring * 2 == rings ? 2 : 1;
            for (int copy = 0; copy < copies; ++copy) {
                std::vector<int> row;
                // Runs one past the last segment, so each row ends with a second vertex at its
                // starting angle and the loop below can use seg + 1 without wrapping.
                for (int seg = 0; seg <= segments; ++seg) {
                    glm::vec3 n;
                    glm::vec3 p = point(ring, seg, &n);
                    if (copies == 2) {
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
                // At the top pole a and c are the same point, so this triangle has no area and
                // SmoothTri skips it; the second one covers the sector.
                b.SmoothTri(a, c, e);
                b.SmoothTri(a, e, d);
            }
        }
        return;
    }
    for (int ring = 0; ring < rings; ++ring) {
        for (int seg = 0; seg < segments; ++seg) {
            glm::vec3 n;
            const glm::vec3 p00 = point(ring, seg, &n), p01 = point(ring, seg + 1, &n);
            const glm::vec3 p10 = point(ring + 1, seg, &n), p11 = point(ring + 1, seg + 1, &n);
            const glm::vec3 out = (p00 + p01 + p10 + p11) * 0.25f - center;
            // The pole bands need one triangle per segment because one of their edges has shrunk
            // to a point: the upper edge in the first band, the lower edge in the last. The bands
            // between them use full quads.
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

// Centred on the origin, from -height / 2 to height / 2, unlike the cone, which stands on y = 0.
void BuildCylinder(MeshBuilder& b, float radius, float height, int segments, bool smooth)
{
    if (!smooth) {
        b.Prism(glm::vec3(0.0f), radius, radius, -height * 0.5f, height * 0.5f, segments, glm::vec4(1.0f));
        return;
    }
    std::vector<int> bottom, top;
    // The side vertices carry horizontal radial normals, so light blends around the curve. The
    // vertex pair at the start is repeated at the end, giving 26 side vertices for 12 segments.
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
    // The caps get their own flat vertices. Sharing the side's vertices would bend the light at
    // the rim and make the edge look rounded.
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
    // The base lies at y = 0 with a cap and the apex at y = height, where the zero top radius
    // makes Prism use single triangles.
    b.Prism(glm::vec3(0.0f), radius, 0.0f, 0.0f, height, segments, glm::vec4(1.0f));
}

void BuildPlane(MeshBuilder& b, glm::vec2 size, int subdivisions)
{
    const glm::vec2 h = size * 0.5f;
    for (int i = 0; i < subdivisions; ++i) {
        for (int j = 0; j < subdivisions; ++j) {
            // The second component of size runs along z. A cell's far edge uses the same formula
            // as the next cell's near edge, so no cracks open between them: size 10 with 2
            // subdivisions gives edges at -5, 0 and 5. Every cell has its own 6 vertices, so 64
            // subdivisions make 24576.
            const float x0 = -h.x + size.x * i / subdivisions, x1 = -h.x + size.x * (i + 1) / subdivisions;
            const float z0 = -h.y + size.y * j / subdivisions, z1 = -h.y + size.y * (j + 1) / subdivisions;
            b.QuadFacing({x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, {0, 1, 0}, glm::vec4(1.0f));
        }
    }
}

void BuildDisc(MeshBuilder& b, float radius, int segments, glm::vec3 center = glm::vec3(0.0f),
               glm::vec4 color = glm::vec4(1.0f))
{
    // A one-sided fan that faces +y, with separate vertices for each sector.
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
        // With inner = 0 the first two corners coincide, Tri drops that half of the quad, and the
        // ring becomes a full disc.
        b.QuadFacing(d0 * inner, d1 * inner, d1 * outer, d0 * outer, {0, 1, 0}, glm::vec4(1.0f));
    }
}

// The initial values double as the JSON defaults: the table entry passes each field as the
// fallback of its own read.
struct IslandParams {
    float radius = 6.0f;
    float height = 2.0f;
    int segments = 18;
    int seed = 0;
    glm::vec4 grass = Rgb(0.47f, 0.80f, 0.33f);
    glm::vec4 sand = Rgb(0.96f, 0.86f, 0.62f);
    glm::vec4 rock = Rgb(0.58f, 0.54f, 0.52f);
};

// Lays six rings of n points from the grass edge down to the foot and joins neighbouring rings
// with bands. It then needs only a top and a bottom: 3n triangles of grass, 10n of bands and n
// underneath, 252 for the default 18 segments. The grass surface is at y = 0 and everything else
// hangs below it.
void BuildIsland(MeshBuilder& b, const IslandParams& p)
{
    // The added constant keeps seed 0 from passing a plain zero. Each of the seeded builders here
    // adds a different number, so an island and a rock with equal seeds do not share a sequence.
    ShapeRandom random(static_cast<uint64_t>(p.seed) + 1);
    const int n = p.segments;
    // Rings from the grass edge downwards: (radius factor, y, colour of the band above this ring).
    struct Band {
        float scale;
        float y;
        float jitter;
    };
    // The sand runs out under the water as a gentle shelf, so that a waterline anywhere between
    // -0.2 and -0.8 crosses a slope (foam shows on it) and the shallows read lighter than the deep.
    const std::vector<Band> bands = {
        {1.00f, 0.0f, 0.0f},                          // grass edge
        {1.03f, -0.14f, 0.01f},                       // grass lip
        {1.09f, -0.32f, 0.02f},                       // beach
        {1.26f, -std::min(0.85f, p.height * 0.5f), 0.03f},  // sandy shelf under the water
        {1.20f, -p.height * 0.75f, 0.05f},            // rock
        {0.85f, -p.height, 0.06f},                    // rock foot
    };
    // One random factor per direction, used by all rings. A bulge in the coast therefore runs down
    // through beach and rock, and the rings stay nested instead of crossing; only the small jitter
    // of each band differs from ring to ring.
    std::vector<float> outline(n);
    for (int i = 0; i < n; ++i) {
        outline[i] = p.radius * random.Range(0.93f, 1.05f);
    }
    std::vector<std::vector<glm::vec3>> rings;
    for (const Band& band : bands) {
        std::vector<glm::vec3> ring;
        for (int i = 0; i < n; ++i) {
            const float a = 2.0f * kPi * i / n;
            // Draws a number even for the grass edge, whose jitter is 0. That draw does not change
            // the radius but still advances the sequence, so skipping it would change every island
            // below this ring.
            const float r = outline[i] * band.scale * (1.0f + random.Range(-band.jitter, band.jitter));
            ring.emplace_back(std::cos(a) * r, band.y, std::sin(a) * r);
        }
        rings.push_back(std::move(ring));
    }
    // Grass top: a fan split into an inner and outer ring so the facets vary in shade.
    const glm::vec3 center(0.0f);
    std::vector<glm::vec3> inner(n);
    // The inner points sit half a step between the outline points. At most 0.6 of the radius, they
    // stay inside the coast even with 5 segments, where the edge comes as near as 0.93 * cos(36
    // degrees), about 0.75 of the radius.
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * kPi * (i + 0.5f) / n;
        const float r = p.radius * random.Range(0.45f, 0.6f);
        inner[i] = {std::cos(a) * r, 0.0f, std::sin(a) * r};
    }
    const glm::vec3 up(0, 1, 0);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // Per sector: one triangle from the centre to the inner ring, then two that fill the gap
        // to the grass edge. Each draws its own shade, which is what makes the flat top look
        // faceted.
        b.TriFacing(center, inner[i], inner[j], up, Shade(p.grass, random.Range(0.96f, 1.04f)));
        b.TriFacing(inner[i], rings[0][j], inner[j], up, Shade(p.grass, random.Range(0.94f, 1.03f)));
        b.TriFacing(inner[i], rings[0][i], rings[0][j], up, Shade(p.grass, random.Range(0.94f, 1.03f)));
    }
    // One colour for each gap between neighbouring rings, so it must hold one entry fewer than
    // bands: 5 for 6 rings. Adding a ring without a colour would read past the end.
    const glm::vec4 bandColor[] = {Shade(p.grass, 0.82f), p.sand, Shade(p.sand, 0.93f), p.rock, Shade(p.rock, 0.86f)};
    for (size_t band = 0; band + 1 < rings.size(); ++band) {
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const glm::vec3 a = rings[band][i], c = rings[band][j];
            const glm::vec3 d = rings[band + 1][i], e = rings[band + 1][j];
            glm::vec3 out = (a + c + d + e) * 0.25f;
            // Makes the hint purely horizontal. The mean height of a band is below zero and grows
            // with the island's height, and would otherwise pull the hint downwards, away from the
            // shelf's mostly upward normal.
            out.y = 0.0f;
            b.TriFacing(a, c, e, out, Shade(bandColor[band], random.Range(0.9f, 1.06f)));
            b.TriFacing(a, e, d, out, Shade(bandColor[band], random.Range(0.9f, 1.06f)));
        }
    }
    // Closes the underside with a fan at the depth of the last ring, whose points all lie at
    // -p.height.
    const glm::vec3 bottom(0.0f, -p.height, 0.0f);
    for (int i = 0; i < n; ++i) {
        b.TriFacing(bottom, rings.back()[i], rings.back()[(i + 1) % n], {0, -1, 0}, Shade(p.rock, 0.7f));
    }
}

void BuildRock(MeshBuilder& b, float radius, int seed, glm::vec4 color)
{
    ShapeRandom random(static_cast<uint64_t>(seed) + 101);
    std::vector<glm::vec3> verts;
    std::vector<glm::ivec3> faces;
    MeshBuilder::IcosphereUnit(0, &verts, &faces);
    // Each shared vertex is moved once, before any face is built, so the faces stay joined
    // whatever the jitter.
    for (glm::vec3& v : verts) {
        v *= radius * random.Range(0.8f, 1.15f);
        // Flattens the rock to 70 percent and lifts it so that it roughly rests on y = 0. The two
        // lowest vertices of the unit shape are at -0.851, so with jitter from 0.8 to 1.15 they
        // end between 0.07 radius above the ground and 0.14 radius below it.
        v.y = v.y * 0.7f + radius * 0.55f;
    }
    // The lift must match the one applied to the vertices, because the outward hints are measured
    // from this point.
    const glm::vec3 center(0.0f, radius * 0.55f, 0.0f);
    for (const glm::ivec3& f : faces) {
        const glm::vec3 out = (verts[f.x] + verts[f.y] + verts[f.z]) / 3.0f - center;
        b.TriFacing(verts[f.x], verts[f.y], verts[f.z], out, Shade(color, random.Range(0.85f, 1.08f)));
    }
}

struct TreeParams {
    float height = 2.0f;
    float radius = 0.6f;
    bool pine = false;
    int seed = 0;
    glm::vec4 trunk = Rgb(0.52f, 0.34f, 0.2f);
    glm::vec4 leaf = Rgb(0.33f, 0.72f, 0.3f);
};

// Builds a trunk and then either stacked cones or three overlapping leaf balls, standing on y = 0.
void BuildTree(MeshBuilder& b, const TreeParams& p)
{
    ShapeRandom random(static_cast<uint64_t>(p.seed) + 7);
    const float trunkHeight = p.height * (p.pine ? 0.3f : 0.45f);
    // The trunk runs 0.3 radius past its nominal height so that its top end is hidden in the
    // leaves. With the defaults it ends at 1.08, while the main crown is centred at 1.41 with a
    // radius of about 0.6. The underside stays open because it stands on the ground.
    b.Prism(glm::vec3(0.0f), p.radius * 0.2f, p.radius * 0.14f, 0.0f, trunkHeight + p.radius * 0.3f, 6, p.trunk, 0.0f,
            false, true);
    if (p.pine) {
        const int tiers = 3;
        // Tiers are longer than a third of the space and start every 0.62 of their length, so each
        // cone hides the tip of the one below. For height 2: tiers of 0.63 start at 0.6, 0.99 and
        // 1.38, and the last tip ends at 2.01, about the requested height.
        const float tierHeight = (p.height - trunkHeight) / tiers * 1.35f;
        for (int t = 0; t < tiers; ++t) {
            const float y0 = trunkHeight + t * tierHeight * 0.62f;
            // Radii shrink by 24 percent of the full radius per tier: 0.6, 0.456 and 0.312 by
            // default. Higher tiers are also a little brighter, and a random turn keeps their
            // corners from lining up.
            const float r = p.radius * (1.0f - t * 0.24f);
            b.Prism(glm::vec3(0.0f), r, 0.0f, y0, y0 + tierHeight, 7, Shade(p.leaf, 0.9f + 0.07f * t),
                    random.Range(0.0f, 1.0f));
        }
        return;
    }
    // The crown is placed and sized by radius alone, so height only lengthens the trunk of a round
    // tree.
    const float crownY = trunkHeight + p.radius * 0.85f;
    auto leafColor = [&](int) { return Shade(p.leaf, random.Range(0.88f, 1.08f)); };
    auto lumpy = [&](glm::vec3 v) { return v * random.Range(0.88f, 1.1f); };
    b.Icosphere({0.0f, crownY, 0.0f}, p.radius, 0, p.leaf, lumpy, leafColor);
    b.Icosphere({p.radius * 0.45f, crownY + p.radius * 0.35f, p.radius * 0.2f}, p.radius * 0.62f, 0, p.leaf,
                nullptr, leafColor);
    b.Icosphere({-p.radius * 0.4f, crownY + p.radius * 0.2f, -p.radius * 0.3f}, p.radius * 0.55f, 0, p.leaf,
                nullptr, leafColor);
}

struct TowerParams {
    float radius = 1.2f;
    float height = 4.0f;
    int segments = 8;
    int merlons = 8;
    glm::vec4 stone = Rgb(0.82f, 0.79f, 0.74f);
    glm::vec4 trim = Rgb(0.64f, 0.6f, 0.57f);
    glm::vec4 door = Rgb(0.36f, 0.24f, 0.16f);
};

// An annular sector prism: the piece of a ring wall between two angles.
// The bottom is left open: merlons stand on the parapet.
void BuildWallPiece(MeshBuilder& b, float a0, float a1, float rIn, float rOut, float y0, float y1, glm::vec4 color)
{
    // The piece must span less than half a turn. At 180 degrees d0 and d1 cancel and the radial
    // hint for the outer and inner walls would vanish.
    const glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    const glm::vec3 lo(0, y0, 0), hi(0, y1, 0);
    const glm::vec3 i0 = d0 * rIn, i1 = d1 * rIn, o0 = d0 * rOut, o1 = d1 * rOut;
    const glm::vec3 radial = d0 + d1;
    b.QuadFacing(o0 + lo, o1 + lo, o1 + hi, o0 + hi, radial, color);                       // outside
    b.QuadFacing(i0 + lo, i1 + lo, i1 + hi, i0 + hi, -radial, Shade(color, 0.85f));          // inside
    b.QuadFacing(i0 + hi, i1 + hi, o1 + hi, o0 + hi, {0, 1, 0}, Shade(color, 1.05f));        // top
    // The cross product of up and d0 points towards smaller angles, away from the piece at its a0
    // end. The a1 end uses the same product negated, so both end faces look outwards.
    const glm::vec3 side0 = glm::cross(glm::vec3(0, 1, 0), d0);                              // towards a0 - 90deg
    b.QuadFacing(i0 + lo, o0 + lo, o0 + hi, i0 + hi, side0, color);
    b.QuadFacing(i1 + lo, o1 + lo, o1 + hi, i1 + hi, -glm::cross(glm::vec3(0, 1, 0), d1), color);
}

// Stacks plinth, shaft, corbel, platform, parapet, merlons and door from the ground up. All rings
// use the same segment count and phase, so their corners line up. The top of the platform is at
// p.height; the parapet and merlons rise 0.58 above it.
void BuildTower(MeshBuilder& b, const TowerParams& p)
{
    // The seed is fixed, so the pattern of lighter and darker blocks is the same for towers with
    // equal segments and courses.
    ShapeRandom random(3);
    const int n = p.segments;
    const float phase = kPi / n;  // a flat face, not an edge, towards -z where the door is
    // Expects height to be at least 0.6 * radius + 0.5, which the table entry checks. Then
    // shaftTop is at least 0.5 and the divisions by shaftTop - 0.25 below stay well above zero.
    // With the defaults it is 4 - 0.66 = 3.34.
    const float shaftTop = p.height - 0.55f * p.radius;
    const float topRadius = p.radius * 0.88f;
    const float outerRadius = p.radius * 1.12f;
    // Plinth.
    b.Prism(glm::vec3(0.0f), p.radius * 1.12f, p.radius * 1.08f, 0.0f, 0.25f, n, p.trim, phase, true, false);
    // Shaft in courses of stone, each course a ring of slightly varied blocks.
    const int courses = std::clamp(static_cast<int>(shaftTop / 1.1f), 2, 4);
    // The shaft from 0.25 up is split evenly: 3.34 / 1.1 gives 3 courses of 1.03 each by default.
    // The radius narrows linearly to 88 percent, and a course's upper edge is computed like the
    // next one's lower edge, so the courses meet.
    for (int c = 0; c < courses; ++c) {
        const float y0 = 0.25f + (shaftTop - 0.25f) * c / courses;
        const float y1 = 0.25f + (shaftTop - 0.25f) * (c + 1) / courses;
        const float r0 = glm::mix(p.radius, topRadius, (y0 - 0.25f) / (shaftTop - 0.25f));
        const float r1 = glm::mix(p.radius, topRadius, (y1 - 0.25f) / (shaftTop - 0.25f));
        for (int i = 0; i < n; ++i) {
            const float a0 = phase + 2.0f * kPi * i / n, a1 = phase + 2.0f * kPi * (i + 1) / n;
            const glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
            // Random per block, with odd courses 4 percent darker so that the layers can be told
            // apart.
            const float shade = random.Range(0.9f, 1.04f) * (c % 2 == 0 ? 1.0f : 0.96f);
            b.QuadFacing(d0 * r0 + glm::vec3(0, y0, 0), d1 * r0 + glm::vec3(0, y0, 0),
                         d1 * r1 + glm::vec3(0, y1, 0), d0 * r1 + glm::vec3(0, y1, 0), d0 + d1,
                         Shade(p.stone, shade));
        }
    }
    // Corbel flaring out under the platform, then the platform's rim.
    b.Prism(glm::vec3(0.0f), topRadius, outerRadius, shaftTop, p.height - 0.12f, n, p.trim, phase, false, false);
    b.Prism(glm::vec3(0.0f), outerRadius, outerRadius, p.height - 0.12f, p.height, n, Shade(p.trim, 1.08f), phase,
            false, false);
    // Platform floor and the parapet ring with its merlons.
    const float wallInner = outerRadius - 0.16f;
    const float wallTop = p.height + 0.3f;
    for (int i = 0; i < n; ++i) {
        const float a0 = phase + 2.0f * kPi * i / n, a1 = phase + 2.0f * kPi * (i + 1) / n;
        const glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        const glm::vec3 floorY(0, p.height, 0);
        b.TriFacing(floorY, floorY + d0 * wallInner, floorY + d1 * wallInner, {0, 1, 0}, Shade(p.trim, 0.9f));
        // The parapet: outside, inside and top of one continuous ring wall.
        const glm::vec3 lo(0, p.height, 0), hi(0, wallTop, 0);
        b.QuadFacing(lo + d0 * outerRadius, lo + d1 * outerRadius, hi + d1 * outerRadius, hi + d0 * outerRadius, d0 + d1,
                     p.stone);
        b.QuadFacing(lo + d0 * wallInner, lo + d1 * wallInner, hi + d1 * wallInner, hi + d0 * wallInner, -(d0 + d1),
                     Shade(p.stone, 0.85f));
        b.QuadFacing(hi + d0 * wallInner, hi + d1 * wallInner, hi + d1 * outerRadius, hi + d0 * outerRadius, {0, 1, 0},
                     Shade(p.stone, 1.05f));
    }
    for (int m = 0; m < p.merlons; ++m) {
        // Computed inside the loop, so a count of 0 never divides by zero. Eight merlons give
        // steps of 45 degrees; each starts 9 degrees into its step and is 22.5 degrees wide, so
        // gaps are as wide as merlons.
        const float step = 2.0f * kPi / p.merlons;
        const float a0 = phase + step * m + step * 0.2f, a1 = a0 + step * 0.5f;
        BuildWallPiece(b, a0, a1, wallInner, outerRadius, wallTop, wallTop + 0.28f, Shade(p.stone, 1.02f));
    }
    // Door on the -z face: a dark slab standing proud of the wall so it never fights for depth.
    const float doorWidth = std::min(0.7f, p.radius * 0.55f);
    const float doorHeight = std::min(1.2f, p.height * 0.3f);
    // Distance from the axis to the middle of a flat wall face, shorter than the corner radius.
    // For radius 1.2 and 8 segments it is 1.109, so the slab reaches from 1.089 to 1.169: its back
    // is sunk in the wall and its front stands 0.06 proud.
    const float inset = p.radius * std::cos(phase);
    b.Box({0.0f, 0.25f + doorHeight * 0.5f, -inset - 0.02f}, {doorWidth, doorHeight, 0.08f}, p.door);
}

// A low-poly limb: a tapered hexagonal prism from y = 0 down to y = -length. The top end sits inside
// the torso and needs no cap; the bottom one only when no fist or foot covers it.
void BuildLimb(MeshBuilder& b, float length, float radius, float tipRadius, glm::vec4 color, bool capEnd)
{
    // The tip is passed as the prism's bottom ring, since Prism takes its first radius at y0 =
    // -length. The origin is the joint, so turning the part swings it from the shoulder, elbow or
    // hip.
    b.Prism(glm::vec3(0.0f), tipRadius, radius, -length, 0.0f, 6, color, kPi / 6.0f, capEnd, false);
}

void BuildHead(MeshBuilder& b, float radius, bool eyes)
{
    // The origin is at the neck: the sphere's lowest point sits 0.05 radius above it.
    const glm::vec3 center(0.0f, radius * 1.05f, 0.0f);
    const int segments = 8;
    // With 8 segments the corners fall at 67.5 and 112.5 degrees, on either side of +z at 90. The
    // eyes rely on this count: it also gives 4 rings, which puts ring edges at 45 and 90 degrees
    // from the top.
    const float phase = kPi / segments;  // a face, not an edge, looks along +z
    BuildSphere(b, radius, segments, false, center, 0.0f, glm::vec4(1.0f), phase);
    if (eyes) {
        // On the forward face of the upper middle band (between 45 and 90 degrees from the top).
        auto onBall = [&](float theta, float phi) {
            return center + glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)) *
                                radius;
        };
        // Recomputes the four corners of the facet that BuildSphere made there, so the eyes lie
        // parallel to that flat face instead of on the round sphere.
        const float a0 = 0.5f * kPi - phase, a1 = 0.5f * kPi + phase;
        const glm::vec3 p00 = onBall(0.25f * kPi, a0), p01 = onBall(0.25f * kPi, a1);
        const glm::vec3 p10 = onBall(0.5f * kPi, a0), p11 = onBall(0.5f * kPi, a1);
        // The sign of the cross product depends on the corner order, so it is flipped if it looks
        // away from +z.
        const glm::vec3 normal = glm::normalize(glm::cross(p01 - p00, p10 - p00)) *
                                 (glm::dot(glm::cross(p01 - p00, p10 - p00), glm::vec3(0, 0, 1)) < 0.0f ? -1.0f : 1.0f);
        auto at = [&](float u, float v) {  // u across (0 left .. 1 right as seen from the front), v down
            // Blends between the facet's corners and lifts the point by 1 percent of the radius,
            // which keeps the eye from lying in the same plane as the face and flickering.
            return glm::mix(glm::mix(p01, p00, u), glm::mix(p11, p10, u), v) + normal * radius * 0.01f;
        };
        const glm::vec4 eye = Rgb(0.12f, 0.1f, 0.12f);
        // Each eye is 0.18 wide, covering 0.2 to 0.38 and 0.62 to 0.8, which mirror each other
        // about the middle.
        for (float u : {0.2f, 0.62f}) {
            b.QuadFacing(at(u, 0.5f), at(u + 0.18f, 0.5f), at(u + 0.18f, 0.9f), at(u, 0.9f), normal, eye);
        }
    }
}

void BuildTorso(MeshBuilder& b, float height, float width, float depth)
{
    // An octagonal prism, wider at the shoulders, squashed to the torso's depth.
    const int n = 8;
    // Starting half a step round puts flat faces at the front, back and sides. Cosine is scaled by
    // width and sine by depth, which turns the regular octagon into a flattened one.
    auto ring = [&](float y, float scale) {
        std::vector<glm::vec3> r;
        for (int i = 0; i < n; ++i) {
            const float a = kPi / n + 2.0f * kPi * i / n;
            r.emplace_back(std::cos(a) * width * 0.5f * scale, y, std::sin(a) * depth * 0.5f * scale);
        }
        return r;
    };
    // Waist at 84 percent, shoulders at full size at 86 percent of the height, neck at 74 percent.
    // The loops below follow the number of rings and treat the last band as the shoulders.
    const std::vector<std::vector<glm::vec3>> rings = {ring(0.0f, 0.84f), ring(height * 0.86f, 1.0f),
                                                       ring(height, 0.74f)};
    for (size_t k = 0; k + 1 < rings.size(); ++k) {
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            glm::vec3 out = rings[k][i] + rings[k][j];
            out.y = 0.0f;
            if (k + 2 == rings.size()) {
                out.y = glm::length(out) * 0.6f;  // shoulders slope up-outwards
            }
            b.QuadFacing(rings[k][i], rings[k][j], rings[k + 1][j], rings[k + 1][i], out, glm::vec4(1.0f));
        }
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        b.TriFacing(glm::vec3(0, 0, 0), rings[0][i], rings[0][j], {0, -1, 0}, glm::vec4(1.0f));
        b.TriFacing(glm::vec3(0, height, 0), rings.back()[i], rings.back()[j], {0, 1, 0}, glm::vec4(1.0f));
    }
}

void BuildHelmet(MeshBuilder& b, float radius, bool plume, glm::vec4 plumeColor)
{
    // The upper half of a faceted sphere, open below where the head fills it; its rim at y = 0.
    const int segments = 8;
    const int rings = 2;
    // Theta runs only to 90 degrees, so the last ring is the open rim at y = 0. The half-step turn
    // matches the one BuildHead uses, which makes the facets of head and helmet line up.
    auto pt = [&](int r, int s) {
        const float theta = 0.5f * kPi * r / rings;
        const float phi = kPi / segments + 2.0f * kPi * s / segments;
        return glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)) * radius;
    };
    for (int ring = 0; ring < rings; ++ring) {
        for (int seg = 0; seg < segments; ++seg) {
            const glm::vec3 p00 = pt(ring, seg), p01 = pt(ring, seg + 1), p10 = pt(ring + 1, seg),
                            p11 = pt(ring + 1, seg + 1);
            const glm::vec3 out = p00 + p01 + p10 + p11;
            // At the crown p00 and p01 are the same point, so one triangle per segment is enough.
            if (ring == 0) {
                b.TriFacing(p00, p10, p11, out, glm::vec4(1.0f));
            } else {
                b.QuadFacing(p00, p01, p11, p10, out, glm::vec4(1.0f));
            }
        }
    }
    b.Prism(glm::vec3(0.0f), radius * 1.06f, radius * 1.06f, -0.03f, 0.03f, segments, Rgb(0.85f, 0.85f, 0.85f),
            kPi / segments, false, false);
    if (plume) {
        b.Prism({0.0f, radius * 0.9f, 0.0f}, radius * 0.12f, radius * 0.05f, 0.0f, radius * 0.6f, 5, plumeColor, 0.0f,
                false, true);
    }
}

// A box with arbitrary axes: ax, ay, az are half-extent vectors (they need not be orthogonal, but
// must form a right-handed-free, non-degenerate frame; orientation is taken from the hints).
// Without caps the two faces across ax are left out (the ends of a beam that others cover).
void OrientedBox(MeshBuilder& b, glm::vec3 c, glm::vec3 ax, glm::vec3 ay, glm::vec3 az, glm::vec4 color,
                 bool caps = true)
{
    const glm::vec3 axes[3] = {ax, ay, az};
    // Starting at 1 leaves out the pair of faces across ax. Beam passes its length as ax, so these
    // are the beam's ends. Each face takes its own axis as the hint, so the handedness of the
    // three vectors does not matter.
    for (int k = caps ? 0 : 1; k < 3; ++k) {
        const glm::vec3 n = axes[k], u = axes[(k + 1) % 3], v = axes[(k + 2) % 3];
        for (float s : {-1.0f, 1.0f}) {
            const glm::vec3 f = c + n * s;
            b.QuadFacing(f - u - v, f + u - v, f + u + v, f - u + v, n * s, color);
        }
    }
}

// A square beam between two points.
void Beam(MeshBuilder& b, glm::vec3 p0, glm::vec3 p1, float width, float depth, glm::vec4 color, bool caps = true)
{
    // The points must differ: a zero length would turn the normalized direction, and with it every
    // corner, into NaN.
    const glm::vec3 dir = p1 - p0;
    const glm::vec3 along = glm::normalize(dir);
    // Any reference not parallel to the beam will do for finding the sideways axes. A nearly
    // vertical beam switches to x, because its cross product with y would be close to zero. For a
    // beam along z, width runs along x and depth along y.
    const glm::vec3 ref = std::abs(along.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 side = glm::normalize(glm::cross(ref, along));
    const glm::vec3 other = glm::cross(along, side);
    OrientedBox(b, (p0 + p1) * 0.5f, dir * 0.5f, side * width * 0.5f, other * depth * 0.5f, color, caps);
}

// Rotates everything added since vertex `from` (a rotation only, so winding and normals stay valid).
void Rotate(MeshBuilder& b, size_t from, const glm::mat3& rotation)
{
    // Pass the vertex count taken before a part is built to turn only that part; indices do not
    // change. Calling it twice for the same range would rotate the part twice.
    for (size_t i = from; i < b.vertices.size(); ++i) {
        b.vertices[i] = rotation * b.vertices[i];
        b.normals[i] = rotation * b.normals[i];
    }
}

// Turns +y into +z: a rotation of 90 degrees about x.
const glm::mat3 kYToZ(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, -1, 0));

void BuildArm(MeshBuilder& b, float length, float radius, float tipRadius, bool fist)
{
    // The limb's end is capped only without a fist. The fist is a cube of 2.3 tip radii that
    // starts 0.15 of its side above the limb's end, so it is wide enough and high enough to hide
    // the opening.
    BuildLimb(b, length, radius, tipRadius, glm::vec4(1.0f), !fist);
    if (fist) {
        const float s = tipRadius * 2.3f;
        b.Box({0.0f, -length - s * 0.35f, 0.0f}, glm::vec3(s), Rgb(0.92f, 0.92f, 0.92f));
    }
}

void BuildLeg(MeshBuilder& b, float length, float radius, bool foot)
{
    BuildLimb(b, length, radius, radius * 0.8f, glm::vec4(1.0f), !foot);
    if (foot) {
        const float w = radius * 1.9f;
        // The box is 0.7 radius high and centred 0.35 radius above the end of the leg, so the sole
        // is exactly at y = -length. It is shifted along +z, so it reaches about 2.07 radii
        // forward and 0.97 back.
        b.Box({0.0f, -length + radius * 0.35f, radius * 0.55f}, {w, radius * 0.7f, w * 1.6f},
              Rgb(0.55f, 0.55f, 0.55f));
    }
}

void BuildWizardHat(MeshBuilder& b, float radius, float height)
{
    b.Prism(glm::vec3(0.0f), radius, radius * 0.98f, 0.0f, 0.03f, 10, glm::vec4(1.0f));
    // The cone stands on the brim's upper face and needs no base, since the brim closes it from
    // below. The band is slightly wider at 0.57 against 0.55, so it shows outside the cone.
    b.Prism({0.0f, 0.03f, 0.0f}, radius * 0.55f, 0.0f, 0.0f, height, 8, glm::vec4(1.0f), 0.0f, false, false);
    b.Prism({0.0f, 0.03f, 0.0f}, radius * 0.57f, radius * 0.54f, 0.0f, height * 0.12f, 8, Rgb(0.95f, 0.8f, 0.25f),
            0.0f, false, false);
}

void BuildSword(MeshBuilder& b, float length, glm::vec4 blade, glm::vec4 hilt)
{
    // Width, thickness and guard size are fixed; only the blade follows length. Blade and tip
    // together run from y = 0.06 to 0.06 + length, while the grip extends below the origin, so the
    // hand holds the sword near y = 0.
    const float w = 0.065f, t = 0.018f;
    const float base = 0.06f;
    const float tipLength = w * 1.2f;
    OrientedBox(b, {0.0f, base + (length - tipLength) * 0.5f, 0.0f}, {w * 0.5f, 0, 0},
                {0, (length - tipLength) * 0.5f, 0}, {0, 0, t * 0.5f}, blade);
    // Tip: a flat pyramid.
    const glm::vec3 tip(0.0f, base + length, 0.0f);
    // The tip's base is the same rectangle as the blade's upper end, so the two parts meet without
    // a step.
    const float y0 = base + length - tipLength;
    const glm::vec3 c[4] = {{-w * 0.5f, y0, -t * 0.5f}, {w * 0.5f, y0, -t * 0.5f}, {w * 0.5f, y0, t * 0.5f},
                            {-w * 0.5f, y0, t * 0.5f}};
    for (int i = 0; i < 4; ++i) {
        // Subtracting the base height leaves the direction from the blade's axis to the edge's
        // middle. The small upward part only tilts the hint towards the tip and does not decide
        // the side.
        const glm::vec3 out = (c[i] + c[(i + 1) % 4]) * 0.5f - glm::vec3(0, y0, 0) + glm::vec3(0, 0.01f, 0);
        b.TriFacing(c[i], c[(i + 1) % 4], tip, out, Shade(blade, i % 2 ? 0.92f : 1.0f));
    }
    b.Box({0.0f, base - 0.015f, 0.0f}, {0.2f, 0.03f, 0.05f}, Rgb(0.95f, 0.78f, 0.25f));
    b.Box({0.0f, -0.05f, 0.0f}, {0.035f, 0.14f, 0.035f}, hilt);
}

void BuildShield(MeshBuilder& b, float radius, glm::vec4 rim)
{
    // Remembers where the shield begins so that Rotate turns only its vertices. The parts are
    // stacked along y, as Prism needs, and the final rotation makes the front face +z.
    const size_t from = b.vertices.size();
    b.Prism(glm::vec3(0.0f), radius, radius, -0.02f, 0.02f, 8, rim, kPi / 8.0f, true, false);
    b.Prism({0.0f, 0.02f, 0.0f}, radius, radius * 0.82f, 0.0f, 0.012f, 8, glm::vec4(1.0f), kPi / 8.0f, false, true);
    b.Prism({0.0f, 0.032f, 0.0f}, radius * 0.25f, 0.0f, 0.0f, 0.05f, 6, rim, 0.0f, false, false);
    Rotate(b, from, kYToZ);
}

void BuildBow(MeshBuilder& b, float height, float depth, glm::vec4 wood, glm::vec4 string)
{
    const int steps = 6;
    // A parabola with the grip at the origin: t = 0 gives (0, 0, 0), and t = -1 and 1 give the
    // tips at half the height and -depth in z. With the defaults the tips lie at y = -0.35 and
    // 0.35, z = -0.14.
    auto limb = [&](float t) { return glm::vec3(0.0f, t * height * 0.5f, -depth * t * t); };
    for (int i = 0; i < steps; ++i) {
        const float t0 = -1.0f + 2.0f * i / steps, t1 = -1.0f + 2.0f * (i + 1) / steps;
        // Thins the limb towards its tips, using the middle of the segment: about 0.032 beside the
        // grip and 0.022 at the ends. The segments have no end caps because each one continues in
        // the next.
        const float thickness = 0.035f * (1.0f - 0.45f * std::abs((t0 + t1) * 0.5f));
        Beam(b, limb(t0), limb(t1), thickness, thickness * 1.2f, Shade(wood, i % 2 ? 0.92f : 1.0f), false);
    }
    b.Box({0.0f, 0.0f, 0.0f}, {0.045f, 0.12f, 0.05f}, Shade(wood, 0.7f));
    // Runs straight from tip to tip, so it lies depth behind the grip.
    Beam(b, limb(-1.0f), limb(1.0f), 0.008f, 0.008f, string, false);
}

void BuildStaff(MeshBuilder& b, float length, float gemRadius, glm::vec4 wood, glm::vec4 gem)
{
    b.Prism(glm::vec3(0.0f), 0.022f, 0.03f, 0.0f, length, 6, wood);
    // A cup that flares from the shaft to 1.1 gem radii and rises to 0.6 of one, so the gem sits
    // in it instead of balancing on the end.
    b.Prism({0.0f, length, 0.0f}, 0.03f, gemRadius * 1.1f, 0.0f, gemRadius * 0.6f, 6, Shade(wood, 0.8f));
    // The stretch applies before the centre is added, so the gem grows about its own middle. Its
    // lowest vertices lie about 0.851 * 1.3 = 1.11 radii down, which puts them level with the
    // shaft's top.
    b.Icosphere({0.0f, length + gemRadius * 1.1f, 0.0f}, gemRadius, 0, gem,
                [](glm::vec3 v) { return glm::vec3(v.x, v.y * 1.3f, v.z); });
}

void BuildArrow(MeshBuilder& b, float length, glm::vec4 shaft, glm::vec4 head, glm::vec4 feather)
{
    // The arrow is centred on the origin and points along +z, with its tip at half the length.
    const float half = length * 0.5f;
    const float headLength = length * 0.16f;
    Beam(b, {0.0f, 0.0f, -half}, {0.0f, 0.0f, half - headLength}, 0.022f, 0.022f, shaft);
    const float w = 0.04f;
    const glm::vec3 tip(0.0f, 0.0f, half);
    const float z0 = half - headLength;
    const glm::vec3 c[4] = {{-w, 0, z0}, {0, w, z0}, {w, 0, z0}, {0, -w, z0}};
    for (int i = 0; i < 4; ++i) {
        // Both corners lie at z0, so taking off 2 * z0 leaves a purely sideways hint. Without
        // that, the hint would lean along the arrow by an amount that depends on its length.
        const glm::vec3 out = c[i] + c[(i + 1) % 4] - glm::vec3(0, 0, 2.0f * z0);
        b.TriFacing(c[i], c[(i + 1) % 4], tip, out, Shade(head, i % 2 ? 0.85f : 1.0f));
    }
    b.QuadFacing(c[0], c[1], c[2], c[3], {0, 0, -1}, Shade(head, 0.7f));
    const float f0 = -half + 0.02f, f1 = -half + length * 0.24f, fw = 0.05f;
    // Four fins at right angles, each a single flat sheet, so they are two-sided to be visible
    // from both directions.
    b.QuadTwoSided({0, 0, f0}, {fw, 0, f0 + 0.02f}, {fw * 0.6f, 0, f1}, {0, 0, f1}, feather);
    b.QuadTwoSided({0, 0, f0}, {-fw, 0, f0 + 0.02f}, {-fw * 0.6f, 0, f1}, {0, 0, f1}, feather);
    b.QuadTwoSided({0, 0, f0}, {0, fw, f0 + 0.02f}, {0, fw * 0.6f, f1}, {0, 0, f1}, Shade(feather, 0.9f));
    b.QuadTwoSided({0, 0, f0}, {0, -fw, f0 + 0.02f}, {0, -fw * 0.6f, f1}, {0, 0, f1}, Shade(feather, 0.9f));
}

void BuildCoin(MeshBuilder& b, float radius, float thickness, int segments, glm::vec4 face, glm::vec4 rim)
{
    // A closed disc in the rim colour with a slightly raised face on each side, so the rim shows as
    // a ring around the face.
    const size_t from = b.vertices.size();
    const float h = thickness * 0.5f;
    b.Prism(glm::vec3(0.0f), radius, radius, -h, h, segments, rim);
    for (float side : {1.0f, -1.0f}) {
        // The face lies 0.3 of the half thickness above the disc's cap: at 0.039 over 0.03 for
        // thickness 0.06. The gap keeps the two surfaces from fighting for depth.
        const glm::vec3 center(0.0f, side * h * 1.3f, 0.0f);
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2.0f * kPi * i / segments, a1 = 2.0f * kPi * (i + 1) / segments;
            b.TriFacing(center, center + glm::vec3(std::cos(a0), 0, std::sin(a0)) * radius * 0.74f,
                        center + glm::vec3(std::cos(a1), 0, std::sin(a1)) * radius * 0.74f, {0, side, 0}, face);
        }
    }
    // The coin is built lying flat and then stood up, so that its faces look along +z and -z.
    Rotate(b, from, kYToZ);
}

void BuildHand(MeshBuilder& b, float size, glm::vec4 cuff)
{
    // All measures are fractions of size, and the origin is the fingertip, so whatever the hand
    // points at goes at its local origin. The rest hangs below, down to -0.55 size at the cuff.
    const float s = size;
    const glm::vec4 skin(1.0f);
    const glm::vec4 crease = Rgb(0.9f, 0.9f, 0.9f);
    // Index finger, tip at the origin.
    OrientedBox(b, {0.0f, -0.11f * s, 0.0f}, {0.035f * s, 0, 0}, {0, 0.11f * s, 0}, {0, 0, 0.035f * s}, skin);
    // Palm.
    OrientedBox(b, {0.065f * s, -0.33f * s, 0.0f}, {0.11f * s, 0, 0}, {0, 0.12f * s, 0}, {0, 0, 0.05f * s}, skin);
    // Curled fingers along the palm's top edge, standing out towards the palm side (-z).
    for (int i = 0; i < 3; ++i) {
        // The fingers are spaced 0.062 apart but only 0.06 wide, which leaves a thin gap between
        // them.
        const float x = (0.075f + 0.062f * i) * s;
        OrientedBox(b, {x, -0.205f * s, -0.02f * s}, {0.03f * s, 0, 0}, {0, 0.035f * s, 0}, {0, 0, 0.055f * s},
                    crease);
    }
    // Thumb, angled out from the palm's index side.
    const glm::vec3 t0(-0.03f * s, -0.38f * s, -0.02f * s), t1(-0.09f * s, -0.25f * s, -0.03f * s);
    Beam(b, t0, t1, 0.06f * s, 0.06f * s, skin);
    // Cuff.
    OrientedBox(b, {0.065f * s, -0.5f * s, 0.0f}, {0.13f * s, 0, 0}, {0, 0.05f * s, 0}, {0, 0, 0.065f * s}, cuff);
}

// A soft dark disc for under a unit: opaque-ish in the middle, fading to nothing at the rim.
void BuildShadowBlob(MeshBuilder& b, float radius, float opacity, int segments)
{
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // All vertices are black, and only alpha varies: full opacity in the middle, three quarters at
    // 55 percent of the radius, zero at the rim. For opacity 0.45 that is 0.45, 0.3375 and 0. The
    // vertices are shared so that alpha blends smoothly across the triangles.
    const int center = b.Vertex(glm::vec3(0.0f), up, glm::vec4(0.0f, 0.0f, 0.0f, opacity));
    std::vector<int> inner, outer;
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kPi * i / segments;
        const glm::vec3 d(std::cos(a), 0.0f, std::sin(a));
        inner.push_back(b.Vertex(d * radius * 0.55f, up, glm::vec4(0.0f, 0.0f, 0.0f, opacity * 0.75f)));
        outer.push_back(b.Vertex(d * radius, up, glm::vec4(0.0f)));
    }
    for (int i = 0; i < segments; ++i) {
        // Wraps round to the first pair, so no doubled vertices are needed at the seam: every
        // normal is the same here.
        const int j = (i + 1) % segments;
        b.SmoothTri(center, inner[i], inner[j]);
        b.SmoothTri(inner[i], outer[i], outer[j]);
        b.SmoothTri(inner[i], outer[j], inner[j]);
    }
}

void BuildFlag(MeshBuilder& b, float height, float width, float clothHeight, float wave, glm::vec4 pole,
               glm::vec4 cloth)
{
    b.Prism(glm::vec3(0.0f), 0.03f, 0.022f, 0.0f, height, 6, pole);
    b.Icosphere({0.0f, height + 0.03f, 0.0f}, 0.045f, 0, Rgb(0.95f, 0.8f, 0.25f));
    const int columns = 6;
    const float top = height - 0.04f, bottom = top - clothHeight;
    // One full wave across the cloth's width. A wave of 0 gives a flat flag.
    auto z = [&](float x) { return wave * std::sin(x / width * 2.0f * kPi); };
    for (int i = 0; i < columns; ++i) {
        // Starts 0.02 from the pole's axis, inside the pole, so no gap shows. Neighbouring columns
        // compute their common edge from the same formula and therefore meet, in wave as well as
        // in droop.
        const float x0 = 0.02f + width * i / columns, x1 = 0.02f + width * (i + 1) / columns;
        const float droop0 = 0.04f * (x0 / width), droop1 = 0.04f * (x1 / width);
        b.QuadTwoSided({x0, bottom - droop0, z(x0)}, {x1, bottom - droop1, z(x1)}, {x1, top - droop1, z(x1)},
                       {x0, top - droop0, z(x0)}, Shade(cloth, i % 2 ? 0.94f : 1.0f));
    }
}

// ---------------------------------------------------------------------------------------------
// Parameter reading for MakeShape. The first fault wins; later reads return defaults.

class Params {
public:
    // Keeps a reference, not a copy, so the JSON value must outlive this object.
    Params(const nlohmann::json& json) : json(json) {}

    bool Ok() const { return error.empty(); }
    const std::string& Error() const { return error; }

    float Number(const char* name, float fallback, float minExclusive, float max)
    {
        const nlohmann::json* v = Find(name);
        if (!v) {
            return fallback;
        }
        // The fault is recorded and the fallback returned, so the builder can go on with usable
        // numbers. Its result is thrown away later, when MakeShape sees that Ok is false.
        if (!v->is_number()) {
            return Fail(name, "expected a number"), fallback;
        }
        const double x = v->get<double>();
        // The range is checked on the double, before narrowing to float. The lower bound itself is
        // refused, so a minimum of 0 means strictly positive.
        if (!std::isfinite(x) || x <= minExclusive || x > max) {
            return Fail(name, "expected a number greater than " + Text(minExclusive) + " and at most " + Text(max)),
                   fallback;
        }
        return static_cast<float>(x);
    }
    // Like Number, but zero is allowed (a flat bow, a still flag, a ring without a hole).
    float NonNegative(const char* name, float fallback, float max)
    {
        const nlohmann::json* v = Find(name);
        if (!v) {
            return fallback;
        }
        // Anything that is not a number becomes -1 and falls into the same range error below.
        const double x = v->is_number() ? v->get<double>() : -1.0;
        if (!std::isfinite(x) || x < 0.0 || x > max) {
            return Fail(name, "expected a number from 0 to " + Text(max)), fallback;
        }
        return static_cast<float>(x);
    }
    int Integer(const char* name, int fallback, int min, int max)
    {
        const nlohmann::json* v = Find(name);
        if (!v) {
            return fallback;
        }
        // Accepts whole numbers written as floats: 12.0 passes and 12.5 does not. The range check
        // comes before the cast, because converting a double that does not fit in an int is
        // undefined.
        if (!v->is_number_integer() && !(v->is_number_float() && std::floor(v->get<double>()) == v->get<double>())) {
            return Fail(name, "expected an integer"), fallback;
        }
        const double x = v->get<double>();
        if (x < min || x > max) {
            return Fail(name, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max)),
                   fallback;
        }
        return static_cast<int>(x);
    }
    bool Bool(const char* name, bool fallback)
    {
        const nlohmann::json* v = Find(name);
        if (!v) {
            return fallback;
        }
        if (!v->is_boolean()) {
            return Fail(name, "expected true or false"), fallback;
        }
        return v->get<bool>();
    }
    std::string Choice(const char* name, const std::string& fallback, const std::vector<std::string>& options)
    {
        const nlohmann::json* v = Find(name);
        if (!v) {
            return fallback;
        }
        if (v->is_string()) {
            for (const std::string& o : options) {
                if (v->get<std::string>() == o) {
                    return o;
                }
            }
        }
        std::string list;
        for (const std::string& o : options) {
            list += (list.empty() ? "\"" : ", \"") + o + "\"";
        }
        return Fail(name, "expected one of " + list), fallback;
    }
    // A number (all components alike) or an array of `count` positive numbers.
    glm::vec3 Size(const char* name, glm::vec3 fallback, int count)
    {
        // A single number fills all three components. An array fills only the first count, leaving
        // the rest 0, so a caller that asks for 2 must ignore z. The result has three components,
        // so count must not exceed 3.
        const nlohmann::json* v = Find(name);
        if (!v) {
            return fallback;
        }
        const std::string expected = "expected a positive number or an array of " + std::to_string(count) +
                                     " positive numbers";
        glm::vec3 out(0.0f);
        if (v->is_number()) {
            const double x = v->get<double>();
            if (!(x > 0.0) || !std::isfinite(x)) {
                return Fail(name, expected), fallback;
            }
            return glm::vec3(static_cast<float>(x));
        }
        if (!v->is_array() || static_cast<int>(v->size()) != count) {
            return Fail(name, expected), fallback;
        }
        for (int i = 0; i < count; ++i) {
            const nlohmann::json& e = (*v)[i];
            if (!e.is_number() || !(e.get<double>() > 0.0) || !std::isfinite(e.get<double>())) {
                return Fail(name, expected), fallback;
            }
            out[i] = static_cast<float>(e.get<double>());
        }
        return out;
    }
    glm::vec3 Vector(const char* name, glm::vec3 fallback)
    {
        const nlohmann::json* v = Find(name);
        if (!v) {
            return fallback;
        }
        glm::vec3 out;
        if (!v->is_array() || v->size() != 3) {
            return Fail(name, "expected an array of 3 numbers"), fallback;
        }
        for (int i = 0; i < 3; ++i) {
            if (!(*v)[i].is_number() || !std::isfinite((*v)[i].get<double>())) {
                return Fail(name, "expected an array of 3 numbers"), fallback;
            }
            out[i] = static_cast<float>((*v)[i].get<double>());
        }
        return out;
    }
    glm::vec4 Color(const char* name, glm::vec4 fallback)
    {
        const nlohmann::json* v = Find(name);
        if (!v) {
            return fallback;
        }
        const char* expected = "expected [r, g, b], [r, g, b, a] with values from 0 to 1, or \"#rrggbb\"";
        if (v->is_string()) {
            const std::string s = v->get<std::string>();
            // Length, prefix and digits are all checked first, so stoul below cannot throw.
            if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
                return Fail(name, expected), fallback;
            }
            const unsigned long rgb = std::stoul(s.substr(1), nullptr, 16);
            // Takes the bytes from high to low: "#ff8000" gives 1.0, 0.502 and 0.0, with alpha 1.
            return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1.0f};
        }
        if (!v->is_array() || (v->size() != 3 && v->size() != 4)) {
            return Fail(name, expected), fallback;
        }
        // Starts at 1 so that a three-element array leaves alpha opaque.
        glm::vec4 out(1.0f);
        for (size_t i = 0; i < v->size(); ++i) {
            const nlohmann::json& e = (*v)[i];
            if (!e.is_number() || e.get<double>() < 0.0 || e.get<double>() > 1.0) {
                return Fail(name, expected), fallback;
            }
            out[static_cast<int>(i)] = static_cast<float>(e.get<double>());
        }
        return out;
    }

    // Any key nobody asked for is a misspelling or a parameter of another shape.
    void RejectUnknown()
    {
        // Call this only after the shape has read everything, since a key counts as known once it
        // has been asked for. An earlier fault is kept, and a missing parameter object has no keys
        // to check.
        if (!Ok() || !json.is_object()) {
            return;
        }
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (!used.count(it.key()) && it.key() != "shape") {
                Fail(it.key(), "unknown parameter for this shape");
                return;
            }
        }
    }
    void Fail(const std::string& name, const std::string& message)
    {
        if (error.empty()) {
            error = name + ": " + message;
        }
    }

private:
    static std::string Text(float x)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", x);
        return buffer;
    }
    const nlohmann::json* Find(const char* name)
    {
        // The name is noted even when the key is absent. A read skipped by an early return would
        // make a valid key look unknown, so each entry reads all its parameters first. A null
        // value counts as absent and gives the default.
        used.insert(name);
        if (!json.is_object()) {
            return nullptr;
        }
        auto it = json.find(name);
        return it == json.end() || it->is_null() ? nullptr : &*it;
    }

    const nlohmann::json& json;
    std::set<std::string> used;
    std::string error;
};

constexpr float kMaxLength = 10000.0f;

// One entry per shape: reads its parameters and builds. Whether vertex colours are kept for a shape
// whose colours are all white is decided by Build.
using ShapeBuild = void (*)(MeshBuilder&, Params&);

// Built on first use and then shared. The order of the entries is also the order of ShapeNames.
// The lambdas capture nothing, which lets them convert to plain function pointers.
const std::vector<std::pair<std::string, ShapeBuild>>& ShapeTable()
{
    static const std::vector<std::pair<std::string, ShapeBuild>> table = {
        {"box", [](MeshBuilder& b, Params& p) { BuildBox(b, p.Size("size", glm::vec3(1.0f), 3)); }},
        {"sphere",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.5f, 0.0f, kMaxLength);
             const int s = p.Integer("segments", 12, 4, kMaxSegments);
             BuildSphere(b, r, s, p.Bool("smooth", false));
         }},
        {"icosphere",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.5f, 0.0f, kMaxLength);
             const int s = p.Integer("subdivisions", 1, 0, 4);
             // Read before the early return below, so that the key is known on both paths.
             const bool smooth = p.Bool("smooth", false);
             if (!smooth) {
                 b.Icosphere(glm::vec3(0.0f), r, s, glm::vec4(1.0f));
                 return;
             }
             std::vector<glm::vec3> verts;
             std::vector<glm::ivec3> faces;
             MeshBuilder::IcosphereUnit(s, &verts, &faces);
             // The faces index the unit vertices from 0, and the same indices work in b only
             // because b is still empty here. On the unit sphere a position is also its own
             // normal.
             for (const glm::vec3& v : verts) {
                 b.Vertex(v * r, v, glm::vec4(1.0f));
             }
             for (const glm::ivec3& f : faces) {
                 b.SmoothTri(f.x, f.y, f.z);
             }
         }},
        {"cylinder",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.5f, 0.0f, kMaxLength);
             const float h = p.Number("height", 1.0f, 0.0f, kMaxLength);
             const int s = p.Integer("segments", 12, 3, kMaxSegments);
             BuildCylinder(b, r, h, s, p.Bool("smooth", false));
         }},
        {"capsule",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.25f, 0.0f, kMaxLength);
             const float h = p.Number("height", 1.0f, 0.0f, kMaxLength);
             const int s = p.Integer("segments", 12, 4, kMaxSegments);
             // The two half spheres alone take up twice the radius: radius 0.25 needs a height of
             // at least 0.5, where the capsule becomes a sphere. The max below keeps the stretch
             // from going negative in the build that still follows a fault.
             if (p.Ok() && h < 2.0f * r) {
                 p.Fail("height", "must be at least twice the radius");
             }
             BuildSphere(b, r, s, true, glm::vec3(0.0f), std::max(0.0f, h - 2.0f * r));
         }},
        {"cone",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.5f, 0.0f, kMaxLength);
             const float h = p.Number("height", 1.0f, 0.0f, kMaxLength);
             BuildCone(b, r, h, p.Integer("segments", 12, 3, kMaxSegments));
         }},
        {"plane",
         [](MeshBuilder& b, Params& p) {
             const glm::vec3 s = p.Size("size", glm::vec3(10.0f), 2);
             BuildPlane(b, {s.x, s.y}, p.Integer("subdivisions", 1, 1, 64));
         }},
        {"water",
         [](MeshBuilder& b, Params& p) {
             const glm::vec3 s = p.Size("size", glm::vec3(10.0f), 2);
             BuildPlane(b, {s.x, s.y}, p.Integer("subdivisions", 1, 1, 64));
         }},
        {"disc",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.5f, 0.0f, kMaxLength);
             BuildDisc(b, r, p.Integer("segments", 24, 3, kMaxSegments));
         }},
        {"ring",
         [](MeshBuilder& b, Params& p) {
             const float inner = p.NonNegative("inner", 0.92f, kMaxLength);
             const float outer = p.Number("outer", 1.0f, 0.0f, kMaxLength);
             const int s = p.Integer("segments", 48, 3, kMaxSegments);
             if (p.Ok() && inner >= outer) {
                 p.Fail("inner", "must be less than outer");
             }
             BuildRing(b, inner, outer, s);
         }},
        {"island",
         [](MeshBuilder& b, Params& p) {
             IslandParams ip;
             ip.radius = p.Number("radius", ip.radius, 0.0f, kMaxLength);
             ip.height = p.Number("height", ip.height, 0.0f, kMaxLength);
             ip.segments = p.Integer("segments", ip.segments, 5, kMaxSegments);
             ip.seed = p.Integer("seed", ip.seed, 0, 1 << 30);
             ip.grass = p.Color("grassColor", ip.grass);
             ip.sand = p.Color("sandColor", ip.sand);
             ip.rock = p.Color("rockColor", ip.rock);
             // The shelf lies at half the height and must stay below the beach at -0.32, which
             // takes a height above 0.64; the limit leaves a small margin.
             if (p.Ok() && ip.height <= 0.7f) {
                 p.Fail("height", "must be more than 0.7 (the grass lip, beach and shelf)");
             }
             BuildIsland(b, ip);
         }},
        {"rock",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.5f, 0.0f, kMaxLength);
             const int seed = p.Integer("seed", 0, 0, 1 << 30);
             BuildRock(b, r, seed, p.Color("rockColor", Rgb(0.6f, 0.58f, 0.56f)));
         }},
        {"tree",
         [](MeshBuilder& b, Params& p) {
             TreeParams tp;
             tp.height = p.Number("height", tp.height, 0.0f, kMaxLength);
             tp.radius = p.Number("radius", tp.radius, 0.0f, kMaxLength);
             tp.pine = p.Choice("kind", "round", {"round", "pine"}) == "pine";
             tp.seed = p.Integer("seed", tp.seed, 0, 1 << 30);
             tp.trunk = p.Color("trunkColor", tp.trunk);
             tp.leaf = p.Color("leafColor", tp.leaf);
             BuildTree(b, tp);
         }},
        {"tower",
         [](MeshBuilder& b, Params& p) {
             TowerParams tp;
             tp.radius = p.Number("radius", tp.radius, 0.0f, kMaxLength);
             tp.height = p.Number("height", tp.height, 0.0f, kMaxLength);
             tp.segments = p.Integer("segments", tp.segments, 4, 64);
             tp.merlons = p.Integer("merlons", tp.merlons, 0, 64);
             tp.stone = p.Color("stoneColor", tp.stone);
             tp.trim = p.Color("trimColor", tp.trim);
             tp.door = p.Color("doorColor", tp.door);
             if (p.Ok() && tp.height < 0.6f * tp.radius + 0.5f) {
                 p.Fail("height", "too low for the radius (needs at least 0.6 * radius + 0.5)");
             }
             BuildTower(b, tp);
         }},
        {"head",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.16f, 0.0f, kMaxLength);
             BuildHead(b, r, p.Bool("eyes", true));
         }},
        {"torso",
         [](MeshBuilder& b, Params& p) {
             const float h = p.Number("height", 0.42f, 0.0f, kMaxLength);
             const float w = p.Number("width", 0.36f, 0.0f, kMaxLength);
             const float d = p.Number("depth", 0.22f, 0.0f, kMaxLength);
             BuildTorso(b, h, w, d);
         }},
        {"arm",
         [](MeshBuilder& b, Params& p) {
             const float l = p.Number("length", 0.38f, 0.0f, kMaxLength);
             const float r = p.Number("radius", 0.06f, 0.0f, kMaxLength);
             BuildArm(b, l, r, r * 0.85f, p.Bool("fist", true));
         }},
        {"upperArm",
         [](MeshBuilder& b, Params& p) {
             const float l = p.Number("length", 0.19f, 0.0f, kMaxLength);
             const float r = p.Number("radius", 0.06f, 0.0f, kMaxLength);
             BuildArm(b, l, r, r * 0.92f, false);
         }},
        {"forearm",
         [](MeshBuilder& b, Params& p) {
             const float l = p.Number("length", 0.19f, 0.0f, kMaxLength);
             const float r = p.Number("radius", 0.055f, 0.0f, kMaxLength);
             BuildArm(b, l, r, r * 0.85f, p.Bool("fist", true));
         }},
        {"leg",
         [](MeshBuilder& b, Params& p) {
             const float l = p.Number("length", 0.45f, 0.0f, kMaxLength);
             const float r = p.Number("radius", 0.08f, 0.0f, kMaxLength);
             BuildLeg(b, l, r, p.Bool("foot", true));
         }},
        {"helmet",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.18f, 0.0f, kMaxLength);
             const bool plume = p.Bool("plume", false);
             // The plume's colour is read even without a plume, so giving it is not reported as an
             // unknown parameter.
             BuildHelmet(b, r, plume, p.Color("plumeColor", Rgb(0.9f, 0.2f, 0.2f)));
         }},
        {"wizardHat",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.22f, 0.0f, kMaxLength);
             BuildWizardHat(b, r, p.Number("height", 0.4f, 0.0f, kMaxLength));
         }},
        {"sword",
         [](MeshBuilder& b, Params& p) {
             // The lower bound leaves room for the tip, which is always 0.078 long; a shorter
             // sword would give the blade a negative length.
             const float l = p.Number("length", 0.55f, 0.1f, kMaxLength);
             const glm::vec4 blade = p.Color("bladeColor", Rgb(0.86f, 0.89f, 0.93f));
             BuildSword(b, l, blade, p.Color("hiltColor", Rgb(0.5f, 0.33f, 0.2f)));
         }},
        {"shield",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.22f, 0.0f, kMaxLength);
             BuildShield(b, r, p.Color("rimColor", Rgb(0.7f, 0.7f, 0.72f)));
         }},
        {"bow",
         [](MeshBuilder& b, Params& p) {
             const float h = p.Number("height", 0.7f, 0.0f, kMaxLength);
             const float d = p.NonNegative("depth", 0.14f, kMaxLength);
             const glm::vec4 wood = p.Color("woodColor", Rgb(0.6f, 0.38f, 0.2f));
             BuildBow(b, h, d, wood, p.Color("stringColor", Rgb(0.95f, 0.93f, 0.85f)));
         }},
        {"staff",
         [](MeshBuilder& b, Params& p) {
             const float l = p.Number("length", 1.2f, 0.0f, kMaxLength);
             const float g = p.Number("gemRadius", 0.08f, 0.0f, kMaxLength);
             const glm::vec4 wood = p.Color("woodColor", Rgb(0.5f, 0.32f, 0.2f));
             BuildStaff(b, l, g, wood, p.Color("gemColor", Rgb(0.45f, 0.85f, 1.0f)));
         }},
        {"arrow",
         [](MeshBuilder& b, Params& p) {
             const float l = p.Number("length", 0.6f, 0.05f, kMaxLength);
             const glm::vec4 shaft = p.Color("shaftColor", Rgb(0.72f, 0.55f, 0.35f));
             const glm::vec4 head = p.Color("headColor", Rgb(0.6f, 0.62f, 0.66f));
             BuildArrow(b, l, shaft, head, p.Color("featherColor", Rgb(0.97f, 0.97f, 0.97f)));
         }},
        {"fireball",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.25f, 0.0f, kMaxLength);
             b.Icosphere(glm::vec3(0.0f), r, p.Integer("subdivisions", 1, 0, 3), glm::vec4(1.0f));
         }},
        {"coin",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.3f, 0.0f, kMaxLength);
             const float t = p.Number("thickness", 0.06f, 0.0f, kMaxLength);
             const int s = p.Integer("segments", 12, 3, kMaxSegments);
             const glm::vec4 face = p.Color("faceColor", Rgb(1.0f, 0.85f, 0.25f));
             BuildCoin(b, r, t, s, face, p.Color("rimColor", Rgb(0.95f, 0.66f, 0.12f)));
         }},
        {"hand",
         [](MeshBuilder& b, Params& p) {
             const float s = p.Number("size", 1.0f, 0.0f, kMaxLength);
             BuildHand(b, s, p.Color("cuffColor", Rgb(0.35f, 0.62f, 1.0f)));
         }},
        {"shadowBlob",
         [](MeshBuilder& b, Params& p) {
             const float r = p.Number("radius", 0.45f, 0.0f, kMaxLength);
             const float opacity = p.Number("opacity", 0.45f, 0.0f, 1.0f);
             BuildShadowBlob(b, r, opacity, p.Integer("segments", 12, 3, kMaxSegments));
         }},
        {"flag",
         [](MeshBuilder& b, Params& p) {
             const float h = p.Number("height", 1.5f, 0.0f, kMaxLength);
             const float w = p.Number("width", 0.6f, 0.0f, kMaxLength);
             const float ch = p.Number("clothHeight", 0.4f, 0.0f, kMaxLength);
             const float wave = p.NonNegative("wave", 0.08f, kMaxLength);
             const glm::vec4 pole = p.Color("poleColor", Rgb(0.55f, 0.4f, 0.28f));
             const glm::vec4 cloth = p.Color("clothColor", Rgb(0.92f, 0.25f, 0.22f));
             if (p.Ok() && ch >= h) {
                 p.Fail("clothHeight", "must be less than the pole height");
             }
             BuildFlag(b, h, w, ch, wave, pole, cloth);
         }},
    };
    return table;
}

std::shared_ptr<Mesh> Finish(MeshBuilder& b) { return b.Build(glm::vec4(1.0f), glm::vec3(0.0f), false); }

}  // namespace

// Returns nullptr on failure and writes the reason to error if one was given. On success error is
// left as it was, so callers should test the returned pointer. Null params mean that all defaults
// apply.
std::shared_ptr<Mesh> MakeShape(const std::string& name, const nlohmann::json& params, std::string* error)
{
    auto fail = [&](const std::string& message) -> std::shared_ptr<Mesh> {
        if (error) {
            *error = message;
        }
        return nullptr;
    };
    if (!params.is_null() && !params.is_object()) {
        return fail("expected an object of shape parameters");
    }
    for (const auto& [shapeName, build] : ShapeTable()) {
        if (shapeName != name) {
            continue;
        }
        Params p(params);
        // Color and offset are common to all shapes and are read here, so every shape accepts
        // them. The tint multiplies the shape's own colours, so a white tint leaves them alone and
        // a tint cannot brighten a dark part.
        const glm::vec4 tint = p.Color("color", glm::vec4(1.0f));
        const glm::vec3 offset = p.Vector("offset", glm::vec3(0.0f));
        MeshBuilder b;
        // The shape is built before the faults are checked, because building is what reads the
        // parameters. On a fault the builder is simply dropped.
        build(b, p);
        p.RejectUnknown();
        if (!p.Ok()) {
            return fail(p.Error());
        }
        // Valid but extremely small measures can leave only triangles below Tri's threshold; this
        // turns that case into an error instead of an invisible mesh.
        if (b.triangles.empty()) {
            return fail("the parameters give an empty mesh");
        }
        return b.Build(tint, offset, false);
    }
    return fail("unknown shape \"" + name + "\"");
}

const std::vector<std::string>& ShapeNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& entry : ShapeTable()) {
            out.push_back(entry.first);
        }
        return out;
    }();
    return names;
}

// Like the other functions that use Finish, this checks nothing and never returns nullptr. If all
// triangles are degenerate, the mesh comes back empty.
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
    std::string error;
    // Goes through MakeShape, so the JSON limits apply: a radius of 0 or a subdivision count
    // outside 0 to 4 gives nullptr, and the message is discarded here.
    return MakeShape("icosphere", {{"radius", radius}, {"subdivisions", subdivisions}, {"smooth", smooth}}, &error);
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
    // A height below twice the radius gives a plain sphere, where the JSON path reports an error
    // instead.
    BuildSphere(b, radius, segments, true, glm::vec3(0.0f), std::max(0.0f, height - 2.0f * radius));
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
