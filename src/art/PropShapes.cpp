/*
 * Builds the coin, the pointing hand and the flag from simple solids and facets, and registers
 * them by content name with their default sizes and colours. The registered functions read and
 * check the parameters; the builders take them as given and append to the MeshBuilder. The coin is
 * modelled lying flat and stood up at the end, whereas the hand and flag are built in place.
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

void BuildCoin(MeshBuilder& b, float radius, float thickness, int segments, glm::vec4 face, glm::vec4 rim)
{
    // A closed disc in the rim colour with a slightly raised face on each side, so the rim shows as
    // a ring around the face.
    const size_t from = b.vertices.size();
    const float h = thickness * 0.5f;
    b.Prism(glm::vec3(0.0f), radius, radius, -h, h, segments, rim);
    for (float side : {1.0f, -1.0f}) {
        // The face lies at 1.3 times the half thickness: for 0.06 that is 0.039, or 0.009 clear of
        // the disc's own end at 0.03. At the same height the two surfaces would flicker.
        const glm::vec3 center(0.0f, side * h * 1.3f, 0.0f);
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2.0f * kPi * i / segments, a1 = 2.0f * kPi * (i + 1) / segments;
            // The face stops at 0.74 of the radius; the part of the disc beyond it is the visible
            // ring.
            b.TriFacing(center, center + glm::vec3(std::cos(a0), 0, std::sin(a0)) * radius * 0.74f,
                        center + glm::vec3(std::cos(a1), 0, std::sin(a1)) * radius * 0.74f, {0, side, 0}, face);
        }
    }
    // Turns only the vertices added since from, so the flat faces look along +z and -z.
    b.Rotate(from, kYToZ);
}

void BuildHand(MeshBuilder& b, float size, glm::vec4 cuff)
{
    // Every offset and extent below is multiplied by this, so the hand scales about the fingertip,
    // which stays at the origin.
    const float s = size;
    const glm::vec4 skin(1.0f);
    const glm::vec4 crease = Rgb(0.9f, 0.9f, 0.9f);
    // Index finger, tip at the origin.
    b.OrientedBox({0.0f, -0.11f * s, 0.0f}, {0.035f * s, 0, 0}, {0, 0.11f * s, 0}, {0, 0, 0.035f * s}, skin);
    // Palm.
    b.OrientedBox({0.065f * s, -0.33f * s, 0.0f}, {0.11f * s, 0, 0}, {0, 0.12f * s, 0}, {0, 0, 0.05f * s}, skin);
    // Curled fingers along the palm's top edge, standing out towards the palm side (-z).
    for (int i = 0; i < 3; ++i) {
        // The step of 0.062 is just over a finger's width of 0.06, which leaves a thin gap between
        // them. The first begins at 0.045, clear of the index finger's side at 0.035.
        const float x = (0.075f + 0.062f * i) * s;
        b.OrientedBox({x, -0.205f * s, -0.02f * s}, {0.03f * s, 0, 0}, {0, 0.035f * s, 0}, {0, 0, 0.055f * s},
                      crease);
    }
    // Thumb, angled out from the palm's index side.
    const glm::vec3 t0(-0.03f * s, -0.38f * s, -0.02f * s), t1(-0.09f * s, -0.25f * s, -0.03f * s);
    // The thumb's base is inside the palm, whose edge is at x = -0.045, so the joint does not
    // show; the other end stands out to -0.09.
    b.Beam(t0, t1, 0.06f * s, 0.06f * s, skin);
    // Cuff.
    b.OrientedBox({0.065f * s, -0.5f * s, 0.0f}, {0.13f * s, 0, 0}, {0, 0.05f * s, 0}, {0, 0, 0.065f * s}, cuff);
}

void BuildFlag(MeshBuilder& b, float height, float width, float clothHeight, float wave, glm::vec4 pole,
               glm::vec4 cloth)
{
    b.Prism(glm::vec3(0.0f), 0.03f, 0.022f, 0.0f, height, 6, pole);
    b.Icosphere({0.0f, height + 0.03f, 0.0f}, 0.045f, 0, Rgb(0.95f, 0.8f, 0.25f));
    const int columns = 6;
    // The cloth hangs from just below the pole's top: with the defaults it spans y = 1.06 to 1.46
    // before the droop.
    const float top = height - 0.04f, bottom = top - clothHeight;
    // One full wave over the cloth's width. The width divides here and in the droop, so it must
    // not be zero.
    auto z = [&](float x) { return wave * std::sin(x / width * 2.0f * kPi); };
    for (int i = 0; i < columns; ++i) {
        const float x0 = 0.02f + width * i / columns, x1 = 0.02f + width * (i + 1) / columns;
        // Both edges sink by the same amount, growing to about 0.04 at the free end, so the cloth
        // sags without changing its height.
        const float droop0 = 0.04f * (x0 / width), droop1 = 0.04f * (x1 / width);
        b.QuadTwoSided({x0, bottom - droop0, z(x0)}, {x1, bottom - droop1, z(x1)}, {x1, top - droop1, z(x1)},
                       {x0, top - droop0, z(x0)}, Shade(cloth, i % 2 ? 0.94f : 1.0f));
    }
}

}  // namespace

void RegisterPropShapes()
{
    ShapeRegistry::Register("coin", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.3f, 0.0f, kMaxLength);
        const float t = p.Number("thickness", 0.06f, 0.0f, kMaxLength);
        // Three segments are the fewest that enclose an area.
        const int s = p.Integer("segments", 12, 3, ShapeParams::kMaxSegments);
        const glm::vec4 face = p.Color("faceColor", Rgb(1.0f, 0.85f, 0.25f));
        BuildCoin(b, r, t, s, face, p.Color("rimColor", Rgb(0.95f, 0.66f, 0.12f)));
    });
    ShapeRegistry::Register("hand", [](MeshBuilder& b, ShapeParams& p) {
        const float s = p.Number("size", 1.0f, 0.0f, kMaxLength);
        BuildHand(b, s, p.Color("cuffColor", Rgb(0.35f, 0.62f, 1.0f)));
    });
    ShapeRegistry::Register("flag", [](MeshBuilder& b, ShapeParams& p) {
        const float h = p.Number("height", 1.5f, 0.0f, kMaxLength);
        const float w = p.Number("width", 0.6f, 0.0f, kMaxLength);
        const float ch = p.Number("clothHeight", 0.4f, 0.0f, kMaxLength);
        // Zero is allowed here and gives a flat cloth.
        const float wave = p.NonNegative("wave", 0.08f, kMaxLength);
        const glm::vec4 pole = p.Color("poleColor", Rgb(0.55f, 0.4f, 0.28f));
        const glm::vec4 cloth = p.Color("clothColor", Rgb(0.92f, 0.25f, 0.22f));
        // Compares the two lengths only while the parameters read so far are in order, so an
        // earlier fault is not followed by a second one about the cloth. Equal lengths are refused
        // too: the cloth starts 0.04 below the top and would reach below the ground.
        if (p.Ok() && ch >= h) {
            p.Fail("clothHeight", "must be less than the pole height");
        }
        BuildFlag(b, h, w, ch, wave, pole, cloth);
    });
}

}  // namespace bf
