/*
 * Builds the meshes of weapons, shield and missiles and registers them by content name. A
 * registered function reads parameters within their limits, then a builder appends the solids and
 * facets; the fireball is a single icosphere and needs no builder. The shield is modelled flat,
 * facing +y, and turned at the end, while the others are built in their final pose. Sword tip, bow
 * limbs and arrowhead alternate two shades so that neighbouring facets stay distinct.
 */
#include "art/GameArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/content/ShapeParams.h"
#include "platform/content/ShapeRegistry.h"
#include "platform/render/MeshBuilder.h"

namespace bf {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMaxLength = ShapeParams::kMaxLength;

// Turns +y into +z: a rotation of 90 degrees about x.
const glm::mat3 kYToZ(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, -1, 0));

void BuildSword(MeshBuilder& b, float length, glm::vec4 blade, glm::vec4 hilt)
{
    const float w = 0.065f, t = 0.018f;
    const float base = 0.06f;
    // The tip is part of the blade's length: at 0.55 the box runs from y = 0.06 to 0.532 and the
    // point is at 0.61. The length must exceed this 0.078 or the box turns inside out; the
    // registered minimum of 0.1 ensures it.
    const float tipLength = w * 1.2f;
    // OrientedBox takes half extents as axis vectors, unlike Box below, which takes full sizes.
    b.OrientedBox({0.0f, base + (length - tipLength) * 0.5f, 0.0f}, {w * 0.5f, 0, 0},
                  {0, (length - tipLength) * 0.5f, 0}, {0, 0, t * 0.5f}, blade);
    // Tip: a flat pyramid.
    const glm::vec3 tip(0.0f, base + length, 0.0f);
    const float y0 = base + length - tipLength;
    const glm::vec3 c[4] = {{-w * 0.5f, y0, -t * 0.5f}, {w * 0.5f, y0, -t * 0.5f}, {w * 0.5f, y0, t * 0.5f},
                            {-w * 0.5f, y0, t * 0.5f}};
    for (int i = 0; i < 4; ++i) {
        // From the blade's axis to the middle of the base edge, tilted slightly up: the outward
        // side of this facet. The pyramid's base stays open because it sits on the blade's end,
        // which has the same outline.
        const glm::vec3 out = (c[i] + c[(i + 1) % 4]) * 0.5f - glm::vec3(0, y0, 0) + glm::vec3(0, 0.01f, 0);
        b.TriFacing(c[i], c[(i + 1) % 4], tip, out, Shade(blade, i % 2 ? 0.92f : 1.0f));
    }
    b.Box({0.0f, base - 0.015f, 0.0f}, {0.2f, 0.03f, 0.05f}, Rgb(0.95f, 0.78f, 0.25f));
    b.Box({0.0f, -0.05f, 0.0f}, {0.035f, 0.14f, 0.035f}, hilt);
}

void BuildShield(MeshBuilder& b, float radius, int sides, glm::vec4 rim)
{
    // Remembers where this shape's vertices begin, so that the rotation leaves alone whatever the
    // builder already held.
    const size_t from = b.vertices.size();
    // Half a side's step, so the outline rests on an edge: with 4 sides it is 45 degrees, which
    // gives an upright square and not a diamond.
    const float turn = kPi / float(sides);
    // Three layers stacked along y: the rim slab up to 0.02, the bevelled face up to 0.032, the
    // boss on top. Each starts at the height where the one below ends, so moving one means moving
    // those above it.
    b.Prism(glm::vec3(0.0f), radius, radius, -0.02f, 0.02f, sides, rim, turn, true, false);
    b.Prism({0.0f, 0.02f, 0.0f}, radius, radius * 0.82f, 0.0f, 0.012f, sides, glm::vec4(1.0f), turn, false, true);
    b.Prism({0.0f, 0.032f, 0.0f}, radius * 0.25f, 0.0f, 0.0f, 0.05f, 6, rim, 0.0f, false, false);
    b.Rotate(from, kYToZ);
}

void BuildBow(MeshBuilder& b, float height, float depth, glm::vec4 wood, glm::vec4 string)
{
    const int steps = 6;
    // A parabola through the grip at the origin: t = -1 and 1 are the tips, bent back by the full
    // depth, and t = 0.5 is bent by only a quarter of it.
    auto limb = [&](float t) { return glm::vec3(0.0f, t * height * 0.5f, -depth * t * t); };
    for (int i = 0; i < steps; ++i) {
        const float t0 = -1.0f + 2.0f * i / steps, t1 = -1.0f + 2.0f * (i + 1) / steps;
        // Thins towards the tips, by the segment's middle: 0.0324 beside the grip, where t is
        // about 0.17, and 0.0219 at the ends, where it is about 0.83.
        const float thickness = 0.035f * (1.0f - 0.45f * std::abs((t0 + t1) * 0.5f));
        b.Beam(limb(t0), limb(t1), thickness, thickness * 1.2f, Shade(wood, i % 2 ? 0.92f : 1.0f), false);
    }
    b.Box({0.0f, 0.0f, 0.0f}, {0.045f, 0.12f, 0.05f}, Shade(wood, 0.7f));
    b.Beam(limb(-1.0f), limb(1.0f), 0.008f, 0.008f, string, false);
}

void BuildStaff(MeshBuilder& b, float length, float gemRadius, glm::vec4 wood, glm::vec4 gem)
{
    b.Prism(glm::vec3(0.0f), 0.022f, 0.03f, 0.0f, length, 6, wood);
    // The holder widens from the shaft's upper radius of 0.03 to just over the gem's, so the gem
    // sits in it. By default it ends at y = 1.248, below the gem's centre at 1.288.
    b.Prism({0.0f, length, 0.0f}, 0.03f, gemRadius * 1.1f, 0.0f, gemRadius * 0.6f, 6, Shade(wood, 0.8f));
    b.Icosphere({0.0f, length + gemRadius * 1.1f, 0.0f}, gemRadius, 0, gem,
                [](glm::vec3 v) { return glm::vec3(v.x, v.y * 1.3f, v.z); });
}

void BuildArrow(MeshBuilder& b, float length, float thickness, glm::vec4 shaft, glm::vec4 head, glm::vec4 feather)
{
    // Centred on the origin: a length of 0.6 runs from z = -0.3 to 0.3, with the head starting at
    // 0.204, where the shaft ends.
    const float half = length * 0.5f;
    const float headLength = length * 0.16f;
    b.Beam({0.0f, 0.0f, -half}, {0.0f, 0.0f, half - headLength}, 0.022f * thickness, 0.022f * thickness, shaft);
    const float w = 0.04f * thickness;
    const glm::vec3 tip(0.0f, 0.0f, half);
    const float z0 = half - headLength;
    const glm::vec3 c[4] = {{-w, 0, z0}, {0, w, z0}, {w, 0, z0}, {0, -w, z0}};
    for (int i = 0; i < 4; ++i) {
        // Taking off both corners' z leaves the purely sideways direction out of the shaft.
        const glm::vec3 out = c[i] + c[(i + 1) % 4] - glm::vec3(0, 0, 2.0f * z0);
        b.TriFacing(c[i], c[(i + 1) % 4], tip, out, Shade(head, i % 2 ? 0.85f : 1.0f));
    }
    // The head is wider than the shaft, so its back would show as a hole without this quad.
    b.QuadFacing(c[0], c[1], c[2], c[3], {0, 0, -1}, Shade(head, 0.7f));
    const float f0 = -half + 0.02f, f1 = -half + length * 0.24f, fw = 0.05f * thickness;
    // Four flat vanes without thickness, a quarter turn apart; they are two-sided because each is
    // seen from both sides.
    b.QuadTwoSided({0, 0, f0}, {fw, 0, f0 + 0.02f}, {fw * 0.6f, 0, f1}, {0, 0, f1}, feather);
    b.QuadTwoSided({0, 0, f0}, {-fw, 0, f0 + 0.02f}, {-fw * 0.6f, 0, f1}, {0, 0, f1}, feather);
    b.QuadTwoSided({0, 0, f0}, {0, fw, f0 + 0.02f}, {0, fw * 0.6f, f1}, {0, 0, f1}, Shade(feather, 0.9f));
    b.QuadTwoSided({0, 0, f0}, {0, -fw, f0 + 0.02f}, {0, -fw * 0.6f, f1}, {0, 0, f1}, Shade(feather, 0.9f));
}

}  // namespace

void RegisterGearShapes()
{
    ShapeRegistry::Register("sword", [](MeshBuilder& b, ShapeParams& p) {
        const float l = p.Number("length", 0.55f, 0.1f, kMaxLength);
        const glm::vec4 blade = p.Color("bladeColor", Rgb(0.86f, 0.89f, 0.93f));
        BuildSword(b, l, blade, p.Color("hiltColor", Rgb(0.5f, 0.33f, 0.2f)));
    });
    ShapeRegistry::Register("shield", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.22f, 0.0f, kMaxLength);
        // Round (8 sides) for one army, square (4) for the other: a shape cue beside the colour.
        const int sides = p.Integer("sides", 8, 3, 16);
        BuildShield(b, r, sides, p.Color("rimColor", Rgb(0.7f, 0.7f, 0.72f)));
    });
    ShapeRegistry::Register("bow", [](MeshBuilder& b, ShapeParams& p) {
        const float h = p.Number("height", 0.7f, 0.0f, kMaxLength);
        const float d = p.NonNegative("depth", 0.14f, kMaxLength);
        const glm::vec4 wood = p.Color("woodColor", Rgb(0.6f, 0.38f, 0.2f));
        BuildBow(b, h, d, wood, p.Color("stringColor", Rgb(0.95f, 0.93f, 0.85f)));
    });
    ShapeRegistry::Register("staff", [](MeshBuilder& b, ShapeParams& p) {
        const float l = p.Number("length", 1.2f, 0.0f, kMaxLength);
        const float g = p.Number("gemRadius", 0.08f, 0.0f, kMaxLength);
        const glm::vec4 wood = p.Color("woodColor", Rgb(0.5f, 0.32f, 0.2f));
        BuildStaff(b, l, g, wood, p.Color("gemColor", Rgb(0.45f, 0.85f, 1.0f)));
    });
    ShapeRegistry::Register("arrow", [](MeshBuilder& b, ShapeParams& p) {
        const float l = p.Number("length", 0.6f, 0.05f, kMaxLength);
        // Thicker than life reads at phone size: a true-to-scale shaft is under a pixel wide.
        const float thickness = p.Number("thickness", 1.0f, 0.1f, 10.0f);
        const glm::vec4 shaft = p.Color("shaftColor", Rgb(0.72f, 0.55f, 0.35f));
        const glm::vec4 head = p.Color("headColor", Rgb(0.6f, 0.62f, 0.66f));
        BuildArrow(b, l, thickness, shaft, head, p.Color("featherColor", Rgb(0.97f, 0.97f, 0.97f)));
    });
    ShapeRegistry::Register("fireball", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.25f, 0.0f, kMaxLength);
        // Each subdivision splits a triangle into four, so the limit of 3 caps the ball at 20 * 64
        // = 1280 triangles.
        b.Icosphere(glm::vec3(0.0f), r, p.Integer("subdivisions", 1, 0, 3), glm::vec4(1.0f));
    });
}

}  // namespace bf
