#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "art/GameArt.h"

#include "flow/DataManager.h"
#include "support/GameManagerProbe.h"
#include "units/ArmiesTestSupport.h"

namespace bf {
namespace {

using namespace armiestest;

constexpr float kBattleSeconds = 40.0f;  // far more than a crossing takes

// The fixture's level drawn across and fought out: five soldiers of health 1 against two enemies of
// health 1.
TEST(WholeLevel, SoldiersThatOutnumberTheEnemiesWin)
{
    SceneTestContext ctx(kArmies);
    GameManager& m = ctx.Manager();
    WaitForGameplayCamera(ctx);
    ASSERT_EQ(Soldiers(ctx).size(), 5u);
    DrawBridgeAcross(ctx);
    ASSERT_TRUE(m.isEnemyStartedMoving) << "the drawing did not start the march";
    EXPECT_GE(m.pointPrefabs.size(), 14u);

    ASSERT_TRUE(ctx.StepUntil([&] { return m.isGameOver; }, kBattleSeconds));
    EXPECT_TRUE(Won(m));
    EXPECT_TRUE(m.enemies.empty());
    EXPECT_FALSE(m.players.empty());
    EXPECT_EQ(ctx.Stored("level"), 1);
    EXPECT_GE(ctx.GetScene().FindAllWithTag("Player").size(), 1u);
    EXPECT_TRUE(ctx.GetScene().FindAllWithTag("Enemy").empty() ||
                EnemyNamed(ctx, "EnemyA").isDead || EnemyNamed(ctx, "EnemyB").isDead);
    ctx.Simulate(0.3f);
    EXPECT_FALSE(ctx.Calls("publisher", "LevelComplete").empty());
    EXPECT_TRUE(ctx.Calls("publisher", "LevelFail").empty());
}

TEST(WholeLevel, WithoutEnemiesTheLevelIsWonAtTheFirstCheckAfterTheFirstSoldierLeaves)
{
    nlohmann::json doc = LoadArmies();
    SetEnemies(doc, {});
    SceneTestContext ctx(doc.dump());
    GameManager& m = ctx.Manager();
    WaitForGameplayCamera(ctx);
    DrawBridgeAcross(ctx);
    ASSERT_TRUE(m.isEnemyStartedMoving);
    EXPECT_EQ(m.players.size(), 1u) << "released in the frame of the drawing's end";
    EXPECT_FALSE(m.isGameOver) << "that frame's check ran before the release";
    ctx.Step();
    EXPECT_TRUE(Won(m));

    // When the success panel comes up the march is over: the survivors stop where the win found them
    // and cheer there, and stay.
    ctx.Simulate(0.25f);
    std::vector<std::pair<Player*, glm::vec3>> cheering;
    for (Player* p : Soldiers(ctx)) {
        EXPECT_EQ(p->animator->GetInteger("value"), kUnitCheerValue);
        EXPECT_FALSE(p->enabled);
        cheering.emplace_back(p, p->GetTransform().GetPosition());
    }
    ASSERT_FALSE(cheering.empty());
    ctx.Simulate(3.0f);
    for (const auto& [p, at] : cheering) {
        EXPECT_EQ(p->animator->GetInteger("value"), kUnitCheerValue);
        EXPECT_LT(glm::distance(p->GetTransform().GetPosition(), at), 0.3f);
    }
}

TEST(WholeLevel, WithoutSoldiersTheLevelIsLostOnceAnEnemyGetsAcross)
{
    SceneTestContext ctx(kArmies);
    GameManager& m = ctx.Manager();
    WaitForGameplayCamera(ctx);
    for (Player* p : Soldiers(ctx)) {
        ctx.GetScene().Destroy(&p->GetObject());
    }
    ctx.Step();
    DrawBridgeAcross(ctx);
    ASSERT_TRUE(m.isEnemyStartedMoving);
    EXPECT_TRUE(m.players.empty());

    ASSERT_TRUE(ctx.StepUntil([&] { return m.isGameOver; }, kBattleSeconds));
    EXPECT_TRUE(Lost(m));
    EXPECT_TRUE(m.panelLevelFail->ActiveSelf());
    bool across = false;
    for (const auto& ref : m.enemies) {
        across = across || ref->GetComponent<Enemy>()->isFinalTarget;
    }
    EXPECT_TRUE(across) << "lost by an enemy that walked the whole bridge";
    EXPECT_EQ(ctx.Calls("publisher", "LevelFail").size(), 1u);
}

// The win check after the last enemy dies in melee: the controller's own per-frame check finds the
// list empty while soldiers are out; with none out only the dying enemy's check, 0.4 s later, does.
TEST(WholeLevel, TheWinAfterAMeleeDeathComesAtTheNextCheck)
{
    struct Case {
        const char* name;
        bool soldiersOut;
    };
    for (const Case& c : {Case{"soldiers out", true}, Case{"no soldiers out", false}}) {
        SCOPED_TRACE(c.name);
        nlohmann::json doc = LoadArmies();
        SetEnemies(doc, {{{0.0f, 1.0f, 10.0f}, 1}});
        SceneTestContext ctx(doc.dump());
        GameManager& m = ctx.Manager();
        WaitForSoldiers(ctx);
        m.points = {{0.0f, 1.0f, 8.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, -8.0f}};
        GameManagerProbe::StartMoveEnemies(m);
        if (c.soldiersOut) {
            GameManagerProbe::StartMovePlayers(m);
        }
        ctx.Step();
        Enemy& e = EnemyNamed(ctx, "Enemy0");
        e.HitPlayer(e.GetTransform().GetPosition() + glm::vec3(0.0f, 0.0f, -1.0f));
        ASSERT_TRUE(e.isDead);
        const double death = ctx.Time();
        ASSERT_TRUE(ctx.StepUntil([&] { return m.isGameOver; }, 1.0f));
        EXPECT_TRUE(Won(m));
        // The next frame, or the frame in which the 0.4 s wait ends.
        EXPECT_NEAR(ctx.Time() - death, c.soldiersOut ? ctx.Dt() : 0.4, 0.5 * ctx.Dt());
    }
}

}  // namespace
}  // namespace bf
