/*
 * Drives enemies through hits, deaths, walking and arrival at bridge points in a real scene loaded
 * from a JSON level document. Hits are dealt by calling the enemy's methods directly, then frames
 * are stepped or time is simulated, and health, label, scale, animator value, agent and the
 * manager's lists are read back. Changes made within the call are checked before the next step,
 * while anything that waits for the end of a frame or of a punch is checked after it. Objects that
 * die on the way are followed through Ref handles, which turn false once the object is gone.
 */
#include <string>

#include <gtest/gtest.h>

#include "flow/DataManager.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Renderer.h"
#include "towers/Attacker.h"
#include "units/ArmiesTestSupport.h"
#include "units/UnitsProbe.h"

namespace bf {
namespace {

using namespace armiestest;

constexpr float kEps = 1e-5f;
const glm::vec4 kWhite{1.0f};
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// The animator integer shows which state a unit is in: the tests below expect 1 while walking, 0
// after a stop and 6 during a punch.
int32_t Value(const Enemy& e) { return e.animator->GetInteger("value"); }

glm::vec3 ChestOf(const Enemy& e) { return e.GetTransform().GetPosition() + glm::vec3(0.0f, 0.8f, 0.0f); }

// Two enemies of health 2 on their island; both counted as sent off, so that one death does not win.
struct TwoEnemies {
    // Members are initialised before this body runs, so both enemies are looked up before the two
    // steps and must exist as soon as the context is built.
    TwoEnemies() : ctx(Doc().dump())
    {
        ctx.Step(2);  // the level is shown in the first frame, its enemies start in the second
        EnlistEnemies(ctx);
    }
    static nlohmann::json Doc()
    {
        nlohmann::json doc = LoadArmies();
        SetEnemies(doc, {{{-1.0f, 1.0f, 10.0f}, 2}, {{1.0f, 1.0f, 10.0f}, 2}});
        return doc;
    }
    // Each call makes a fresh arrow at the enemy's chest and costs one point of health. The flight
    // direction matters on a lethal hit, because the ragdoll is thrown along it.
    void Arrow(Enemy& e, glm::vec3 flight = {0.0f, 0.0f, -1.0f})
    {
        e.Hit(ChestOf(e), MakeArrow(ctx.GetScene(), ChestOf(e), flight));
    }
    // Must stay declared before the two references, since their initialisers search this context.
    SceneTestContext ctx;
    Enemy& a = EnemyNamed(ctx, "Enemy0");
    Enemy& b = EnemyNamed(ctx, "Enemy1");
};

TEST(Enemy, ArrowsRelabelRedAndShrinkThenKillAndDropCoins)
{
    TwoEnemies t;
    GameManager& m = t.ctx.Manager();
    Enemy& e = t.a;
    // Taken while the enemy lives: the reference e must not be used after the frame that destroys
    // it, but this handle can still be asked.
    const Ref<Object> object = &e.GetObject();
    // Kept from the living enemy so that the ragdoll's body mesh can be compared with it after the
    // swap.
    const auto material = e.GetObject().GetComponent<Renderer>()->material;
    EXPECT_EQ(e.txtHealthCount->text, "2");
    EXPECT_EQ(e.txtHealthCount->color, kWhite);
    // Health 2 starts at scale 1.5, and a hit that leaves the enemy alive takes 0.5 off, giving
    // the 1.0 expected after the first arrow.
    EXPECT_NEAR(e.GetTransform().localScale.z, 1.5f, kEps);

    t.Arrow(e);
    EXPECT_EQ(e.healthCount, 1);
    EXPECT_EQ(e.txtHealthCount->text, "1");
    EXPECT_EQ(e.txtHealthCount->color, kRed);
    EXPECT_NEAR(e.GetTransform().localScale.z, 1.0f, kEps);
    t.ctx.Step();

    // Counted just before the lethal arrow, so that the difference is what this one death drops.
    const size_t coinsBefore = CountNamed(t.ctx.GetScene(), "Coin");
    // A slanted unit vector checks direction as well as speed: 150 times it is about (0, 67,
    // -134), the velocity expected of the ragdoll.
    const glm::vec3 flight = glm::normalize(glm::vec3(0.0f, 0.5f, -1.0f));
    t.Arrow(e, flight);
    EXPECT_EQ(e.txtHealthCount->text, "0");
    EXPECT_EQ(m.enemies.size(), 1u);
    EXPECT_FALSE(m.isGameOver) << "the other enemy is still out";
    EXPECT_EQ(CountNamed(t.ctx.GetScene(), "Coin"), coinsBefore + 5);
    ASSERT_EQ(Ragdolls(t.ctx.GetScene()).size(), 1u);
    Ragdoll& ragdoll = *Ragdolls(t.ctx.GetScene()).front();
    EXPECT_EQ(ragdoll.bodyMesh->GetComponent<Renderer>()->material, material);
    EXPECT_LT(glm::distance(ragdoll.body->GetVelocity(), 150.0f * flight), 1e-2f);
    // The enemy can still be read here although its ragdoll already exists, because the object
    // goes away only in the step that follows.
    ASSERT_TRUE(e.hittedArrow);
    EXPECT_TRUE(IsChildOf(*e.hittedArrow, ragdoll.body->GetObject()));
    t.ctx.Step();
    EXPECT_FALSE(object);
}

// A punch costs health and size like an arrow but does not rewrite the label, so health 1 stands
// beside the text "2" in white.
TEST(Enemy, MeleeLeavesTheLabelAtItsValue)
{
    TwoEnemies t;
    Enemy& e = t.a;
    e.HitPlayer(e.GetTransform().GetPosition() + glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(e.healthCount, 1);
    EXPECT_EQ(e.txtHealthCount->text, "2");
    EXPECT_EQ(e.txtHealthCount->color, kWhite);
    EXPECT_NEAR(e.GetTransform().localScale.x, 1.0f, kEps);
    EXPECT_FALSE(e.isMoving);
    EXPECT_EQ(Value(e), 6);
    // A punch lasts 0.4 s, after which the walking flag and the walking animation return without
    // any further call.
    t.ctx.Simulate(0.4f);
    EXPECT_TRUE(e.isMoving) << "back to walking when the punch ends";
    EXPECT_EQ(Value(e), 1);
}

// Between a lethal punch and the swap for a ragdoll the enemy is dead but still in the scene. An
// arrow still counts against it in that time, while a fireball does not.
TEST(Enemy, AnArrowIntoAnEnemyDyingInMeleeRelabelsAndShrinksIt)
{
    TwoEnemies t;
    GameManager& m = t.ctx.Manager();
    Enemy& e = t.a;
    const Ref<Object> object = &e.GetObject();
    const glm::vec3 soldierAt = e.GetTransform().GetPosition() + glm::vec3(0.0f, 0.0f, -1.0f);
    // Both punches land in the same frame and take health from 2 to 1 to 0. The second counts even
    // though the first punch has not ended.
    e.HitPlayer(soldierAt);
    e.HitPlayer(soldierAt);
    ASSERT_TRUE(e.isDead);
    EXPECT_EQ(m.enemies.size(), 1u) << "out of the list at once";
    EXPECT_NEAR(e.agent->Destination().z, soldierAt.z, 0.1f) << "the lethal punch sends it at the soldier";
    t.ctx.Step();

    // Health goes from 0 to -1. The scale went from 1.5 to 1.0 at the first punch, stayed there at
    // the lethal one, and drops to 0.5 now.
    t.Arrow(e);
    EXPECT_EQ(e.healthCount, -1);
    EXPECT_EQ(e.txtHealthCount->text, "-1");
    EXPECT_NEAR(e.GetTransform().localScale.x, 0.5f, kEps);
    EXPECT_TRUE(Ragdolls(t.ctx.GetScene()).empty());
    e.HitFireball();
    EXPECT_EQ(e.healthCount, -1) << "a fireball passes over the dying";

    // Counted after the lethal punch and before the swap: the five coins of a melee death come
    // with the ragdoll, not with the punch.
    const size_t coinsBefore = CountNamed(t.ctx.GetScene(), "Coin");
    // Copied out of the enemy, which no longer exists when the arrow's new parent is checked.
    const Ref<Object> arrow = e.hittedArrow;
    t.ctx.Simulate(0.4f);
    EXPECT_FALSE(object);
    ASSERT_EQ(Ragdolls(t.ctx.GetScene()).size(), 1u);
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(IsChildOf(*arrow, Ragdolls(t.ctx.GetScene()).front()->body->GetObject()))
        << "an enemy takes its arrow along on every death";
    EXPECT_EQ(CountNamed(t.ctx.GetScene(), "Coin"), coinsBefore + 5);
}

TEST(Enemy, AFireballKillDropsCoinsAtOnce)
{
    TwoEnemies t;
    GameManager& m = t.ctx.Manager();
    Enemy& e = t.b;
    e.HitFireball();
    EXPECT_EQ(e.healthCount, 1);
    EXPECT_EQ(e.txtHealthCount->text, "2") << "fireballs leave the label alone";
    EXPECT_NEAR(e.GetTransform().localScale.x, 1.0f, kEps);
    const size_t coinsBefore = CountNamed(t.ctx.GetScene(), "Coin");
    // No step follows this hit: unlike a melee death, a fireball death removes the enemy from the
    // list, drops the coins and makes the ragdoll within the call.
    e.HitFireball();
    EXPECT_TRUE(e.isDead);
    EXPECT_EQ(m.enemies.size(), 1u);
    EXPECT_EQ(CountNamed(t.ctx.GetScene(), "Coin"), coinsBefore + 5);
    EXPECT_EQ(Ragdolls(t.ctx.GetScene()).size(), 1u);
}

// Walking with no deck under the path: the agent cannot get there.
TEST(Enemy, ABlockedEnemyReportsItAndHeadsForTheNextPoint)
{
    TwoEnemies t;
    GameManager& m = t.ctx.Manager();
    m.points = {{0.0f, 1.0f, 4.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, -4.0f}};
    Enemy& e = t.a;
    e.MoveEnemy();
    EXPECT_EQ(e.moveIndex, 1) << "the point at the enemy's own bridge head is skipped";
    EXPECT_EQ(e.target, m.points[1]);
    EXPECT_EQ(Value(e), 1);

    // 3.95 s and then 0.1 s more put the checks on either side of the 4 s an enemy spends on a
    // point it cannot reach. At that limit it logs and takes the next index.
    t.ctx.Simulate(3.95f);
    EXPECT_EQ(t.ctx.CountLog("Struck the players..."), 0u);
    t.ctx.Simulate(0.1f);
    EXPECT_EQ(t.ctx.CountLog("Struck the players..."), 1u);
    EXPECT_EQ(e.moveIndex, 2);
    EXPECT_EQ(e.target, m.points[2]);
}

TEST(Enemy, StopWalkLogsAndStopsTheAgentForGood)
{
    TwoEnemies t;
    t.ctx.Manager().points = {{0.0f, 1.0f, 4.0f}, {0.0f, 1.0f, 0.0f}};
    Enemy& e = t.a;
    e.MoveEnemy();
    e.StopWalk();
    EXPECT_EQ(t.ctx.CountLog("Stop Walking...."), 1u);
    EXPECT_FALSE(e.isMoving);
    EXPECT_TRUE(e.isTargetReached);
    EXPECT_EQ(Value(e), 0);
    EXPECT_TRUE(e.agent->IsStopped());
    // Walking again restores the flag and the animation but not the agent, which is expected to
    // remain stopped.
    e.StartWalk();
    EXPECT_TRUE(e.isMoving);
    EXPECT_EQ(Value(e), 1);
    EXPECT_TRUE(e.agent->IsStopped());
}

// Nothing in play assigns an enemy a shooter; content tools or later rules may.
TEST(Enemy, TurningOnAShooterAndKillingItLosesTheLevel)
{
    TwoEnemies t;
    WaitForSoldiers(t.ctx);  // the islands are known by then
    GameManager& m = t.ctx.Manager();
    m.points = {{0.0f, 1.0f, 4.0f}, {0.0f, 1.0f, 0.0f}};
    Scene& scene = t.ctx.GetScene();
    // A player-side shooter, kept inactive so that only the parts its death needs are there.
    Object* shooter = scene.CreateObject("Shooter");
    shooter->SetActive(false);
    shooter->transform.SetPosition({6.0f, 1.0f, 14.0f});
    auto* attacker = shooter->AddComponent<Attacker>();
    attacker->manager = &m;
    attacker->animator = shooter->AddComponent<Animator>();

    Enemy& e = t.a;
    e.MoveEnemy();
    // Remembered because turning on the shooter changes the target and the facing, while the agent
    // must keep this destination.
    const glm::vec3 destination = e.agent->Destination();
    e.attacker = shooter;
    e.ChangeTargetToShooter();
    EXPECT_TRUE(e.isAttackerInTarget);
    EXPECT_EQ(e.target, shooter->transform.GetPosition());
    const glm::vec3 toShooter = glm::normalize(shooter->transform.GetPosition() - e.GetTransform().GetPosition());
    // Both vectors have length 1, so a dot product above 0.999 means that the enemy faces the
    // shooter to within about 2.6 degrees.
    EXPECT_GT(glm::dot(e.GetTransform().Forward(), toShooter), 0.999f);
    EXPECT_EQ(e.agent->Destination(), destination) << "the agent keeps its course";

    UnitsProbe::StartKillShooter(e);
    // The level must still be running at 0.7 s and be lost by 0.8 s, so the shooter's death falls
    // between the two checks.
    t.ctx.Simulate(0.7f);
    EXPECT_FALSE(m.isGameOver);
    t.ctx.Simulate(0.1f);
    EXPECT_TRUE(Lost(m));
    EXPECT_EQ(attacker->animator->GetInteger("value"), 5);
}

}  // namespace
}  // namespace bf

namespace bf {
namespace {

using namespace armiestest;

// A walking unit takes a bridge point as reached when its z is within 0.3 of the point's, whatever its
// x and height: exactly 0.3 away is not yet there. The unit is held where it is put (its agent off).
TEST(WaypointArrival, AUnitReachesAPointWithinThreeTenthsAlongZOnly)
{
    struct Case {
        // Signed distance along z from the point, so that arrival is tested from both sides.
        float dz;
        bool reached;
    };
    // The point is at z 0, so the difference is the listed value itself and no rounding blurs the
    // limit: 0.299 arrives, 0.3 and 0.301 do not.
    const Case cases[] = {{0.299f, true}, {-0.299f, true}, {0.3f, false}, {-0.3f, false}, {0.301f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dz);
        nlohmann::json doc = LoadArmies();
        SetEnemies(doc, {{{0.0f, 1.0f, 10.0f}, 1}, {{3.0f, 1.0f, 14.0f}, 1}});
        SceneTestContext ctx(doc.dump());
        WaitForSoldiers(ctx);
        EnlistEnemies(ctx);
        GameManager& m = ctx.Manager();
        // Points at z 8, 0 and -4: the enemy starts at index 0 and walks to index 1 first, at z 0, so
        // that its distance along z is exactly the dz it is put at.
        m.points = {{0.0f, 1.0f, 8.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, -4.0f}};
        Enemy& enemy = EnemyNamed(ctx, "Enemy0");
        enemy.MoveEnemy();
        ASSERT_EQ(enemy.moveIndex, 1);
        // With the agent on, it could move the enemy between the placement and the check and spoil
        // the exact distance.
        enemy.GetObject().GetComponent<NavMeshAgent>()->enabled = false;
        // Far off in x and height: only z counts.
        enemy.GetTransform().SetPosition({6.0f, 3.0f, c.dz});
        // One frame is enough for the arrival check, and is far too short for the 4 s limit to
        // move the index instead.
        ctx.Step();
        EXPECT_EQ(enemy.moveIndex, c.reached ? 2 : 1);
        EXPECT_EQ(enemy.target, c.reached ? m.points[2] : m.points[1]);
    }
}

}  // namespace
}  // namespace bf
