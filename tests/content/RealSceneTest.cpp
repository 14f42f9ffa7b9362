/*
 * Checks that the real scene can be played and not only loaded. The number of levels comes from a
 * plain load of the content; the main test then opens each level in a context of its own,
 * simulates half a second and inspects the live scene for islands, navigation mesh, units and
 * towers. Last, the bot's planner surveys the level, and its stroke is followed with rays cast
 * straight down to see what lies beneath it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bot/StrokePlanner.h"
#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "support/SceneTestContext.h"
#include "towers/Attacker.h"
#include "towers/EnemyAttacker.h"
#include "units/Enemy.h"

namespace bf {
namespace {

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";

int LevelCount()
{
    // Run on its own (ctest starts each test in a process of its own) nothing has registered yet.
    RegisterPlatformComponents();
    RegisterGameComponents();
    const auto content = SceneContent::Load(kScene);
    // Content that does not load counts as 0 levels, which fails both tests that ask.
    return content ? (*content)->LevelCount() : 0;
}

// Walks up the parents. An object counts as under itself, and a null object is under nothing.
bool Under(const Object* object, const Object* root)
{
    for (const Object* o = object; o; o = o->transform.GetParent()) {
        if (o == root) {
            return true;
        }
    }
    return false;
}

// Counts objects, not components. The scene's list can also hold templates, which are skipped
// because they are not part of the level.
template <class T>
int CountInLevel(Scene& scene, const Object* level)
{
    int n = 0;
    for (const auto& o : scene.Objects()) {
        if (o->GetComponent<T>() && !o->IsTemplate() && Under(o.get(), level)) {
            ++n;
        }
    }
    return n;
}

// What the player's finger would be over at a point of the stroke: the draw area or an island.
bool OverDrawAreaOrIsland(Scene& scene, const GameManager& m, glm::vec3 p)
{
    Ray down;
    // Only x and z of the point matter: the ray starts at height 50 whatever the height of the
    // stroke.
    down.origin = glm::vec3(p.x, 50.0f, p.z);
    down.direction = glm::vec3(0.0f, -1.0f, 0.0f);
    const PhysicsSystem* physics = PhysicsSystem::Of(scene);
    const auto draw = physics->Raycast(down, m.layerMask);
    if (draw && draw->object->tag == "DrawArea") {
        return true;
    }
    // The islands are looked for with a mask of their own, and only when the first ray found no
    // draw area.
    const auto land = physics->Raycast(down, m.palyerEnemyLandMask);
    return land && (land->object->tag == "PlayerIsland" || land->object->tag == "EnemyIsland");
}

// A lower bound, so adding levels does not fail the test.
TEST(RealScene, HasTheTwentyFourLevelsOfTheCampaign) { EXPECT_GE(LevelCount(), 24); }

// Each level as a fresh install would show it with --level: its own islands, a baked navigation mesh
// that every unit stands on, enemies of health 1 to 4 that drop coins, towers, and a way across for
// the bot's planner within the level's budget that never leaves the draw area or the islands.
TEST(RealScene, EveryLevelLoadsBakesItsNavigationMeshAndHasAWayAcrossWithinItsBudget)
{
    const int count = LevelCount();
    // With no levels the loop would not run, and the test would pass without checking anything.
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("level index " + std::to_string(i));
        SceneTestContext::Options options;
        options.level = i;
        SceneTestContext ctx(kScene, options);
        ctx.Simulate(0.5f);
        Scene& scene = ctx.GetScene();
        GameManager& m = ctx.Manager();
        // Makes sure that the requested level is the one shown; otherwise the checks below would
        // describe another one.
        ASSERT_EQ(m.currentLevel.Get(), m.levels[size_t(i)].Get());
        ASSERT_TRUE(m.playerIsland && m.enemyIsland);
        EXPECT_TRUE(Under(m.playerIsland.Get(), m.currentLevel.Get()));
        EXPECT_TRUE(Under(m.enemyIsland.Get(), m.currentLevel.Get()));
        EXPECT_GT(m.drawLength, 0);

        const NavigationSystem* nav = NavigationSystem::Of(scene);
        ASSERT_NE(nav, nullptr);
        EXPECT_NE(nav->Mesh(), nullptr) << nav->LastError();

        const auto soldiers = scene.FindAllWithTag("Player");
        EXPECT_EQ(soldiers.size(), 5u) << "a fresh install's army";
        const auto enemies = scene.FindAllWithTag("Enemy");
        EXPECT_FALSE(enemies.empty());
        for (const auto* list : {&soldiers, &enemies}) {
            for (const Ref<Object>& unit : *list) {
                const auto* agent = unit->GetComponent<NavMeshAgent>();
                // Stops the test before the agent is used on the next line.
                ASSERT_NE(agent, nullptr) << unit->name;
                EXPECT_TRUE(agent->IsOnNavMesh()) << unit->name << " stands off the navigation mesh";
            }
        }
        for (const Ref<Object>& e : enemies) {
            const Enemy* enemy = e->GetComponent<Enemy>();
            ASSERT_NE(enemy, nullptr);
            EXPECT_GE(enemy->healthCount, 1) << e->name;
            EXPECT_LE(enemy->healthCount, 4) << e->name;
            EXPECT_GT(enemy->coinsToGenerate, 0) << e->name;
        }
        // The two kinds are added up, so a level with towers on one side only passes, and one with
        // none fails.
        EXPECT_GT(CountInLevel<Attacker>(scene, m.currentLevel.Get()) +
                      CountInLevel<EnemyAttacker>(scene, m.currentLevel.Get()),
                  0)
            << "every level has towers on one side or both";

        const auto planner = StrokePlanner::Survey(scene, m);
        ASSERT_TRUE(planner);
        const auto stroke = planner->Plan({});
        ASSERT_TRUE(stroke) << "no way across within the budget of " << m.drawLength;
        // Staying within the budget is not enough: the stroke must be shorter than drawLength by
        // at least the planner's margin.
        EXPECT_LE(stroke->drawnLength, float(m.drawLength) - StrokePlanner::kBudgetMarginUnits);
        const std::vector<glm::vec3>& path = stroke->path;
        // Written as s + 1 < size() because size() - 1 would wrap around to a huge number on an
        // empty path.
        for (size_t s = 0; s + 1 < path.size(); ++s) {
            // Eleven samples per segment, both ends included: a segment 5 units long is tested
            // every 0.5 units.
            for (int k = 0; k <= 10; ++k) {
                const glm::vec3 p = glm::mix(path[s], path[s + 1], float(k) / 10.0f);
                EXPECT_TRUE(OverDrawAreaOrIsland(scene, m, p)) << "the stroke crosses open water at " << p.x << ", " << p.z;
            }
        }
    }
}

}  // namespace
}  // namespace bf
