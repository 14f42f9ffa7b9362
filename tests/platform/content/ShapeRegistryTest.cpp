/*
 * Builds meshes by shape name and JSON parameters and measures the result: form, facing, volume,
 * bounds, colours, or the text of a refusal. Named shapes go through a registry that has to be
 * filled first, which the fixture does before each test and the registry's own test does for
 * itself. The same names and parameters are also given to a check that makes no mesh, and to
 * builders called directly from C++, and these have to agree with the named route.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/content/PrimitiveShapes.h"
#include "platform/content/ShapeParams.h"
#include "platform/content/ShapeRegistry.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Primitives.h"
#include "support/MeshChecks.h"

namespace bf {
namespace {

using namespace meshcheck;
using nlohmann::json;

// Only names listed here are built by the defaults test below, so a new primitive has to be added
// by hand to be covered.
const char* const kPrimitives[] = {"box", "sphere", "icosphere", "cylinder", "capsule", "cone",
                                   "plane", "water",  "disc",      "ring",     "shadowBlob"};

class PrimitiveShapes : public ::testing::Test {
protected:
    void SetUp() override { RegisterPrimitiveShapes(); }
};

TEST_F(PrimitiveShapes, EachBuildsAWellFormedMeshFromItsDefaults)
{
    for (const char* name : kPrimitives) {
        SCOPED_TRACE(name);
        // An empty object and a JSON null both have to mean "use the defaults".
        for (const json& params : {json::object(), json()}) {
            auto mesh = Make(name, params);
            ASSERT_NE(mesh, nullptr);
            ExpectWellFormed(*mesh);
        }
    }
}

// Limited to convex shapes, because just for those does each outward face look away from a point
// inside.
TEST_F(PrimitiveShapes, ConvexOnesFaceAwayFromTheirCentre)
{
    // Some entries sit at a limit. Three segments is the least a cylinder takes, as 2 is refused
    // further down, and a capsule of radius 0.5 and height 1.0 is two half spheres with no
    // straight part between them.
    const std::vector<std::pair<std::string, json>> cases = {
        {"box", {{"size", {1, 2, 3}}}},
        {"sphere", {}},
        {"sphere", {{"smooth", true}, {"segments", 7}}},
        {"icosphere", {{"subdivisions", 2}}},
        {"icosphere", {{"smooth", true}}},
        {"cylinder", {{"radius", 4}, {"height", 2}}},
        {"cylinder", {{"smooth", true}, {"segments", 3}}},
        {"capsule", {{"radius", 0.3}, {"height", 1.4}}},
        {"capsule", {{"radius", 0.5}, {"height", 1.0}}},
        {"cone", {{"radius", 1}, {"height", 3}}},
    };
    for (const auto& [name, params] : cases) {
        SCOPED_TRACE(name + " " + params.dump());
        auto mesh = Make(name, params);
        ASSERT_NE(mesh, nullptr);
        ExpectFacingOut(*mesh);
    }
}

TEST_F(PrimitiveShapes, ClosedOnesEncloseTheirVolume)
{
    // Low-poly round shapes lose some volume to their facets, never gain.
    const std::vector<std::pair<std::string, double>> cases = {
        {"box", 1.0}, {"sphere", 0.5236}, {"cylinder", 0.7854}, {"cone", 0.2618}, {"capsule", 0.1636}};
    // For a sphere of radius 0.5 the exact volume is 0.5236, so a mesh may measure from about
    // 0.445 to 0.524. The capsule's 0.1636 is radius 0.25 and total height 1: 0.0982 for the
    // straight part and 0.0654 for the caps.
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        auto mesh = Make(name);
        ASSERT_NE(mesh, nullptr);
        // The volume is signed, so a mesh wound inside out comes out negative and fails the lower
        // bound.
        const double volume = SignedVolume(*mesh);
        EXPECT_LE(volume, expected * 1.001);
        EXPECT_GE(volume, expected * 0.85);
    }
}

TEST_F(PrimitiveShapes, SizesAndOriginsMatchTheirDocumentation)
{
    struct Case {
        std::string name;
        json params;
        glm::vec3 min;
        glm::vec3 max;
        float tolerance;
    };
    // Most shapes are centred on the origin, but a cone stands on it, from y 0 to its height. A
    // capsule's height includes its caps. Round shapes are given 4 or 8 segments so that corners
    // fall on the x and z axes and the bounds reach the full radius; other counts could stop short
    // of it.
    const std::vector<Case> cases = {
        {"box", {{"size", {1, 2, 3}}}, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}, 1e-5f},
        {"box", {{"size", 2}}, {-1, -1, -1}, {1, 1, 1}, 1e-5f},
        {"cylinder", {{"radius", 4}, {"height", 2}, {"segments", 4}}, {-4, -1, -4}, {4, 1, 4}, 1e-4f},
        {"cone", {{"radius", 1}, {"height", 3}, {"segments", 4}}, {-1, 0, -1}, {1, 3, 1}, 1e-4f},
        {"capsule", {{"radius", 0.25}, {"height", 1}, {"segments", 8}}, {-0.25f, -0.5f, -0.25f},
         {0.25f, 0.5f, 0.25f}, 1e-4f},
        {"plane", {{"size", {4, 6}}}, {-2, 0, -3}, {2, 0, 3}, 1e-5f},
        {"box", {{"size", 1}, {"offset", {0, 0.5, 0}}}, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, 1e-5f},
        // An offset takes the content's two-number form too, z 0.
        {"box", {{"size", 1}, {"offset", {1, 0.5}}}, {0.5f, 0, -0.5f}, {1.5f, 1, 0.5f}, 1e-5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.params.dump());
        auto mesh = Make(c.name, c.params);
        ASSERT_NE(mesh, nullptr);
        const Bounds b = BoundsOf(*mesh);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(b.min[k], c.min[k], c.tolerance) << "axis " << k;
            EXPECT_NEAR(b.max[k], c.max[k], c.tolerance) << "axis " << k;
        }
    }
}

TEST_F(PrimitiveShapes, ARangeRingIsFlatBetweenItsRadii)
{
    // Flat, so that a y scale of 0 loses nothing.
    auto ring = Make("ring", {{"inner", 0.5}, {"outer", 1}});
    ASSERT_NE(ring, nullptr);
    for (const glm::vec3& v : ring->vertices) {
        // Compared exactly, with no tolerance. With y at 0, the length taken below is the distance
        // from the centre within the plane.
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_GE(glm::length(v), 0.5f - 1e-5f);
        EXPECT_LE(glm::length(v), 1.0f + 1e-5f);
    }
    for (const glm::vec3& n : ring->normals) {
        EXPECT_NEAR(n.y, 1.0f, 1e-6f);
    }
}

TEST_F(PrimitiveShapes, ATintTakesEveryColourFormOfAMaterial)
{
    auto plain = Make("box");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->colors.empty()) << "single-material shapes take the material colour as it is";
    struct Case {
        json color;
        glm::vec4 expected;
    };
    // Hex digits are divided by 255, so 0x80 gives 128/255 and the alpha 0x40 gives 64/255. Array
    // numbers are taken as they are. Where no alpha is given, it is 1.
    for (const Case& c : {Case{"#ff8000", {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
                          Case{"#ff800040", {1.0f, 128.0f / 255.0f, 0.0f, 64.0f / 255.0f}},
                          Case{{0.5, 0.25, 1}, {0.5f, 0.25f, 1.0f, 1.0f}},
                          Case{{0.5, 0.25, 1, 0.5}, {0.5f, 0.25f, 1.0f, 0.5f}}}) {
        SCOPED_TRACE(c.color.dump());
        auto tinted = Make("box", {{"color", c.color}});
        ASSERT_NE(tinted, nullptr);
        // A tint is stored as one colour for each vertex, so the two arrays have to be equally
        // long.
        ASSERT_EQ(tinted->colors.size(), tinted->vertices.size());
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(tinted->colors[0][k], c.expected[k], 1e-6f) << "component " << k;
        }
    }
}

TEST_F(PrimitiveShapes, BadInputIsReportedNotCrashed)
{
    struct Case {
        std::string name;
        json params;
        std::string expected;  // the error must contain this
    };
    // Each entry has one fault. "#12345" and "#ff80004" have 5 and 7 digits, either side of the
    // accepted 6 and next to the accepted 8. A capsule of radius 1 needs a height of at least 2
    // for its caps, so height 1 is refused, and a ring whose radii are equal would have no width.
    const std::vector<Case> cases = {
        {"cylindr", {}, "unknown shape \"cylindr\""},
        {"", {}, "unknown shape"},
        {"cylinder", {{"raduis", 4}}, "raduis: unknown parameter"},
        {"cylinder", {{"radius", -1}}, "radius:"},
        {"cylinder", {{"radius", 0}}, "radius:"},
        {"cylinder", {{"radius", "4"}}, "radius: expected a number"},
        {"cylinder", {{"radius", std::nan("")}}, "radius:"},
        {"cylinder", {{"radius", 1e30}}, "radius:"},
        {"cylinder", {{"segments", 2}}, "segments:"},
        {"cylinder", {{"segments", 100000}}, "segments:"},
        {"cylinder", {{"segments", 6.5}}, "segments: expected an integer"},
        {"box", {{"size", {1, 2}}}, "size:"},
        {"box", {{"size", {1, 0, 1}}}, "size:"},
        {"box", {{"size", {1, "a", 1}}}, "size:"},
        {"box", {{"color", {1, 2, 0}}}, "color: expected a colour"},
        {"box", {{"color", "#12345"}}, "color:"},
        {"box", {{"color", "#zzzzzz"}}, "color:"},
        {"box", {{"color", "#-1-1-1"}}, "color:"},
        {"box", {{"color", "#ff80004"}}, "color:"},
        {"box", {{"offset", {0}}}, "offset: expected an array of 2 or 3"},
        {"box", {{"offset", {0, 0, 0, 0}}}, "offset:"},
        {"box", json::array({1, 2}), "expected an object"},
        {"box", 3, "expected an object"},
        {"capsule", {{"radius", 1}, {"height", 1}}, "height:"},
        {"ring", {{"inner", 1}, {"outer", 1}}, "inner:"},
        {"ring", {{"inner", -0.1}}, "inner:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.params.dump());
        const std::string error = Refusal(c.name, c.params);
        EXPECT_NE(error.find(c.expected), std::string::npos) << "error was: " << error;
        // The check at load, which makes no mesh, says what making it would.
        EXPECT_EQ(ShapeRegistry::Check(c.name, c.params).ErrorText(), error);
    }
}

TEST_F(PrimitiveShapes, TypedBuildersMatchTheirNamedShapes)
{
    // The named form leaves out "smooth", whose default has to match the false passed here.
    // Vertices are compared exactly, so both routes must do the same arithmetic on the same float
    // values.
    auto typed = MakeCylinder(4.0f, 2.0f, 10, false);
    auto named = Make("cylinder", {{"radius", 4}, {"height", 2}, {"segments", 10}});
    ASSERT_TRUE(typed && named);
    EXPECT_EQ(typed->vertices, named->vertices);
    EXPECT_EQ(typed->triangles, named->triangles);
    // The 1 is the subdivision count, which the named form leaves to its default.
    auto icosphere = MakeIcosphere(0.3f, 1, true);
    auto namedIcosphere = Make("icosphere", {{"radius", 0.3}, {"smooth", true}});
    ASSERT_TRUE(icosphere && namedIcosphere);
    EXPECT_EQ(icosphere->vertices, namedIcosphere->vertices);
    EXPECT_EQ(BoundsOf(*MakeRing(0.5f, 1.0f, 16)).Size().y, 0.0f);
}

TEST(ShapeRegistry, AShapeRegisteredAgainKeepsItsPlaceAndTakesTheNewBuilder)
{
    // This test does not use the fixture, so it fills the registry itself.
    RegisterPrimitiveShapes();
    ShapeRegistry::Register("testPyramid", [](MeshBuilder& b, ShapeParams&) { BuildCone(b, 1.0f, 1.0f, 4); });
    // Taken after the first registration, so the comparison below catches a second entry as well
    // as a changed order.
    const auto before = ShapeRegistry::Names();
    // The arguments after the name are the default, 2, and the limits, 0 and 10. The lower limit
    // itself is not allowed: a height of 0 is refused below.
    ShapeRegistry::Register("testPyramid", [](MeshBuilder& b, ShapeParams& p) {
        BuildCone(b, 1.0f, p.Number("height", 2.0f, 0.0f, 10.0f), 4);
    });
    EXPECT_EQ(ShapeRegistry::Names(), before);
    auto mesh = Make("testPyramid");
    ASSERT_NE(mesh, nullptr);
    // The first builder made a cone 1 high, so a top at 2 shows that the second one ran, with its
    // default.
    EXPECT_NEAR(BoundsOf(*mesh).max.y, 2.0f, 1e-5f);
    EXPECT_NE(Refusal("testPyramid", {{"height", 0}}).find("height:"), std::string::npos);
}

}  // namespace
}  // namespace bf
