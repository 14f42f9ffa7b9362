/*
 * Builds the meshes of body parts and headgear out of prisms, boxes, beams and single facets, and
 * registers them by content name. A registered function reads its parameters, with their defaults
 * and limits, through ShapeParams and hands plain numbers to a builder, which appends to the
 * MeshBuilder. Arms and legs go through one limb builder, and the three arm shapes differ only in
 * their defaults, taper and fist.
 */
#include "art/GameArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/content/ShapeParams.h"
#include "platform/content/ShapeRegistry.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Primitives.h"

namespace bf {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMaxLength = ShapeParams::kMaxLength;

// A low-poly limb: a tapered hexagonal prism from y = 0 down to y = -length. The top end sits inside
// the torso and needs no cap; the bottom one only when no fist or foot covers it.
void BuildLimb(MeshBuilder& b, float length, float radius, float tipRadius, glm::vec4 color, bool capEnd)
{
    // Prism takes the lower end first, so the tip radius stands before the upper one, and the cap
    // flags follow the same order. The turn of pi / 6 is half of a hexagon's 60 degree step.
    b.Prism(glm::vec3(0.0f), tipRadius, radius, -length, 0.0f, 6, color, kPi / 6.0f, capEnd, false);
}

void BuildHead(MeshBuilder& b, float radius, bool eyes)
{
    // Raised a little over one radius, so that the origin lies at the neck just under the ball: at
    // radius 0.16 the centre is at 0.168.
    const glm::vec3 center(0.0f, radius * 1.05f, 0.0f);
    const int segments = 8;
    const float phase = kPi / segments;  // a face, not an edge, looks along +z
    BuildSphere(b, radius, segments, false, center, 0.0f, glm::vec4(1.0f), phase);
    if (eyes) {
        // On the forward face of the upper middle band (between 45 and 90 degrees from the top).
        auto onBall = [&](float theta, float phi) {
            // theta runs down from the top and phi turns from +x towards +z, so phi = 90 degrees
            // looks straight ahead.
            return center + glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)) *
                                radius;
        };
        // The forward facet reaches half a segment to either side of +z: 67.5 to 112.5 degrees.
        const float a0 = 0.5f * kPi - phase, a1 = 0.5f * kPi + phase;
        const glm::vec3 p00 = onBall(0.25f * kPi, a0), p01 = onBall(0.25f * kPi, a1);
        const glm::vec3 p10 = onBall(0.5f * kPi, a0), p11 = onBall(0.5f * kPi, a1);
        // The sign factor turns the normal towards +z whichever way the corners wind; the eyes are
        // lifted along it, and the wrong sign would sink them into the head.
        const glm::vec3 normal = glm::normalize(glm::cross(p01 - p00, p10 - p00)) *
                                 (glm::dot(glm::cross(p01 - p00, p10 - p00), glm::vec3(0, 0, 1)) < 0.0f ? -1.0f : 1.0f);
        auto at = [&](float u, float v) {  // u across (0 left .. 1 right as seen from the front), v down
            // Blends between the facet's four corners, so the eyes follow its slope. The lift of
            // 1% of the radius keeps them from fighting with the facet for the same depth.
            return glm::mix(glm::mix(p01, p00, u), glm::mix(p11, p10, u), v) + normal * radius * 0.01f;
        };
        const glm::vec4 eye = Rgb(0.12f, 0.1f, 0.12f);
        // The eyes span 0.2 to 0.38 and 0.62 to 0.8 of the facet's width, mirrored about its
        // middle. Changing one start without the other makes the face lopsided.
        for (float u : {0.2f, 0.62f}) {
            b.QuadFacing(at(u, 0.5f), at(u + 0.18f, 0.5f), at(u + 0.18f, 0.9f), at(u, 0.9f), normal, eye);
        }
    }
}

void BuildTorso(MeshBuilder& b, float height, float width, float depth)
{
    // An octagonal prism, wider at the shoulders, squashed to the torso's depth.
    const int n = 8;
    auto ring = [&](float y, float scale) {
        std::vector<glm::vec3> r;
        for (int i = 0; i < n; ++i) {
            // The half step puts flat sides, not corners, at the front, back, left and right. The
            // corners nearest the x axis are thus 22.5 degrees off it, and a width of 0.36
            // measures about 0.333 across the flats.
            const float a = kPi / n + 2.0f * kPi * i / n;
            r.emplace_back(std::cos(a) * width * 0.5f * scale, y, std::sin(a) * depth * 0.5f * scale);
        }
        return r;
    };
    // From the hips up to the widest ring at the shoulders, then in to the neck: for a height of
    // 0.42 the shoulders are at about 0.36. The wall loop treats the last band as the shoulder
    // slope, so a ring added on top takes over that role.
    const std::vector<std::vector<glm::vec3>> rings = {ring(0.0f, 0.84f), ring(height * 0.86f, 1.0f),
                                                       ring(height, 0.74f)};
    for (size_t k = 0; k + 1 < rings.size(); ++k) {
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            // The sum of two neighbouring corners points away from the axis through the middle of
            // their side; clearing y makes it horizontal for the nearly upright lower band.
            glm::vec3 out = rings[k][i] + rings[k][j];
            out.y = 0.0f;
            if (k + 2 == rings.size()) {
                out.y = glm::length(out) * 0.6f;  // shoulders slope up-outwards
            }
            b.QuadFacing(rings[k][i], rings[k][j], rings[k + 1][j], rings[k + 1][i], out, glm::vec4(1.0f));
        }
    }
    // Closes both ends with fans around the axis, one triangle per side.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        b.TriFacing(glm::vec3(0, 0, 0), rings[0][i], rings[0][j], {0, -1, 0}, glm::vec4(1.0f));
        b.TriFacing(glm::vec3(0, height, 0), rings.back()[i], rings.back()[j], {0, 1, 0}, glm::vec4(1.0f));
    }
}

void BuildHelmet(MeshBuilder& b, float radius, bool plume, glm::vec4 plumeColor, bool horns, glm::vec4 hornColor)
{
    // The upper half of a faceted sphere, open below where the head fills it; its rim at y = 0.
    const int segments = 8;
    const int rings = 2;
    auto pt = [&](int r, int s) {
        // With two rings theta takes 0, 45 and 90 degrees: the pole, a middle ring and the rim at
        // y = 0. The last segment asks for s = 8, a full turn on from s = 0, so the index needs no
        // wrapping.
        const float theta = 0.5f * kPi * r / rings;
        const float phi = kPi / segments + 2.0f * kPi * s / segments;
        return glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)) * radius;
    };
    for (int ring = 0; ring < rings; ++ring) {
        for (int seg = 0; seg < segments; ++seg) {
            const glm::vec3 p00 = pt(ring, seg), p01 = pt(ring, seg + 1), p10 = pt(ring + 1, seg),
                            p11 = pt(ring + 1, seg + 1);
            const glm::vec3 out = p00 + p01 + p10 + p11;
            // At the pole p00 and p01 are the same point, so the top band is made of triangles; a
            // quad there would have an edge of no length.
            if (ring == 0) {
                b.TriFacing(p00, p10, p11, out, glm::vec4(1.0f));
            } else {
                b.QuadFacing(p00, p01, p11, p10, out, glm::vec4(1.0f));
            }
        }
    }
    // A band around the rim, 6% wider than the dome so that it stands out. Its height of 0.06 is
    // fixed and does not scale with the radius.
    b.Prism(glm::vec3(0.0f), radius * 1.06f, radius * 1.06f, -0.03f, 0.03f, segments, Rgb(0.85f, 0.85f, 0.85f),
            kPi / segments, false, false);
    if (plume) {
        // Starts at 0.9 radius, inside the dome, so its lower end needs no cap; the tip ends at
        // 1.5 radii above the rim.
        b.Prism({0.0f, radius * 0.9f, 0.0f}, radius * 0.12f, radius * 0.05f, 0.0f, radius * 0.6f, 5, plumeColor, 0.0f,
                false, true);
    }
    if (horns) {
        // Two horns curving out and up: a silhouette that tells the side apart from above, whatever
        // the colours look like to the player.
        for (const float side : {-1.0f, 1.0f}) {
            // The root lies about on the dome's side facet, which is some 0.75 radius out at this
            // height, so the thick beam starts partly inside the helmet and leaves no gap.
            const glm::vec3 root(side * radius * 0.75f, radius * 0.45f, 0.0f);
            const glm::vec3 bend(side * radius * 1.45f, radius * 0.8f, 0.0f);
            const glm::vec3 tip(side * radius * 1.6f, radius * 1.55f, 0.0f);
            b.Beam(root, bend, radius * 0.32f, radius * 0.32f, hornColor);
            b.Beam(bend, tip, radius * 0.22f, radius * 0.22f, Shade(hornColor, 0.92f));
        }
    }
}

void BuildArm(MeshBuilder& b, float length, float radius, float tipRadius, bool fist)
{
    BuildLimb(b, length, radius, tipRadius, glm::vec4(1.0f), !fist);
    if (fist) {
        // The cube is wider than the limb's tip (2.3 tip radii against 2) and its top reaches 0.15
        // of its size above the limb's end, which hides the end left uncapped.
        const float s = tipRadius * 2.3f;
        b.Box({0.0f, -length - s * 0.35f, 0.0f}, glm::vec3(s), Rgb(0.92f, 0.92f, 0.92f));
    }
}

void BuildLeg(MeshBuilder& b, float length, float radius, bool foot)
{
    BuildLimb(b, length, radius, radius * 0.8f, glm::vec4(1.0f), !foot);
    if (foot) {
        // The box is 0.7 radius high and centred half of that above the leg's end, so the sole
        // lies at y = -length and the foot adds nothing to the leg's height. The forward shift
        // gives it toes along +z.
        const float w = radius * 1.9f;
        b.Box({0.0f, -length + radius * 0.35f, radius * 0.55f}, {w, radius * 0.7f, w * 1.6f},
              Rgb(0.55f, 0.55f, 0.55f));
    }
}

void BuildWizardHat(MeshBuilder& b, float radius, float height)
{
    // The brim is a closed disc of fixed thickness 0.03; the cone and its band stand on top of it.
    // The hat is therefore height + 0.03 tall, 0.43 by default.
    b.Prism(glm::vec3(0.0f), radius, radius * 0.98f, 0.0f, 0.03f, 10, glm::vec4(1.0f));
    b.Prism({0.0f, 0.03f, 0.0f}, radius * 0.55f, 0.0f, 0.0f, height, 8, glm::vec4(1.0f), 0.0f, false, false);
    // The band must stay outside the cone to be seen: where it ends, at 12% of the height, the
    // cone has narrowed to 0.484 radius and the band is still 0.54.
    b.Prism({0.0f, 0.03f, 0.0f}, radius * 0.57f, radius * 0.54f, 0.0f, height * 0.12f, 8, Rgb(0.95f, 0.8f, 0.25f),
            0.0f, false, false);
}

}  // namespace

// C++ leaves the order of evaluating a call's arguments open. The builder calls here contain at
// most one parameter read each, with the others done in statements before, which keeps the order
// of reads fixed.
void RegisterFigureShapes()
{
    ShapeRegistry::Register("head", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.16f, 0.0f, kMaxLength);
        BuildHead(b, r, p.Bool("eyes", true));
    });
    ShapeRegistry::Register("torso", [](MeshBuilder& b, ShapeParams& p) {
        const float h = p.Number("height", 0.42f, 0.0f, kMaxLength);
        const float w = p.Number("width", 0.36f, 0.0f, kMaxLength);
        const float d = p.Number("depth", 0.22f, 0.0f, kMaxLength);
        BuildTorso(b, h, w, d);
    });
    ShapeRegistry::Register("arm", [](MeshBuilder& b, ShapeParams& p) {
        const float l = p.Number("length", 0.38f, 0.0f, kMaxLength);
        const float r = p.Number("radius", 0.06f, 0.0f, kMaxLength);
        BuildArm(b, l, r, r * 0.85f, p.Bool("fist", true));
    });
    // Has no fist, so its end is capped. With the defaults it tapers to 0.0552, close to the
    // forearm's upper radius of 0.055, and the two match at the elbow.
    ShapeRegistry::Register("upperArm", [](MeshBuilder& b, ShapeParams& p) {
        const float l = p.Number("length", 0.19f, 0.0f, kMaxLength);
        const float r = p.Number("radius", 0.06f, 0.0f, kMaxLength);
        BuildArm(b, l, r, r * 0.92f, false);
    });
    ShapeRegistry::Register("forearm", [](MeshBuilder& b, ShapeParams& p) {
        const float l = p.Number("length", 0.19f, 0.0f, kMaxLength);
        const float r = p.Number("radius", 0.055f, 0.0f, kMaxLength);
        BuildArm(b, l, r, r * 0.85f, p.Bool("fist", true));
    });
    ShapeRegistry::Register("leg", [](MeshBuilder& b, ShapeParams& p) {
        const float l = p.Number("length", 0.45f, 0.0f, kMaxLength);
        const float r = p.Number("radius", 0.08f, 0.0f, kMaxLength);
        BuildLeg(b, l, r, p.Bool("foot", true));
    });
    ShapeRegistry::Register("helmet", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.18f, 0.0f, kMaxLength);
        const bool plume = p.Bool("plume", false);
        const glm::vec4 plumeColor = p.Color("plumeColor", Rgb(0.9f, 0.2f, 0.2f));
        const bool horns = p.Bool("horns", false);
        BuildHelmet(b, r, plume, plumeColor, horns, p.Color("hornColor", Rgb(0.95f, 0.9f, 0.78f)));
    });
    ShapeRegistry::Register("wizardHat", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.22f, 0.0f, kMaxLength);
        BuildWizardHat(b, r, p.Number("height", 0.4f, 0.0f, kMaxLength));
    });
}

}  // namespace bf
