/*
 * Tests how the navigation mesh of a running scene follows changes to layers and walkable objects.
 * Each test builds the scene in kPads, runs a frame, and then asks whether a path leads from the
 * west pad to the east one. Changes to the excluded layers or to an object reach the mesh at the
 * next EnsureMesh, so that call has to come between a change and a query. The last test also
 * counts bakes to see which meshes are reused when the level is played again.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

// Two pads with their tops at y 0, joined by shallows 0.3 lower on a layer of their own; a walkway over
// the shallows that only the navigation mesh knows, inactive until a test shows it.
const char* const kPads = R"({
  "layers": {"Shallows": 3},
  "objects": [
    {"name": "West", "position": [-6, -0.5, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4], "walkable": true}]},
    {"name": "East", "position": [6, -0.5, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4], "walkable": true}]},
    {"name": "Shallows", "layer": "Shallows", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [8, 0.4, 8], "walkable": true}]},
    {"name": "Walkway", "active": false, "position": [0, -0.3, 0],
     "components": [{"type": "NavWalkableBox", "size": [10, 0.2, 1.6], "center": [0, -0.1, 0]}]}
  ]})";
// The middle of each pad's top face. The pads cover x from -8 to -4 and from 4 to 8, so the
// shallows, from -4 to 4, just touch both. The walkway runs from -5 to 5 and overlaps each pad by
// 1.
const glm::vec3 kWest{-6.0f, 0.0f, 0.0f};
const glm::vec3 kEast{6.0f, 0.0f, 0.0f};
const glm::vec3 kReach{1.0f};
// The bit for layer 3, the number kPads gives to Shallows. The two must change together.
constexpr uint32_t kShallowsMask = 1u << 3;

// EnsureMesh brings the mesh up to date first; if it fails, the && stops before Mesh() is used.
bool Connected(Scene& scene)
{
    NavigationSystem* nav = NavigationSystem::Of(scene);
    return nav->EnsureMesh(scene) && nav->Mesh()->Connects(kWest, kEast, kReach);
}

TEST(NavWalkway, ExcludedLayersLeaveTheMeshAndAWalkwayJoinsWhatTheyParted)
{
    ContentScene built(kPads);
    ASSERT_TRUE(built.Built());
    Scene& scene = built.scene;
    scene.RunFrame(0.02f);
    NavigationSystem* nav = NavigationSystem::Of(scene);
    EXPECT_TRUE(Connected(scene)) << "over the shallows";

    nav->SetExcludedLayers(kShallowsMask);
    EXPECT_FALSE(Connected(scene)) << "the shallows are out of the mesh, the pads stay";
    EXPECT_TRUE(nav->Mesh()->FindNearestPoint(kWest, kReach));

    // The shallows are still excluded here, so a path can only come from the walkway.
    built.Find("/Walkway")->SetActive(true);
    EXPECT_TRUE(Connected(scene)) << "along the walkway";
    // No body in physics: a ray straight down through the walkway meets the shallows under it.
    Ray down;
    down.origin = glm::vec3(0.0f, 5.0f, 0.0f);
    down.direction = glm::vec3(0.0f, -1.0f, 0.0f);
    // All mask bits are set, so no layer is filtered out and the walkway would be hit if it had a
    // body on any of them.
    const auto hit = PhysicsSystem::Of(scene)->Raycast(down, ~0u);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "Shallows");
}

TEST(NavWalkway, ConnectsIsFalseWhenTheGoalIsOnlyNearlyReached)
{
    ContentScene built(kPads);
    ASSERT_TRUE(built.Built());
    Scene& scene = built.scene;
    scene.RunFrame(0.02f);
    NavigationSystem* nav = NavigationSystem::Of(scene);
    nav->SetExcludedLayers(kShallowsMask);
    ASSERT_TRUE(nav->EnsureMesh(scene));
    // Both ends lie on the mesh; the way between them does not.
    EXPECT_TRUE(nav->Mesh()->FindNearestPoint(kEast, kReach));
    EXPECT_FALSE(nav->Mesh()->Connects(kWest, kEast, kReach));
    // The goal is at x -5.5, z 0.5, still on the west pad. This shows that the false result above
    // comes from the gap and not from Connects refusing everything.
    EXPECT_TRUE(nav->Mesh()->Connects(kWest, kWest + glm::vec3(0.5f, 0.0f, 0.5f), kReach));
    EXPECT_FALSE(nav->Mesh()->Connects(kWest, glm::vec3(0.0f, 0.0f, 30.0f), kReach)) << "no mesh near the goal";
}

TEST(NavWalkway, ASceneLoadTakesEveryLayerBackIntoTheMesh)
{
    ContentScene built(kPads);
    ASSERT_TRUE(built.Built());
    Scene& scene = built.scene;
    scene.RunFrame(0.02f);
    NavigationSystem* nav = NavigationSystem::Of(scene);
    nav->SetExcludedLayers(kShallowsMask);
    ASSERT_FALSE(Connected(scene));
    scene.LoadScene(0);
    scene.RunFrame(0.02f);
    EXPECT_EQ(nav->ExcludedLayers(), 0u);
    // The walkway is never activated in this test, so the pads can only be joined by shallows that
    // are back in the mesh.
    EXPECT_TRUE(Connected(scene));
}

TEST(NavWalkway, ALevelPlayedAgainReusesItsMeshesUnlessItsGroundChanged)
{
    ContentScene built(kPads);
    ASSERT_TRUE(built.Built());
    Scene& scene = built.scene;
    NavigationSystem* nav = NavigationSystem::Of(scene);
    // Plays the level once and returns the bytes of the walkway's mesh. Each play asks for two
    // meshes: the one at the start, and one after the exclusion, the move and the activation,
    // which together cost a single bake because no mesh is asked for between them. The checks are
    // EXPECT because gtest's ASSERT macros return without a value, which a lambda returning a
    // vector can't do.
    auto play = [&](float walkwayZ) {
        scene.RunFrame(0.02f);
        EXPECT_TRUE(Connected(scene)) << "over the shallows";
        nav->SetExcludedLayers(kShallowsMask);
        // Looked up again in each play, since a scene load lies between one play and the next.
        Object* walkway = built.Find("/Walkway");
        walkway->transform.SetPosition({0.0f, -0.3f, walkwayZ});
        walkway->SetActive(true);
        EXPECT_TRUE(Connected(scene)) << "along the walkway at z " << walkwayZ;
        // Copied by value before the load, so the bytes don't depend on the mesh living on.
        std::vector<unsigned char> tile = *nav->Mesh()->GetTile().data;
        scene.LoadScene(0);
        return tile;
    };
    const std::vector<unsigned char> first = play(0.0f);
    EXPECT_EQ(nav->BakeCount(), 2);
    EXPECT_EQ(nav->ReusedBakeCount(), 0);
    EXPECT_EQ(play(0.0f), first);
    // BakeCount includes the reused ones: two plays of two meshes make 4, of which 2 were reused.
    EXPECT_EQ(nav->BakeCount(), 4);
    EXPECT_EQ(nav->ReusedBakeCount(), 2) << "the start's mesh and the walkway's";
    // At z 1 the walkway, 1.6 wide, covers z from 0.2 to 1.8. That is still within the pads' edge
    // at 2, so it joins them as before but gives other tile bytes.
    EXPECT_NE(play(1.0f), first);
    EXPECT_EQ(nav->ReusedBakeCount(), 3) << "the walkway moved: only the start's mesh is the same";
}

}  // namespace
}  // namespace bf
