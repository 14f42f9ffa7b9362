#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavTestLevels.h"

namespace bf {
namespace {

using test::At;

TEST(NavGeometry, BoxAndCylinderFacesPointOutwardsEvenWhenMirrored)
{
    const glm::mat4 transforms[] = {
        At({1, 2, 3}),
        At({0, 0, 0}, glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 0)))),
        glm::scale(At({5, 0, 0}), {-1, 2, 1}),  // mirrored
    };
    for (const glm::mat4& transform : transforms) {
        NavGeometry g;
        g.AddBox(transform, {2, 1, 3}, {0.5f, 0, 0});
        g.AddCylinder(transform, 1.0f, 2.0f, {0, 5, 0}, 12);
        EXPECT_EQ(g.TriangleCount(), 12 + 4 * 12);
        ASSERT_EQ(g.Solids().size(), 2u);
        const std::vector<float>& v = g.Vertices();
        const std::vector<int>& t = g.Triangles();
        for (int i = 0; i < g.TriangleCount(); i++) {
            auto vertex = [&](int k) {
                int index = t[size_t(i * 3 + k)];
                return glm::vec3(v[size_t(index * 3)], v[size_t(index * 3 + 1)], v[size_t(index * 3 + 2)]);
            };
            glm::vec3 a = vertex(0), b = vertex(1), c = vertex(2);
            glm::vec3 centroid = (a + b + c) / 3.0f;
            glm::vec3 solidCenter = i < 12 ? glm::vec3(transform * glm::vec4(0.5f, 0, 0, 1))
                                           : glm::vec3(transform * glm::vec4(0, 5, 0, 1));
            EXPECT_GT(glm::dot(glm::cross(b - a, c - a), centroid - solidCenter), 0.0f) << "triangle " << i;
        }
        EXPECT_TRUE(g.Solids()[0].Contains(glm::vec3(transform * glm::vec4(1.4f, 0.4f, 1.4f, 1))));
        EXPECT_FALSE(g.Solids()[0].Contains(glm::vec3(transform * glm::vec4(1.6f, 0, 0, 1))));
        EXPECT_TRUE(g.Solids()[1].Contains(glm::vec3(transform * glm::vec4(0.6f, 5.9f, 0.6f, 1))));
        EXPECT_FALSE(g.Solids()[1].Contains(glm::vec3(transform * glm::vec4(0.75f, 5, 0.75f, 1))));
    }
}

TEST(NavMesh, LevelBakesIslandTopsGroundAndRampsButNotTheGroundInsideIslands)
{
    NavMeshSettings settings;
    settings.agentRadius = 0.4f;
    settings.agentHeight = 1.0f;  // lower than the islands, so the ground inside them would have room
    auto baked = NavMesh::Bake(test::IslandLevel(), settings);
    ASSERT_TRUE(baked) << baked.ErrorText();
    std::unique_ptr<NavMesh> mesh = std::move(baked).Value();
    EXPECT_GT(mesh->PolygonCount(), 0);

    const glm::vec3 near(0.5f, 0.5f, 0.5f);
    std::optional<glm::vec3> top = mesh->FindNearestPoint({test::kIslandX, 2.3f, 1}, near);
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->y, 2.0f, 0.2f);
    std::optional<glm::vec3> ground = mesh->FindNearestPoint({0, 0.3f, 5}, near);
    ASSERT_TRUE(ground);
    EXPECT_NEAR(ground->y, 0.0f, 0.2f);  // Recast's surface lies up to two cells above the geometry
    std::optional<glm::vec3> ramp = mesh->FindNearestPoint({test::kIslandX - 7.0f, 1.0f, 0}, near);
    ASSERT_TRUE(ramp);
    EXPECT_GT(ramp->y, 0.5f);
    EXPECT_LT(ramp->y, 1.5f);
    for (float x : {-test::kIslandX, test::kIslandX})
    {
        // Detour may answer with a ground polygon whose bounds reach under the island; the point it
        // gives must then lie outside the island, not on ground buried inside it.
        std::optional<glm::vec3> p = mesh->FindNearestPoint({x, 0.3f, 1}, near);
        if (p && p->y < 1.0f) {
            EXPECT_GT(glm::length(glm::vec2(p->x - x, p->z)), test::kIslandRadius) << "island at x " << x;
        }
    }
    // Beyond the ground's edge (30), less the agent radius.
    EXPECT_FALSE(mesh->FindNearestPoint({29.9f, 0.3f, 10}, glm::vec3(0.2f)));
}

TEST(NavMesh, BadInputIsRefusedWithAReason)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NavGeometry empty;
    NavGeometry collinear;
    collinear.AddTriangle({0, 0, 0}, {1, 0, 1}, {2, 0, 2});
    collinear.AddTriangle({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    NavGeometry notANumber = test::FlatGround(10, 10);
    notANumber.AddTriangle({0, nan, 0}, {1, 0, 0}, {0, 0, 1});
    NavGeometry wall;
    wall.AddTriangle({0, 0, 0}, {0, 3, 0}, {5, 0, 0});
    wall.AddTriangle({5, 0, 0}, {0, 3, 0}, {5, 3, 0});
    NavGeometry ceiling;  // a floor seen from below faces down
    ceiling.AddTriangle({0, 0, 0}, {10, 0, 0}, {0, 0, 10});
    NavGeometry huge = test::FlatGround(10, 10);
    huge.AddTriangle({1e7f, 0, 0}, {1e7f, 0, 1}, {1e7f + 1, 0, 0});
    NavGeometry tooSmall = test::FlatGround(1, 1);  // nothing left once eroded by the agent radius
    NavGeometry ground = test::FlatGround(10, 10);

    NavMeshSettings fine;
    auto with = [&](auto change) {
        NavMeshSettings s = fine;
        change(s);
        return s;
    };
    struct Case {
        const char* name;
        const NavGeometry* geometry;
        NavMeshSettings settings;
    };
    const Case cases[] = {
        {"empty", &empty, fine},
        {"collinear", &collinear, fine},
        {"nan vertex", &notANumber, fine},
        {"wall only", &wall, fine},
        {"downward floor", &ceiling, fine},
        {"huge", &huge, fine},
        {"too small", &tooSmall, fine},
        {"zero cell", &ground, with([](NavMeshSettings& s) { s.cellSize = 0.0f; })},
        {"negative radius", &ground, with([](NavMeshSettings& s) { s.agentRadius = -1.0f; })},
        {"nan height", &ground, with([&](NavMeshSettings& s) { s.agentHeight = nan; })},
        {"vertical slope", &ground, with([](NavMeshSettings& s) { s.agentMaxSlopeDegrees = 90.0f; })},
        {"infinite climb", &ground, with([](NavMeshSettings& s) { s.agentMaxClimb = INFINITY; })},
        {"no detail samples", &ground, with([](NavMeshSettings& s) { s.detailSampleCells = 0.0f; })},
        {"detail samples under a cell", &ground, with([](NavMeshSettings& s) { s.detailSampleCells = 0.5f; })},
        // Finite but absurd: 1e5 cells squared is past any int; must refuse, not wrap around.
        {"region larger than the level", &ground, with([](NavMeshSettings& s) { s.regionMinSize = 1e5f; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto baked = NavMesh::Bake(*c.geometry, c.settings);
        EXPECT_FALSE(baked);
        EXPECT_FALSE(baked.ErrorText().empty());
    }
    const auto baked = NavMesh::Bake(ground, fine);
    EXPECT_TRUE(baked) << baked.ErrorText();
}

TEST(NavMesh, LeavingOutTrianglesBelowEveryFloorBakesTheSameMesh)
{
    NavMeshSettings settings;
    settings.agentRadius = 0.3f;
    settings.agentHeight = 1.0f;
    // Islands standing in water: their undersides, 2.2 under the water's floor, are what is left out.
    NavGeometry standing = test::FlatGround(60, 30);
    for (float side : {-1.0f, 1.0f})
        standing.AddCylinder(test::At({side * test::kIslandX, 0.0f, 0}), test::kIslandRadius, 4.4f);
    struct Case {
        std::string name;
        NavGeometry geometry;
    };
    std::vector<Case> cases = {{"islands standing in water", standing}, {"the benchmark level", test::IslandLevel()}};
    // A slab hovering lower over the ground than an agent is tall: its underside, facing down like an
    // island's, is what keeps the ground under it off the mesh, so it stays in.
    NavGeometry hovering = test::FlatGround(20, 20);
    hovering.AddBox(test::At({0, 0.9f, 0}), {6, 0.4f, 6});
    cases.push_back({"a slab hovering over the ground", hovering});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto every = NavMesh::Bake(c.geometry, settings, NavMesh::Rasterise::EveryTriangle);
        auto reaching = NavMesh::Bake(c.geometry, settings);
        ASSERT_TRUE(every) << every.ErrorText();
        ASSERT_TRUE(reaching) << reaching.ErrorText();
        EXPECT_EQ(*(*reaching)->GetTile().data, *(*every)->GetTile().data);
    }
}

}  // namespace
}  // namespace bf
