#include <gtest/gtest.h>

#include "flow/DataManager.h"
#include "units/ArmiesTestSupport.h"

namespace bf {
namespace {

using namespace armiestest;

// Soldiers spawned at the back of their island, out of reach of an enemy authored near its centre.
nlohmann::json WithSoldiersAtTheBack(nlohmann::json doc)
{
    for (auto& o : Level1(doc)["objects"]) {
        if (o["name"] == "PlayerIsland") {
            for (auto& spawn : o["objects"]) {
                spawn["position"][2] = -4.5;
            }
        }
    }
    return doc;
}

TEST(EnemyLoss, AnEnemyWithinThreeOfThePlayerIslandLosesAsSoonAsTheIslandIsFound)
{
    struct Case {
        const char* name;
        float z;  // the island's centre is at (0, 0, -12); agents stand at y 1.1 on the island's top
        bool loses;
    };
    for (const Case& c : {Case{"2.3 away", -10.0f, true}, Case{"3.4 away", -8.8f, false}}) {
        SCOPED_TRACE(c.name);
        nlohmann::json doc = WithSoldiersAtTheBack(LoadArmies());
        SetEnemies(doc, {{{0.0f, 1.0f, c.z}, 1}, {{0.0f, 1.0f, 10.0f}, 1}});
        SceneTestContext ctx(doc.dump());
        GameManager& m = ctx.Manager();
        ASSERT_TRUE(ctx.StepUntil([&] { return bool(m.playerIsland); }, 1.0f));
        EXPECT_FALSE(m.isGameOver);
        EXPECT_FALSE(m.isEnemyStartedMoving);
        ctx.Step();
        EXPECT_EQ(Lost(m), c.loses) << "in the first frame after the island is found";
        ctx.Simulate(2.0f);
        EXPECT_EQ(Lost(m), c.loses);
    }
}

// The loss distance is 3 world units exactly, measured in 3D from the player island's position, and an
// enemy at exactly 3 is not yet across. The enemy is held where it is put (its agent switched off) so
// that the distance is the one the test chose.
TEST(EnemyLoss, TheLossDistanceIsThreeExactly)
{
    struct Case {
        glm::vec3 away;  // from the island's centre, a unit direction
        float distance;
        bool loses;
    };
    // Straight out along z the sums are exact, so 3 is 3; a slant up the island shows the distance is
    // measured in 3D, not along one axis.
    const glm::vec3 alongZ(0.0f, 0.0f, 1.0f);
    const glm::vec3 slant(0.0f, 0.6f, 0.8f);
    const Case cases[] = {{alongZ, 2.999f, true}, {alongZ, 3.0f, false}, {alongZ, 3.001f, false},
                          {slant, 2.95f, true},   {slant, 3.05f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + (c.away == slant ? " on a slant" : " along z"));
        nlohmann::json doc = WithSoldiersAtTheBack(LoadArmies());
        SetEnemies(doc, {{{0.0f, 1.0f, 10.0f}, 1}, {{3.0f, 1.0f, 14.0f}, 1}});
        SceneTestContext ctx(doc.dump());
        GameManager& m = ctx.Manager();
        ASSERT_TRUE(ctx.StepUntil([&] { return bool(m.playerIsland); }, 1.0f));
        Enemy& enemy = EnemyNamed(ctx, "Enemy0");
        enemy.GetObject().GetComponent<NavMeshAgent>()->enabled = false;
        const glm::vec3 island = m.playerIsland->transform.GetPosition();
        enemy.GetTransform().SetPosition(island + c.away * c.distance);
        ASSERT_NEAR(glm::distance(enemy.GetTransform().GetPosition(), island), c.distance, 1e-5f);
        ctx.Step();
        EXPECT_EQ(Lost(m), c.loses);
        ctx.Simulate(0.5f);
        EXPECT_EQ(Lost(m), c.loses) << "the enemy stayed put";
    }
}

// One enemy on its final approach (a path of one point sends it there at once), another still out so
// that the first one's death does not win the level.
struct FinalApproach {
    FinalApproach() : ctx(Doc().dump())
    {
        WaitForSoldiers(ctx);
        EnlistEnemies(ctx);
        ctx.Manager().points = {{0.0f, 1.0f, 0.0f}};
        walker.MoveEnemy();
        start = ctx.Time();
    }
    static nlohmann::json Doc()
    {
        nlohmann::json doc = LoadArmies();
        SetEnemies(doc, {{{0.0f, 1.0f, 10.0f}, 1}, {{3.0f, 1.0f, 14.0f}, 1}});
        return doc;
    }
    // Steps up to the frame before the one in which the 1.0 s wait ends.
    void StepToTheLastFrameOfTheWait()
    {
        while (ctx.Time() + ctx.Dt() < start + 1.0 - 1e-5) {
            ctx.Step();
        }
    }
    SceneTestContext ctx;
    Enemy& walker = EnemyNamed(ctx, "Enemy0");
    double start = 0.0;
};

TEST(EnemyLoss, OneSecondAfterItsFinalApproachBeginsTheLevelIsLost)
{
    FinalApproach t;
    GameManager& m = t.ctx.Manager();
    EXPECT_TRUE(t.walker.isFinalTarget);
    const glm::vec3 island = m.playerIsland->transform.GetPosition();
    EXPECT_EQ(t.walker.target.x, island.x);
    EXPECT_EQ(t.walker.target.z, island.z);
    t.StepToTheLastFrameOfTheWait();
    EXPECT_FALSE(m.isGameOver);
    t.ctx.Step();
    EXPECT_TRUE(Lost(m));
    EXPECT_GT(t.walker.GetTransform().GetPosition().z, 4.0f) << "wherever the enemy is by then";
}

TEST(EnemyLoss, AnEnemyKilledDuringItsFinalWaitDoesNotLoseTheLevel)
{
    struct Case {
        const char* name;
        bool inTheLastFrame;  // killed in the frame in which the wait ends, before it resumes
    };
    for (const Case& c : {Case{"half way", false}, Case{"in the wait's last frame", true}}) {
        SCOPED_TRACE(c.name);
        FinalApproach t;
        GameManager& m = t.ctx.Manager();
        if (c.inTheLastFrame) {
            t.StepToTheLastFrameOfTheWait();
        } else {
            t.ctx.Simulate(0.5f);
        }
        Enemy& e = t.walker;
        const glm::vec3 at = e.GetTransform().GetPosition();
        e.Hit(at, MakeArrow(t.ctx.GetScene(), at, {0.0f, 0.0f, 1.0f}));
        ASSERT_EQ(m.enemies.size(), 1u);
        t.ctx.Simulate(1.5f);
        EXPECT_FALSE(m.isGameOver);
    }
}

}  // namespace
}  // namespace bf
