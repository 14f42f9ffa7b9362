#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "art/GameArt.h"
#include "platform/content/ShapeRegistry.h"
#include "support/MeshChecks.h"

namespace bf {
namespace {

using namespace meshcheck;

// The game's shapes, as the game registers them.
const char* const kArt[] = {"island", "rock",   "tree",  "tower",  "head",     "torso", "arm",
                            "upperArm", "forearm", "leg", "helmet", "wizardHat", "sword", "shield",
                            "bow",    "staff",  "arrow", "fireball", "coin",    "hand",  "flag"};

class ArtShapes : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameArt(); }
};

TEST_F(ArtShapes, EachIsRegisteredAndBuildsAWellFormedMeshFromItsDefaults)
{
    const auto names = ShapeRegistry::Names();
    for (const char* name : kArt) {
        SCOPED_TRACE(name);
        ASSERT_NE(std::find(names.begin(), names.end(), name), names.end()) << "not registered";
        for (const nlohmann::json& params : {nlohmann::json::object(), nlohmann::json()}) {
            auto mesh = Make(name, params);
            ASSERT_NE(mesh, nullptr);
            ExpectWellFormed(*mesh);
        }
    }
}

TEST_F(ArtShapes, AFireballFacesAwayFromItsCentre)
{
    auto mesh = Make("fireball");
    ASSERT_NE(mesh, nullptr);
    ExpectFacingOut(*mesh);
}

TEST_F(ArtShapes, ClosedOnesEncloseAPositiveVolume)
{
    // Works for the non-convex ones too: a face turned inwards subtracts instead of adding.
    for (const char* name : {"island", "rock", "tree", "tower", "head", "torso", "arm", "leg", "upperArm", "forearm",
                             "helmet", "wizardHat", "sword", "shield", "bow", "staff", "coin", "hand", "fireball"}) {
        SCOPED_TRACE(name);
        auto mesh = Make(name);
        ASSERT_NE(mesh, nullptr);
        EXPECT_GT(SignedVolume(*mesh), 0.0);
    }
}

TEST_F(ArtShapes, ACoinStandsUprightWithItsFacesAlongZ)
{
    auto mesh = Make("coin", {{"radius", 0.3}, {"thickness", 0.06}, {"segments", 4}});
    ASSERT_NE(mesh, nullptr);
    const Bounds b = BoundsOf(*mesh);
    const glm::vec3 min{-0.3f, -0.3f, -0.039f}, max{0.3f, 0.3f, 0.039f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b.min[k], min[k], 1e-4f) << "axis " << k;
        EXPECT_NEAR(b.max[k], max[k], 1e-4f) << "axis " << k;
    }
}

TEST_F(ArtShapes, StandingShapesPutTheirFootAtTheOriginAndKeepTheirLandmarks)
{
    // Island: grass top at 0, rock down to -height. Tower: the parapet rises above the floor height.
    auto island = Make("island", {{"radius", 6}, {"height", 2}});
    ASSERT_NE(island, nullptr);
    EXPECT_NEAR(BoundsOf(*island).max.y, 0.0f, 1e-5f);
    EXPECT_NEAR(BoundsOf(*island).min.y, -2.0f, 1e-5f);
    // The grass top is the radius; only the shelf under the water reaches further.
    float grassReach = 0.0f;
    for (const glm::vec3& v : island->vertices) {
        if (v.y == 0.0f) {
            grassReach = std::max(grassReach, glm::length(glm::vec2(v.x, v.z)));
        }
    }
    EXPECT_NEAR(grassReach, 6.0f, 0.35f);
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
    const float hips = -BoundsOf(*leg).min.y;
    const float total = hips + BoundsOf(*torso).max.y + BoundsOf(*head).max.y;
    EXPECT_GT(total, 1.0f);
    EXPECT_LT(total, 1.25f);
}

TEST_F(ArtShapes, SeedsAreDeterministicAndDistinct)
{
    auto a = Make("island", {{"seed", 3}});
    auto b = Make("island", {{"seed", 3}});
    auto c = Make("island", {{"seed", 4}});
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->vertices, b->vertices);
    EXPECT_EQ(a->colors, b->colors);
    EXPECT_NE(a->vertices, c->vertices);
    EXPECT_NE(a->Id(), b->Id());
}

TEST_F(ArtShapes, ColourParametersReachTheVertexColours)
{
    auto island = Make("island", {{"grassColor", {0, 0, 1}}});
    ASSERT_NE(island, nullptr);
    // The highest faces are grass: pure blue, shaded a little per facet.
    for (size_t i = 0; i < island->vertices.size(); ++i) {
        if (island->normals[i].y > 0.999f && island->vertices[i].y == 0.0f) {
            EXPECT_EQ(island->colors[i].x, 0.0f);
            EXPECT_GT(island->colors[i].z, 0.9f);
        }
    }
    // A part's own colour takes the forms of a material's colour, alpha included.
    auto clear = Make("island", {{"grassColor", "#0000ff80"}});
    ASSERT_NE(clear, nullptr);
    for (size_t i = 0; i < clear->vertices.size(); ++i) {
        if (clear->normals[i].y > 0.999f && clear->vertices[i].y == 0.0f) {
            EXPECT_NEAR(clear->colors[i].w, 128.0f / 255.0f, 1e-6f);
        }
    }
}

TEST_F(ArtShapes, BadInputIsReportedNotCrashed)
{
    struct Case {
        std::string name;
        nlohmann::json params;
        std::string expected;  // the error must contain this
    };
    const std::vector<Case> cases = {
        {"tree", {{"kind", "palm"}}, "kind:"},
        {"head", {{"eyes", 1}}, "eyes: expected true or false"},
        {"island", {{"height", 0.6}}, "height:"},
        {"island", {{"seed", -1}}, "seed:"},
        {"island", {{"grassColor", "#12"}}, "grassColor: expected a colour"},
        {"tower", {{"radius", 5}, {"height", 2}}, "height:"},
        {"flag", {{"clothHeight", 2}}, "clothHeight:"},
        {"bow", {{"raduis", 2}}, "raduis: unknown parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.params.dump());
        const std::string error = Refusal(c.name, c.params);
        EXPECT_NE(error.find(c.expected), std::string::npos) << "error was: " << error;
    }
}

}  // namespace
}  // namespace bf
