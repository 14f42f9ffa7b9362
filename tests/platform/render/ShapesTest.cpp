/*
 * Builds shapes by name and by typed calls, then checks the meshes for structure, winding, volume,
 * extents, colours and error messages. Most tests go through Make, which fails the test with the
 * builder's own message, and then measure the result with BoundsOf, SignedVolume or FaceNormal.
 * The tests of defaults and of bad input call MakeShape directly, since they need to choose the
 * parameters' JSON type or to read the error text. The tests share no mutable state, so they can
 * run in any order. Triangles are read as three consecutive entries of the index list.
 */
#include "platform/render/Shapes.h"

#include <cmath>

#include <gtest/gtest.h>

namespace bf {
namespace {

// An axis-aligned box that starts inside out, min at 1e30 and max at -1e30, so that the first
// vertex replaces both. A mesh without vertices leaves it that way: Size() is then hugely
// negative, not zero.
struct Bounds {
    glm::vec3 min{1e30f};
    glm::vec3 max{-1e30f};
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
};

Bounds BoundsOf(const Mesh& mesh)
{
    Bounds b;
    for (const glm::vec3& v : mesh.vertices) {
        b.min = glm::min(b.min, v);
        b.max = glm::max(b.max, v);
    }
    return b;
}

// Six times the volume enclosed by a closed mesh: positive when every face's cross(b - a, c - a)
// points outwards, which is the clockwise-front rule of the renderer.
double SignedVolume(const Mesh& mesh)
{
    // Gathers six times the volume; the division at the end turns it into the volume itself. A
    // unit box centred on the origin and cut into twelve triangles adds 0.5 for each, so 6.0 here
    // and 1.0 returned.
    double sum = 0.0;
    // Written as t + 2 < size because size() is unsigned: size() - 2 would wrap round to a huge
    // number for an empty index list.
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        // Widened to double before multiplying, because the terms of opposite sign largely cancel
        // and float rounding would show in what is left.
        const glm::dvec3 a = mesh.vertices[mesh.triangles[t]];
        const glm::dvec3 b = mesh.vertices[mesh.triangles[t + 1]];
        const glm::dvec3 c = mesh.vertices[mesh.triangles[t + 2]];
        // Six times the signed volume of the tetrahedron from the origin to this face. Over a
        // closed mesh the parts outside the solid cancel, so the origin need not lie inside it;
        // with an open mesh the sum would depend on where the mesh stands.
        sum += glm::dot(a, glm::cross(b, c));
    }
    return sum / 6.0;
}

// Takes t as a position in the index list, a multiple of 3, and not as a triangle number. The
// result is not normalised: its length is twice the triangle's area, so a triangle with no area
// gives a zero vector.
glm::vec3 FaceNormal(const Mesh& mesh, size_t t)
{
    const glm::vec3 a = mesh.vertices[mesh.triangles[t]];
    const glm::vec3 b = mesh.vertices[mesh.triangles[t + 1]];
    const glm::vec3 c = mesh.vertices[mesh.triangles[t + 2]];
    return glm::cross(b - a, c - a);
}

// Returns null after recording the failure, so a caller has to assert on the result before
// dereferencing it. EXPECT is used here because a fatal ASSERT can only stand in a function that
// returns void.
std::shared_ptr<Mesh> Make(const std::string& name, const nlohmann::json& params = nlohmann::json::object())
{
    std::string error;
    auto mesh = MakeShape(name, params, &error);
    EXPECT_NE(mesh, nullptr) << name << ": " << error;
    return mesh;
}

TEST(Shapes, EveryNamedShapeBuildsAWellFormedMesh)
{
    // Keeps the loops over ShapeNames() from passing merely because the list came back empty or
    // short.
    ASSERT_GE(ShapeNames().size(), 30u);
    for (const std::string& name : ShapeNames()) {
        SCOPED_TRACE(name);
        // An empty object and a JSON null must both be accepted as "use the defaults".
        for (const nlohmann::json& params : {nlohmann::json::object(), nlohmann::json()}) {
            std::string error;
            auto mesh = MakeShape(name, params, &error);
            ASSERT_NE(mesh, nullptr) << error;
            ASSERT_GT(mesh->vertices.size(), 0u);
            ASSERT_GT(mesh->triangles.size(), 0u);
            ASSERT_EQ(mesh->triangles.size() % 3, 0u);
            ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
            ASSERT_TRUE(mesh->colors.empty() || mesh->colors.size() == mesh->vertices.size());
            // The indices are signed, so the lower bound needs its own check. Both bounds are
            // settled here before other tests use the indices to reach into the vertices.
            for (int index : mesh->triangles) {
                ASSERT_GE(index, 0);
                ASSERT_LT(index, static_cast<int>(mesh->vertices.size()));
            }
            for (size_t i = 0; i < mesh->vertices.size(); ++i) {
                ASSERT_TRUE(std::isfinite(mesh->vertices[i].x) && std::isfinite(mesh->vertices[i].y) &&
                            std::isfinite(mesh->vertices[i].z));
                ASSERT_NEAR(glm::length(mesh->normals[i]), 1.0f, 1e-3f);
            }
            for (const glm::vec4& c : mesh->colors) {
                ASSERT_TRUE(glm::all(glm::greaterThanEqual(c, glm::vec4(0.0f))) &&
                            glm::all(glm::lessThanEqual(c, glm::vec4(1.0f))));
            }
        }
    }
}

TEST(Shapes, NormalsAgreeWithTheClockwiseWinding)
{
    // The renderer culls by winding and lights by normal: if the two disagree a face is either
    // invisible or lit from behind.
    for (const std::string& name : ShapeNames()) {
        SCOPED_TRACE(name);
        auto mesh = Make(name);
        ASSERT_NE(mesh, nullptr);
        for (size_t t = 0; t < mesh->triangles.size(); t += 3) {
            // The three vertex normals are added because a smooth shape has a different one at
            // each corner. Only the sign of the dot product matters, so the sum is not divided by
            // three.
            const glm::vec3 n = mesh->normals[mesh->triangles[t]] + mesh->normals[mesh->triangles[t + 1]] +
                                mesh->normals[mesh->triangles[t + 2]];
            // Strictly greater than zero, so a triangle with no area fails as well as one wound
            // the wrong way.
            ASSERT_GT(glm::dot(FaceNormal(*mesh, t), n), 0.0f) << "triangle " << t / 3;
        }
    }
}

TEST(Shapes, ConvexShapesFaceAwayFromTheirCentre)
{
    const std::vector<std::pair<std::string, nlohmann::json>> cases = {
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
        {"fireball", {}},
    };
    for (const auto& [name, params] : cases) {
        SCOPED_TRACE(name + " " + params.dump());
        auto mesh = Make(name, params);
        ASSERT_NE(mesh, nullptr);
        // The middle of the bounds lies inside each of these convex shapes, even the cone, whose
        // origin is at its base. Seen from an inner point, an outward face has its normal pointing
        // away from that point.
        const glm::vec3 center = BoundsOf(*mesh).Center();
        for (size_t t = 0; t < mesh->triangles.size(); t += 3) {
            const glm::vec3 a = mesh->vertices[mesh->triangles[t]];
            const glm::vec3 b = mesh->vertices[mesh->triangles[t + 1]];
            const glm::vec3 c = mesh->vertices[mesh->triangles[t + 2]];
            ASSERT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - center), 0.0f) << "triangle " << t / 3;
        }
    }
}

TEST(Shapes, ClosedShapesEncloseAPositiveVolume)
{
    // Works for the non-convex ones too: a face turned inwards subtracts instead of adding.
    const std::vector<std::pair<std::string, double>> cases = {
        {"box", 1.0},         {"sphere", 0.5236}, {"cylinder", 0.7854}, {"cone", 0.2618},
        {"island", -1.0},     {"rock", -1.0},     {"tree", -1.0},       {"tower", -1.0},
        {"head", -1.0},       {"torso", -1.0},    {"arm", -1.0},        {"leg", -1.0},
        {"upperArm", -1.0},   {"forearm", -1.0},  {"helmet", -1.0},     {"wizardHat", -1.0},
        {"sword", -1.0},      {"shield", -1.0},   {"bow", -1.0},        {"staff", -1.0},
        {"coin", -1.0},       {"hand", -1.0},     {"fireball", -1.0},   {"capsule", -1.0},
    };
    // An expected value of -1 means that no figure is known and only the sign is checked. The
    // others follow from the default sizes: a sphere of diameter 1 holds pi/6 = 0.5236, a cylinder
    // of radius 0.5 and height 1 holds pi/4 = 0.7854, and the cone a third of that.
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        auto mesh = Make(name);
        ASSERT_NE(mesh, nullptr);
        const double volume = SignedVolume(*mesh);
        EXPECT_GT(volume, 0.0);
        if (expected > 0.0) {
            // Low-poly round shapes lose some volume to their facets, never gain.
            EXPECT_LE(volume, expected * 1.001);
            // Bounds how coarse a default may be. A prism inscribed in a cylinder keeps about 0.83
            // of its volume with six sides and 0.87 with seven, so six would fail.
            EXPECT_GE(volume, expected * 0.85);
        }
    }
}

TEST(Shapes, SizesAndOriginsMatchTheirDocumentation)
{
    struct Case {
        std::string name;
        nlohmann::json params;
        glm::vec3 min;
        glm::vec3 max;
        float tolerance;
    };
    // The round shapes use 4 or 8 segments so that corners fall on both the x and z axes and the
    // bounds reach the full radius; ten segments starting on x would reach only 0.951 of it along
    // z. The coin's expected depth is 0.039, which is 1.3 times its half thickness of 0.03. The
    // offset case lifts a unit box by 0.5, so y runs from 0 to 1.
    const std::vector<Case> cases = {
        {"box", {{"size", {1, 2, 3}}}, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}, 1e-5f},
        {"box", {{"size", 2}}, {-1, -1, -1}, {1, 1, 1}, 1e-5f},
        {"cylinder", {{"radius", 4}, {"height", 2}, {"segments", 4}}, {-4, -1, -4}, {4, 1, 4}, 1e-4f},
        {"cone", {{"radius", 1}, {"height", 3}, {"segments", 4}}, {-1, 0, -1}, {1, 3, 1}, 1e-4f},
        {"capsule", {{"radius", 0.25}, {"height", 1}, {"segments", 8}}, {-0.25f, -0.5f, -0.25f},
         {0.25f, 0.5f, 0.25f}, 1e-4f},
        {"plane", {{"size", {4, 6}}}, {-2, 0, -3}, {2, 0, 3}, 1e-5f},
        {"coin", {{"radius", 0.3}, {"thickness", 0.06}, {"segments", 4}}, {-0.3f, -0.3f, -0.039f},
         {0.3f, 0.3f, 0.039f}, 1e-4f},
        {"box", {{"size", 1}, {"offset", {0, 0.5, 0}}}, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, 1e-5f},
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

TEST(Shapes, StandingShapesPutTheirFootAtTheOriginAndKeepTheirLandmarks)
{
    // Island: grass top at 0, rock down to -height. Tower: the parapet rises above the floor height.
    auto island = Make("island", {{"radius", 6}, {"height", 2}});
    ASSERT_NE(island, nullptr);
    EXPECT_NEAR(BoundsOf(*island).max.y, 0.0f, 1e-5f);
    EXPECT_NEAR(BoundsOf(*island).min.y, -2.0f, 1e-5f);
    // The grass top is the radius; only the shelf under the water reaches further.
    float grassReach = 0.0f;
    for (const glm::vec3& v : island->vertices) {
        // Exact comparison picks out the vertices of the top surface, which must sit at precisely
        // 0; the shelf lies lower and is left out.
        if (v.y == 0.0f) {
            grassReach = std::max(grassReach, glm::length(glm::vec2(v.x, v.z)));
        }
    }
    EXPECT_NEAR(grassReach, 6.0f, 0.35f);
    // Twice the radius times 1.3 is 15.6. The wide tolerance leaves room for an irregular outline.
    EXPECT_NEAR(BoundsOf(*island).Size().x, 12.0f * 1.3f, 1.5f);

    auto tower = Make("tower", {{"height", 5}});
    ASSERT_NE(tower, nullptr);
    EXPECT_NEAR(BoundsOf(*tower).min.y, 0.0f, 1e-5f);
    EXPECT_GT(BoundsOf(*tower).max.y, 5.0f);
    EXPECT_LT(BoundsOf(*tower).max.y, 6.0f);

    // A soldier assembled as the content does: legs from the hips at 0.45, torso above, head at the neck.
    auto leg = Make("leg");
    auto torso = Make("torso");
    auto head = Make("head");
    ASSERT_TRUE(leg && torso && head);
    // The leg hangs down from its own origin, so its lowest point, negated, is the height of the
    // hips. With hips at 0.45, torso and head together must add between 0.55 and 0.80.
    const float hips = -BoundsOf(*leg).min.y;
    const float total = hips + BoundsOf(*torso).max.y + BoundsOf(*head).max.y;
    EXPECT_GT(total, 1.0f);
    EXPECT_LT(total, 1.25f);

    // Range ring: everything between the radii, flat, so that a y scale of 0 loses nothing.
    auto ring = Make("ring", {{"inner", 0.5}, {"outer", 1}});
    ASSERT_NE(ring, nullptr);
    for (const glm::vec3& v : ring->vertices) {
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_GE(glm::length(v), 0.5f - 1e-5f);
        EXPECT_LE(glm::length(v), 1.0f + 1e-5f);
    }
    for (const glm::vec3& n : ring->normals) {
        EXPECT_NEAR(n.y, 1.0f, 1e-6f);
    }
}

TEST(Shapes, SeedsAreDeterministicAndDistinct)
{
    auto a = Make("island", {{"seed", 3}});
    auto b = Make("island", {{"seed", 3}});
    auto c = Make("island", {{"seed", 4}});
    ASSERT_TRUE(a && b && c);
    // Compared exactly, without a tolerance: the same seed must give the same floats. The ids
    // still differ, because each call makes a mesh of its own.
    EXPECT_EQ(a->vertices, b->vertices);
    EXPECT_EQ(a->colors, b->colors);
    EXPECT_NE(a->vertices, c->vertices);
    EXPECT_NE(a->Id(), b->Id());
}

TEST(Shapes, ColourParametersReachTheVertexColours)
{
    auto plain = Make("box");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->colors.empty()) << "single-material shapes take the material colour as it is";

    auto tinted = Make("box", {{"color", "#ff8000"}});
    ASSERT_NE(tinted, nullptr);
    ASSERT_EQ(tinted->colors.size(), tinted->vertices.size());
    EXPECT_NEAR(tinted->colors[0].x, 1.0f, 1e-6f);
    // The hex byte 80 is 128, so green is 128/255, about 0.502, with no gamma conversion applied.
    EXPECT_NEAR(tinted->colors[0].y, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(tinted->colors[0].z, 0.0f, 1e-6f);

    auto island = Make("island", {{"grassColor", {0, 0, 1}}});
    ASSERT_NE(island, nullptr);
    // The highest faces are grass: pure blue, shaded a little per facet.
    for (size_t i = 0; i < island->vertices.size(); ++i) {
        if (island->normals[i].y > 0.999f && island->vertices[i].y == 0.0f) {
            // Red must be exactly 0, so the shading may scale the given colour but not add to it.
            EXPECT_EQ(island->colors[i].x, 0.0f);
            EXPECT_GT(island->colors[i].z, 0.9f);
        }
    }
}

TEST(Shapes, BadInputIsReportedNotCrashed)
{
    struct Case {
        std::string name;
        nlohmann::json params;
        std::string expected;  // the error must contain this
    };
    // Several rows sit just past a limit that other tests show to be allowed: 3 cylinder segments
    // build but 2 do not, and a capsule of radius 0.5 and height 1.0 builds while radius 1 and
    // height 1 is refused, being shorter than its two round ends. Where two parameters conflict,
    // the message must name the one listed here.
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
        {"box", {{"color", {1, 2, 0}}}, "color:"},
        {"box", {{"color", "#12345"}}, "color:"},
        {"box", {{"color", "#zzzzzz"}}, "color:"},
        {"box", {{"offset", {0, 0}}}, "offset:"},
        {"box", nlohmann::json::array({1, 2}), "expected an object"},
        {"box", 3, "expected an object"},
        {"capsule", {{"radius", 1}, {"height", 1}}, "height:"},
        {"ring", {{"inner", 1}, {"outer", 1}}, "inner:"},
        {"ring", {{"inner", -0.1}}, "inner:"},
        {"tree", {{"kind", "palm"}}, "kind:"},
        {"head", {{"eyes", 1}}, "eyes: expected true or false"},
        {"island", {{"height", 0.6}}, "height:"},
        {"island", {{"seed", -1}}, "seed:"},
        {"tower", {{"radius", 5}, {"height", 2}}, "height:"},
        {"flag", {{"clothHeight", 2}}, "clothHeight:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.params.dump());
        // Declared anew for each case, so that a message left from the previous one cannot satisfy
        // the search.
        std::string error;
        EXPECT_EQ(MakeShape(c.name, c.params, &error), nullptr);
        EXPECT_NE(error.find(c.expected), std::string::npos) << "error was: " << error;
    }
    // A null error pointer is allowed: the caller only wants to know whether it worked.
    EXPECT_EQ(MakeShape("nope", {}, nullptr), nullptr);
}

TEST(Shapes, TypedBuildersMatchTheirNamedShapes)
{
    auto typed = MakeCylinder(4.0f, 2.0f, 10, false);
    auto named = Make("cylinder", {{"radius", 4}, {"height", 2}, {"segments", 10}});
    ASSERT_TRUE(typed && named);
    // Exact equality, order included, holds the two entry points to the same geometry. It also
    // fixes the named cylinder's default as not smooth, since only the typed call states it.
    EXPECT_EQ(typed->vertices, named->vertices);
    EXPECT_EQ(typed->triangles, named->triangles);
    EXPECT_NE(MakeIcosphere(0.3f, 1, true), nullptr);
    EXPECT_EQ(BoundsOf(*MakeRing(0.5f, 1.0f, 16)).Size().y, 0.0f);
}

}  // namespace
}  // namespace bf
