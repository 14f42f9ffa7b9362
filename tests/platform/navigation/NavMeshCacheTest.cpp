/*
 * Checks that the cache hands out a stored tile only when geometry and settings both match an
 * earlier bake. The tests bake through the cache, bake the same input directly with NavMesh::Bake,
 * and compare the tile bytes, which tells a correct copy from a stale one. Hits() shows which
 * route the cache took, so the two checks together cover both a wrong hit and a needless bake. The
 * last test covers which entries stay when the cache is full.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavTestLevels.h"

namespace bf {
namespace {

// Shared by the cached and the direct bakes, since a comparison of tile bytes means something only
// when both sides were given equal settings.
NavMeshSettings LevelSettings()
{
    NavMeshSettings settings;
    settings.agentRadius = 0.4f;
    settings.agentHeight = 1.0f;
    return settings;
}

TEST(NavMeshCache, SameInputAgainIsCopiedAndSteersExactlyAsAFreshBake)
{
    NavMeshCache cache;
    {
        // Gone before the copy is made: the cache keeps the tile, not the mesh.
        auto first = cache.Bake(test::IslandLevel(), LevelSettings());
        ASSERT_TRUE(first) << first.ErrorText();
    }
    auto again = cache.Bake(test::IslandLevel(), LevelSettings());
    ASSERT_TRUE(again) << again.ErrorText();
    EXPECT_EQ(cache.Hits(), 1);

    auto fresh = NavMesh::Bake(test::IslandLevel(), LevelSettings());
    ASSERT_TRUE(fresh) << fresh.ErrorText();
    EXPECT_EQ(*(*again)->GetTile().data, *(*fresh)->GetTile().data) << "the tile bytes a bake makes";
    EXPECT_EQ((*again)->PolygonCount(), (*fresh)->PolygonCount());
    // Equal bytes could still be loaded differently, so agents are also walked over both meshes.
    // The positions are compared exactly, with no tolerance, so the copy has to steer the crowd
    // identically.
    EXPECT_EQ(test::CrowdWalk(**again), test::CrowdWalk(**fresh));
}

TEST(NavMeshCache, AnyChangeOfTheInputBakesAgain)
{
    struct Case {
        const char* what;
        // Each change starts from the island level and its settings, and alters one or the other
        // in place before the second bake.
        std::function<void(NavGeometry&, NavMeshSettings&)> change;
    };
    const Case cases[] = {
        {"one more box", [](NavGeometry& g, NavMeshSettings&) { g.AddBox(test::At({0, 0.5f, 8}), {2, 1, 2}); }},
        {"a vertex one step off",
         [](NavGeometry& g, NavMeshSettings&) {
             // The same triangles, the ground's box a float step wider.
             g.Clear();
             g.AddBox(test::At({0, -0.5f, 0}), {std::nextafter(60.0f, 61.0f), 1, 30});
             for (float side : {-1.0f, 1.0f})
                 g.AddCylinder(test::At({side * test::kIslandX, test::kIslandHeight * 0.5f, 0}), test::kIslandRadius,
                               test::kIslandHeight);
         }},
        {"the same surfaces, no solid",
         [](NavGeometry& g, NavMeshSettings&) {
             // Collected in a separate object because v and t may refer to g's own arrays. Writing
             // to g before the loop ends could change what is being read.
             NavGeometry surfaces;
             const std::vector<float>& v = g.Vertices();
             const std::vector<int>& t = g.Triangles();
             auto at = [&](int i) { return glm::vec3(v[size_t(i * 3)], v[size_t(i * 3 + 1)], v[size_t(i * 3 + 2)]); };
             for (size_t i = 0; i < t.size(); i += 3)
                 surfaces.AddTriangle(at(t[i]), at(t[i + 1]), at(t[i + 2]));
             g = surfaces;
         }},
        {"another agent radius", [](NavGeometry&, NavMeshSettings& s) { s.agentRadius = 0.3f; }},
        {"another detail sampling", [](NavGeometry&, NavMeshSettings& s) { s.detailSampleCells = 7.0f; }},
    };
    for (const Case& c : cases) {
        // A new cache for each case, so the unchanged level is the only entry a wrong match could
        // come from and a hit in one case can't show up in the next.
        NavMeshCache cache;
        ASSERT_TRUE(cache.Bake(test::IslandLevel(), LevelSettings())) << c.what;
        NavGeometry geometry = test::IslandLevel();
        NavMeshSettings settings = LevelSettings();
        c.change(geometry, settings);
        auto changed = cache.Bake(geometry, settings);
        ASSERT_TRUE(changed) << c.what << ": " << changed.ErrorText();
        EXPECT_EQ(cache.Hits(), 0) << c.what;
        auto fresh = NavMesh::Bake(geometry, settings);
        ASSERT_TRUE(fresh) << c.what;
        // Hits() staying at 0 isn't enough by itself: the tile must also be the one the changed
        // input gives, not the one stored for the unchanged level.
        EXPECT_EQ(*(*changed)->GetTile().data, *(*fresh)->GetTile().data) << c.what;
    }
}

TEST(NavMeshCache, KeepsTheMostRecentlyUsedAndNeverAFailure)
{
    // The depth stays 10, so the width alone tells the entries apart and can serve as their name
    // in the steps below.
    auto ground = [](float width) { return test::FlatGround(width, 10); };
    // Room for two entries. With widths as names, the contents go 10, then 10 and 12, then 10 and
    // 14 once 14 pushes out 12. Reusing 10 before 14 arrives is what saves it; dropping by order
    // of insertion would have removed 10 instead.
    NavMeshCache cache(2);
    ASSERT_TRUE(cache.Bake(ground(10), LevelSettings()));
    ASSERT_TRUE(cache.Bake(ground(12), LevelSettings()));
    ASSERT_TRUE(cache.Bake(ground(10), LevelSettings()));  // used again: now the newest
    EXPECT_EQ(cache.Hits(), 1);
    ASSERT_TRUE(cache.Bake(ground(14), LevelSettings()));  // drops 12
    ASSERT_TRUE(cache.Bake(ground(10), LevelSettings()));
    EXPECT_EQ(cache.Hits(), 2);
    ASSERT_TRUE(cache.Bake(ground(12), LevelSettings()));
    EXPECT_EQ(cache.Hits(), 2) << "12 was the oldest when 14 came";

    NavMeshSettings tooSteep = LevelSettings();
    tooSteep.agentMaxSlopeDegrees = 90.0f;
    // Two rounds, because a stored failure would only show up as a hit the second time the same
    // bad input comes. One input fails through its settings, the other through having no
    // triangles.
    for (int i = 0; i < 2; i++) {
        EXPECT_FALSE(cache.Bake(ground(10), tooSteep));
        EXPECT_FALSE(cache.Bake(NavGeometry{}, LevelSettings()));
    }
    EXPECT_EQ(cache.Hits(), 2);

    // With a capacity of 0 nothing is kept, yet baking must still work: both calls succeed and the
    // second, equal one is no hit.
    NavMeshCache none(0);
    ASSERT_TRUE(none.Bake(ground(10), LevelSettings()));
    ASSERT_TRUE(none.Bake(ground(10), LevelSettings()));
    EXPECT_EQ(none.Hits(), 0);
}

}  // namespace
}  // namespace bf
