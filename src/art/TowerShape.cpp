/*
 * Builds a many-sided stone tower from the ground up and registers it as the "tower" shape.
 * Plinth, shaft, corbel, rim, floor and parapet share one segment count and one starting angle, so
 * their corners line up; the merlons have a count of their own. The random seed is fixed, so equal
 * parameters give the same pattern of block shades. The registered lambda checks the height
 * against the radius, a relation that the shaft's arithmetic depends on.
 */
#include "art/GameArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/content/ShapeParams.h"
#include "platform/content/ShapeRegistry.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/ShapeRandom.h"

namespace bf {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMaxLength = ShapeParams::kMaxLength;

// The defaults double as the fallbacks in RegisterTowerShape. height is the level of the platform
// floor, not of the top: parapet and merlons add 0.3 + 0.28, so the default tower reaches 4.58.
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
    // The piece has flat faces between its two end directions, not curved ones. With eight merlons
    // it spans 22.5 degrees.
    const glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    const glm::vec3 lo(0, y0, 0), hi(0, y1, 0);
    const glm::vec3 i0 = d0 * rIn, i1 = d1 * rIn, o0 = d0 * rOut, o1 = d1 * rOut;
    const glm::vec3 radial = d0 + d1;
    b.QuadFacing(o0 + lo, o1 + lo, o1 + hi, o0 + hi, radial, color);                       // outside
    b.QuadFacing(i0 + lo, i1 + lo, i1 + hi, i0 + hi, -radial, Shade(color, 0.85f));          // inside
    b.QuadFacing(i0 + hi, i1 + hi, o1 + hi, o0 + hi, {0, 1, 0}, Shade(color, 1.05f));        // top
    // At a0 = 0 this gives (0, 0, -1), away from a piece that extends towards +z. The other end
    // has to face the opposite way round the ring, hence the minus sign there.
    const glm::vec3 side0 = glm::cross(glm::vec3(0, 1, 0), d0);                              // towards a0 - 90deg
    b.QuadFacing(i0 + lo, o0 + lo, o0 + hi, i0 + hi, side0, color);
    b.QuadFacing(i1 + lo, o1 + lo, o1 + hi, i1 + hi, -glm::cross(glm::vec3(0, 1, 0), d1), color);
}

void BuildTower(MeshBuilder& b, const TowerParams& p)
{
    ShapeRandom random(3);
    const int n = p.segments;
    // With 8 segments the corners lie at 22.5, 67.5 and so on, and -z, at 270 degrees, falls
    // midway between 247.5 and 292.5.
    const float phase = kPi / n;  // a flat face, not an edge, towards -z where the door is
    const float shaftTop = p.height - 0.55f * p.radius;
    const float topRadius = p.radius * 0.88f;
    const float outerRadius = p.radius * 1.12f;
    // Plinth.
    b.Prism(glm::vec3(0.0f), p.radius * 1.12f, p.radius * 1.08f, 0.0f, 0.25f, n, p.trim, phase, true, false);
    // Shaft in courses of stone, each course a ring of slightly varied blocks.
    const int courses = std::clamp(static_cast<int>(shaftTop / 1.1f), 2, 4);
    for (int c = 0; c < courses; ++c) {
        const float y0 = 0.25f + (shaftTop - 0.25f) * c / courses;
        // Same formula as y0 with c + 1, so the top of one course meets the bottom of the next
        // without a gap.
        const float y1 = 0.25f + (shaftTop - 0.25f) * (c + 1) / courses;
        // Interpolating by height keeps the taper straight across courses. By default the radius
        // goes from 1.2 at the plinth through 1.152 at the first joint to 1.056 at the top.
        const float r0 = glm::mix(p.radius, topRadius, (y0 - 0.25f) / (shaftTop - 0.25f));
        const float r1 = glm::mix(p.radius, topRadius, (y1 - 0.25f) / (shaftTop - 0.25f));
        for (int i = 0; i < n; ++i) {
            const float a0 = phase + 2.0f * kPi * i / n, a1 = phase + 2.0f * kPi * (i + 1) / n;
            const glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
            // Odd courses are 4% darker on top of the random shade, so that the rows can be told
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
        // The floor stops at the inner face of the parapet, which covers the remaining 0.16 of the
        // radius.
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
        // Worked out inside the loop, so a tower with 0 merlons never divides by zero.
        const float step = 2.0f * kPi / p.merlons;
        // A merlon fills half its step, from 20% to 70%, and leaves the other half as a gap. With
        // 8 merlons the first runs from 31.5 to 54 degrees.
        const float a0 = phase + step * m + step * 0.2f, a1 = a0 + step * 0.5f;
        BuildWallPiece(b, a0, a1, wallInner, outerRadius, wallTop, wallTop + 0.28f, Shade(p.stone, 1.02f));
    }
    // Door on the -z face: a dark slab standing proud of the wall so it never fights for depth.
    const float doorWidth = std::min(0.7f, p.radius * 0.55f);
    const float doorHeight = std::min(1.2f, p.height * 0.3f);
    // The distance from the axis to the middle of a flat face, which is less than the corner
    // radius: 1.2 * cos 22.5° = 1.109 by default. Using the radius itself would leave the door
    // floating in front of the wall.
    const float inset = p.radius * std::cos(phase);
    b.Box({0.0f, 0.25f + doorHeight * 0.5f, -inset - 0.02f}, {doorWidth, doorHeight, 0.08f}, p.door);
}

}  // namespace

void RegisterTowerShape()
{
    ShapeRegistry::Register("tower", [](MeshBuilder& b, ShapeParams& p) {
        TowerParams tp;
        tp.radius = p.Number("radius", tp.radius, 0.0f, kMaxLength);
        tp.height = p.Number("height", tp.height, 0.0f, kMaxLength);
        tp.segments = p.Integer("segments", tp.segments, 4, 64);
        tp.merlons = p.Integer("merlons", tp.merlons, 0, 64);
        tp.stone = p.Color("stoneColor", tp.stone);
        tp.trim = p.Color("trimColor", tp.trim);
        tp.door = p.Color("doorColor", tp.door);
        // At the lowest height allowed, shaftTop is 0.05 * radius + 0.5. That stays above the
        // plinth's 0.25, so the divisions by shaftTop - 0.25 in BuildTower have a positive
        // divisor.
        if (p.Ok() && tp.height < 0.6f * tp.radius + 0.5f) {
            p.Fail("height", "too low for the radius (needs at least 0.6 * radius + 0.5)");
        }
        BuildTower(b, tp);
    });
}

}  // namespace bf
