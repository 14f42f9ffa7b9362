/*
 * Maps shape names to readers that turn content parameters into meshes. A reader takes its values
 * from ShapeParams by key, with a default and bounds, then passes them to a build function that
 * fills the MeshBuilder. At most one read stands inside each build call, so the reads keep a fixed
 * order, which C++ does not promise for several reads among one call's arguments.
 */
#include "platform/content/PrimitiveShapes.h"

#include <algorithm>

#include "platform/content/ShapeParams.h"
#include "platform/content/ShapeRegistry.h"
#include "platform/render/Primitives.h"

namespace bf {
namespace {

constexpr float kMaxLength = ShapeParams::kMaxLength;
constexpr int kMaxSegments = ShapeParams::kMaxSegments;

void ReadPlane(MeshBuilder& b, ShapeParams& p)
{
    // The 2 asks for two numbers: for [4, 6], s.x is 4 and s.y is 6, the extent along z.
    const glm::vec3 s = p.Size("size", glm::vec3(10.0f), 2);
    BuildPlane(b, {s.x, s.y}, p.Integer("subdivisions", 1, 1, 64));
}

}  // namespace

void RegisterPrimitiveShapes()
{
    ShapeRegistry::Register("box", [](MeshBuilder& b, ShapeParams& p) { BuildBox(b, p.Size("size", glm::vec3(1.0f), 3)); });
    ShapeRegistry::Register("sphere", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.5f, 0.0f, kMaxLength);
        const int s = p.Integer("segments", 12, 4, kMaxSegments);
        BuildSphere(b, r, s, p.Bool("smooth", false));
    });
    ShapeRegistry::Register("icosphere", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.5f, 0.0f, kMaxLength);
        // Each step of an icosphere splits a triangle into four, so its 20 faces become 80 at 1
        // and 5120 at 4; hence the low upper bound.
        const int s = p.Integer("subdivisions", 1, 0, 4);
        BuildIcosphere(b, r, s, p.Bool("smooth", false));
    });
    ShapeRegistry::Register("cylinder", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.5f, 0.0f, kMaxLength);
        const float h = p.Number("height", 1.0f, 0.0f, kMaxLength);
        const int s = p.Integer("segments", 12, 3, kMaxSegments);
        BuildCylinder(b, r, h, s, p.Bool("smooth", false));
    });
    ShapeRegistry::Register("capsule", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.25f, 0.0f, kMaxLength);
        const float h = p.Number("height", 1.0f, 0.0f, kMaxLength);
        const int s = p.Integer("segments", 12, 4, kMaxSegments);
        // The height includes both caps, which take up twice the radius: radius 0.6 with height 1
        // fails, as 1 < 1.2. Equality passes and leaves no straight part. Ok() comes first, so the
        // pair is compared only when the reads before it went well.
        if (p.Ok() && h < 2.0f * r) {
            p.Fail("height", "must be at least twice the radius");
        }
        BuildCapsule(b, r, h, s);
    });
    ShapeRegistry::Register("cone", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.5f, 0.0f, kMaxLength);
        const float h = p.Number("height", 1.0f, 0.0f, kMaxLength);
        BuildCone(b, r, h, p.Integer("segments", 12, 3, kMaxSegments));
    });
    ShapeRegistry::Register("plane", ReadPlane);
    ShapeRegistry::Register("water", ReadPlane);
    ShapeRegistry::Register("disc", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.5f, 0.0f, kMaxLength);
        BuildDisc(b, r, p.Integer("segments", 24, 3, kMaxSegments));
    });
    ShapeRegistry::Register("ring", [](MeshBuilder& b, ShapeParams& p) {
        const float inner = p.NonNegative("inner", 0.92f, kMaxLength);
        const float outer = p.Number("outer", 1.0f, 0.0f, kMaxLength);
        const int s = p.Integer("segments", 48, 3, kMaxSegments);
        // Equal radii fail too, as the ring would have no width. The defaults take part: an outer
        // of 0.5 alone fails against the default inner of 0.92.
        if (p.Ok() && inner >= outer) {
            p.Fail("inner", "must be less than outer");
        }
        BuildRing(b, inner, outer, s);
    });
    ShapeRegistry::Register("shadowBlob", [](MeshBuilder& b, ShapeParams& p) {
        const float r = p.Number("radius", 0.45f, 0.0f, kMaxLength);
        const float opacity = p.Number("opacity", 0.45f, 0.0f, 1.0f);
        BuildShadowBlob(b, r, opacity, p.Integer("segments", 12, 3, kMaxSegments));
    });
}

}  // namespace bf
