/*
 * Checks what contacts, arrows and fireballs do to soldiers, how each kind of death becomes a
 * ragdoll, and how a soldier walks the bridge points. Contact tests push a soldier against an
 * enemy and let physics find the touch, while the others call the hit methods directly. A melee
 * death is delayed until the punch ends, whereas arrow and fireball deaths swap in the ragdoll
 * within the call. Time limits are tested by simulating to just before them and then just past
 * them, and handles are kept to tell when an object is gone.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "flow/DataManager.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Renderer.h"
#include "units/ArmiesTestSupport.h"

namespace bf {
namespace {

using namespace armiestest;

constexpr float kEps = 1e-5f;

// Expected to be 1 while walking and 6 during a punch, as for enemies.
int32_t Value(const Player& p) { return p.animator->GetInteger("value"); }

// A soldier pushed up against an enemy standing on its island: the next physics step begins the
// trigger contact. Physics steps every 0.02 s, so at 60 frames a second some frames take none.
void Touch(SceneTestContext& ctx, Player& soldier, const Enemy& enemy)
{
    soldier.GetTransform().SetPosition(enemy.GetTransform().GetPosition() + glm::vec3(0.0f, 0.0f, -0.5f));
    // Two frames last about 0.033 s, longer than one physics interval of 0.02 s, so at least one
    // physics step falls within them.
    ctx.Step(2);
}

// Follows one exchange from contact to the end of the ragdoll: the soldier with 1 health dies, the
// enemy with 2 survives, and each loses one point.
TEST(Melee, OneContactCostsBothOnePoint)
{
    nlohmann::json doc = LoadArmies();
    SetEnemies(doc, {{{0.0f, 1.0f, 10.0f}, 2}, {{4.0f, 1.0f, 14.0f}, 2}});
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    EnlistEnemies(ctx);
    GameManager& m = ctx.Manager();
    Enemy& enemy = EnemyNamed(ctx, "Enemy0");
    Player& soldier = *Soldiers(ctx).front();
    // Listed by hand, since no march has released this soldier. Without it, the later check that
    // death empties the list would prove nothing.
    m.players.push_back(&soldier.GetObject());
    const auto soldierMaterial = soldier.GetObject().GetComponent<Renderer>()->material;

    soldier.GetTransform().SetPosition(enemy.GetTransform().GetPosition() + glm::vec3(0.0f, 0.0f, -0.5f));
    // Steps frame by frame instead of using the helper above, because the exact frame of the
    // contact is needed to time the swap.
    ASSERT_TRUE(ctx.StepUntil([&] { return soldier.isPunchPlaying; }, 0.1f));
    const double contactTime = ctx.Time();

    // The soldier counts as dead and leaves the list at the contact, yet its object stays to play
    // the punch until the ragdoll replaces it.
    EXPECT_TRUE(soldier.isDead);
    EXPECT_EQ(soldier.healthCount, 0);
    EXPECT_TRUE(soldier.isPunchPlaying);
    EXPECT_EQ(Value(soldier), 6);
    EXPECT_TRUE(m.players.empty());
    EXPECT_EQ(enemy.healthCount, 1);
    EXPECT_FALSE(enemy.isDead);
    EXPECT_EQ(enemy.animator->GetInteger("value"), 6);
    EXPECT_EQ(enemy.txtHealthCount->text, "2") << "melee leaves the label alone";
    EXPECT_NEAR(enemy.GetTransform().localScale.x, 1.0f, kEps) << "grown for health 2, shrunk by the hit";
    // The melee impulse: sideways by 60 either way, up by 60 or 90, never along z.
    EXPECT_TRUE(DataManager::force.x == 60.0f || DataManager::force.x == -60.0f) << DataManager::force.x;
    EXPECT_TRUE(DataManager::force.y == 60.0f || DataManager::force.y == 90.0f) << DataManager::force.y;
    EXPECT_EQ(DataManager::force.z, 0.0f);
    EXPECT_TRUE(Ragdolls(ctx.GetScene()).empty()) << "the swap waits for the punch";

    // The soldier is destroyed in the frame of the swap, so from here on it is only asked about
    // through this handle.
    const Ref<Object> soldierObject = &soldier.GetObject();
    // Copied at the contact, so that the ragdoll is compared with the impulse chosen then, even if
    // the shared static value changes later.
    const glm::vec3 force = DataManager::force;
    ctx.StepUntil([&] { return !Ragdolls(ctx.GetScene()).empty(); }, 1.0f);
    // The swap can only be seen at a frame boundary, so one frame of lateness is allowed, with 1
    // percent added for rounding.
    EXPECT_NEAR(ctx.Time(), contactTime + 0.4, 1.01 * ctx.Dt());
    ASSERT_EQ(Ragdolls(ctx.GetScene()).size(), 1u);
    Ragdoll& ragdoll = *Ragdolls(ctx.GetScene()).front();
    EXPECT_EQ(ragdoll.bodyMesh->GetComponent<Renderer>()->material, soldierMaterial);
    EXPECT_LT(glm::distance(ragdoll.body->GetVelocity(), force), 1e-3f) << "the melee impulse on a body of mass 1";
    EXPECT_FALSE(soldierObject) << "the soldier is gone at the end of the swap's frame";

    const Ref<Object> ragdollObject = &ragdoll.GetObject();
    // 3.9 s and then 0.2 s more check the ragdoll on both sides of its 4 s life.
    ctx.Simulate(3.9f);
    EXPECT_TRUE(ragdollObject);
    ctx.Simulate(0.2f);
    EXPECT_FALSE(ragdollObject) << "ragdolls last 4 s";
}

TEST(Melee, ASurvivorPunchesForPointFourSecondsAndIsBlindToContactsMeanwhile)
{
    nlohmann::json doc = LoadArmies();
    // Three points let the soldier survive both exchanges, going from 3 to 2 and then to 1.
    SetSoldierHealth(doc, 3);
    SetEnemies(doc, {{{0.0f, 1.0f, 10.0f}, 3}, {{2.0f, 1.0f, 14.0f}, 3}});
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    EnlistEnemies(ctx);
    Enemy& first = EnemyNamed(ctx, "Enemy0");
    Enemy& second = EnemyNamed(ctx, "Enemy1");
    Player& soldier = *Soldiers(ctx).front();
    soldier.MovePlayer();  // a bridge of no points: straight for the enemy island
    ASSERT_TRUE(soldier.isMoving);

    Touch(ctx, soldier, first);
    ASSERT_EQ(soldier.healthCount, 2);
    EXPECT_EQ(first.healthCount, 2);
    EXPECT_FALSE(soldier.isMoving);
    EXPECT_EQ(Value(soldier), 6);
    EXPECT_NEAR(soldier.agent->Destination().z, first.GetTransform().GetPosition().z, 0.1f)
        << "the soldier steps towards the enemy it punches";

    // A second enemy touched during the punch costs nothing.
    Touch(ctx, soldier, second);
    EXPECT_EQ(soldier.healthCount, 2);
    EXPECT_EQ(second.healthCount, 3);

    // The second touch already used two frames of the punch, and these are taken off so that the
    // total comes to 0.4 s or slightly more.
    ctx.Simulate(0.4f - 2 * ctx.Dt());
    EXPECT_FALSE(soldier.isPunchPlaying);
    EXPECT_TRUE(soldier.isMoving);
    EXPECT_EQ(Value(soldier), 1);

    // Once the punch is over, the next contact starts a new exchange.
    soldier.GetTransform().SetPosition(glm::vec3(-4.0f, 1.0f, 14.0f));
    ctx.Step(3);
    Touch(ctx, soldier, second);
    EXPECT_EQ(soldier.healthCount, 1);
    EXPECT_EQ(second.healthCount, 2);
}

// Selects the way one point of damage is dealt, so that the same life and death can be run for all
// three.
enum class HitKind { Melee, Arrow, Fireball };

struct HitCase {
    const char* name;
    HitKind kind;
};

void Deal(SceneTestContext& ctx, Player& soldier, HitKind kind)
{
    // The hit point is 0.8 above the soldier's position. The fireball case has no use for it, as
    // that hit takes no position.
    const glm::vec3 at = soldier.GetTransform().GetPosition() + glm::vec3(0.0f, 0.8f, 0.0f);
    switch (kind) {
    case HitKind::Melee:
        // The argument is where the enemy stands, here one unit away towards positive z.
        soldier.HitEnemy(at + glm::vec3(0.0f, 0.0f, 1.0f));
        break;
    case HitKind::Arrow:
        soldier.Hit(at, MakeArrow(ctx.GetScene(), at, {0.0f, 0.0f, -1.0f}));
        break;
    case HitKind::Fireball:
        soldier.HitFireball();
        break;
    }
}

TEST(Soldier, HealthTwoStartsLargerShrinksBackAndDiesAtTheSecondHit)
{
    // Each kind of hit gets a new scene, so that the count of one ragdoll at the end belongs to
    // that kind alone.
    for (const HitCase& c : {HitCase{"melee", HitKind::Melee}, HitCase{"arrow", HitKind::Arrow},
                             HitCase{"fireball", HitKind::Fireball}}) {
        SCOPED_TRACE(c.name);
        nlohmann::json doc = LoadArmies();
        SetSoldierHealth(doc, 2);
        SceneTestContext ctx(doc.dump());
        WaitForSoldiers(ctx);
        EnlistEnemies(ctx);
        Player& soldier = *Soldiers(ctx).front();
        const Ref<Object> object = &soldier.GetObject();
        EXPECT_NEAR(soldier.GetTransform().localScale.y, 1.5f, kEps);

        Deal(ctx, soldier, c.kind);
        EXPECT_EQ(soldier.healthCount, 1);
        EXPECT_NEAR(soldier.GetTransform().localScale.y, 1.0f, kEps);
        ctx.Simulate(0.5f);  // a punch ends before the next hit
        ASSERT_TRUE(object);

        Deal(ctx, soldier, c.kind);
        EXPECT_EQ(soldier.healthCount, 0);
        // The size is read before any step, while the soldier still exists. It stays at 1.0, as
        // only a hit that is survived takes off 0.5.
        EXPECT_NEAR(soldier.GetTransform().localScale.y, 1.0f, kEps) << "the lethal hit does not shrink";
        // Covers the slowest case, a melee death whose swap waits 0.4 s. The other two are
        // finished after a single frame.
        ctx.Simulate(0.5f);
        EXPECT_FALSE(object);
        EXPECT_EQ(Ragdolls(ctx.GetScene()).size(), 1u);
    }
}

TEST(Soldier, GrowingAndShrinkingAreNotClamped)
{
    nlohmann::json doc = LoadArmies();
    SetSoldierHealth(doc, 4);
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    EnlistEnemies(ctx);
    Player& soldier = *Soldiers(ctx).front();
    const Ref<Object> object = &soldier.GetObject();
    // Health 4 gives the same 1.5 as health 2, so the starting size does not grow with each extra
    // point.
    EXPECT_EQ(soldier.GetTransform().localScale, glm::vec3(1.5f));
    // Three survived hits take the scale from 1.5 to 1.0, 0.5 and 0.0. Multiples of 0.5 are exact
    // in floating point, so the results are compared without a tolerance.
    for (int hit = 0; hit < 3; ++hit) {
        soldier.HitFireball();
        ctx.Step();
    }
    EXPECT_EQ(soldier.healthCount, 1);
    EXPECT_EQ(soldier.GetTransform().localScale, glm::vec3(0.0f));
    // A soldier shrunk to nothing is still alive with 1 health, and it takes a fourth hit to
    // remove it.
    ASSERT_TRUE(object);
    soldier.HitFireball();
    EXPECT_TRUE(soldier.isDead);
    ctx.Step();
    EXPECT_FALSE(object);
}

TEST(Soldier, AnArrowKillCarriesTheDripAndTheArrowOntoTheRagdoll)
{
    nlohmann::json doc = LoadArmies();
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    EnlistEnemies(ctx);
    GameManager& m = ctx.Manager();
    Player& soldier = *Soldiers(ctx).front();
    m.players.push_back(&soldier.GetObject());
    const glm::vec3 at = soldier.GetTransform().GetPosition() + glm::vec3(0.0f, 0.8f, 0.0f);
    // A diagonal flight shows that the ragdoll's velocity follows the arrow in both x and z, at
    // 150 along the unit vector.
    const glm::vec3 flight = glm::normalize(glm::vec3(1.0f, 0.0f, -1.0f));
    Object& arrow = MakeArrow(ctx.GetScene(), at, flight);
    arrow.transform.SetParent(&soldier.GetObject(), true);  // as a hit leaves it
    // Bursts are counted as a difference, so any that were already in the scene do not matter.
    const size_t burstsBefore = CountNamed(ctx.GetScene(), "BloodBurst");

    soldier.Hit(at, arrow);

    EXPECT_TRUE(m.players.empty());
    // The dead flag marks a soldier waiting for its punch to end. An arrow kill has no such wait,
    // so the flag stays false although the ragdoll is already there.
    EXPECT_FALSE(soldier.isDead) << "an arrow kill goes straight to the swap";
    ASSERT_EQ(Ragdolls(ctx.GetScene()).size(), 1u);
    Ragdoll& ragdoll = *Ragdolls(ctx.GetScene()).front();
    Object& body = ragdoll.body->GetObject();
    EXPECT_EQ(ragdoll.GetTransform().GetPosition(), soldier.GetTransform().GetPosition());
    EXPECT_EQ(soldier.hittedArrow, Ref<Object>(&arrow));
    EXPECT_TRUE(IsChildOf(arrow, body));
    EXPECT_LT(glm::distance(arrow.transform.GetPosition(), at), 1e-4f) << "moved over keeping its place";
    Object* drip = nullptr;
    // The drip is looked for among the direct children of the ragdoll's body, which proves that it
    // was moved there and not left on the soldier.
    for (const auto& child : body.transform.Children()) {
        if (child->name == "BloodDrip") {
            drip = child.Get();
        }
    }
    ASSERT_NE(drip, nullptr);
    EXPECT_LT(glm::distance(drip->transform.GetPosition(), at), 1e-4f);
    EXPECT_LT(glm::distance(ragdoll.body->GetVelocity(), 150.0f * flight), 1e-2f);
    EXPECT_EQ(CountNamed(ctx.GetScene(), "BloodBurst"), burstsBefore + 1);

    // Two handles are needed because the fates part here: the soldier goes at the end of the
    // frame, while the arrow lives as long as the ragdoll.
    const Ref<Object> soldierObject = &soldier.GetObject();
    const Ref<Object> arrowObject = &arrow;
    ctx.Step();
    EXPECT_FALSE(soldierObject);
    EXPECT_TRUE(arrowObject) << "the arrow lives on in the ragdoll";
    // About 1.8 s after the hit the burst must still be there, and 0.3 s later, past 2 s, it must
    // be gone. Another 2 s passes the ragdoll's limit of 4 s.
    ctx.Simulate(1.8f);
    EXPECT_EQ(CountNamed(ctx.GetScene(), "BloodBurst"), burstsBefore + 1);
    ctx.Simulate(0.3f);
    EXPECT_EQ(CountNamed(ctx.GetScene(), "BloodBurst"), burstsBefore) << "the burst is gone after 2 s";
    ctx.Simulate(2.0f);
    EXPECT_FALSE(arrowObject) << "and goes with the ragdoll 4 s after the death";
}

// Once the game is over, an arrow is ignored completely: no damage, no stored arrow and no drip.
// The other two hits still take a point each, from 3 to 2 to 1.
TEST(Soldier, AfterTheEndArrowsDoNothingWhileFireballsAndPunchesStillHurt)
{
    nlohmann::json doc = LoadArmies();
    SetSoldierHealth(doc, 3);
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    GameManager& m = ctx.Manager();
    Player& soldier = *Soldiers(ctx).front();
    m.LevelFailed();
    ASSERT_TRUE(m.isGameOver);
    const glm::vec3 at = soldier.GetTransform().GetPosition();
    // A drip would be attached as a child, so an unchanged number of children shows that none was
    // made.
    const size_t childrenBefore = soldier.GetTransform().Children().size();

    soldier.Hit(at, MakeArrow(ctx.GetScene(), at, {0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(soldier.healthCount, 3);
    EXPECT_FALSE(soldier.hittedArrow);
    EXPECT_EQ(soldier.GetTransform().Children().size(), childrenBefore) << "no drip";

    soldier.HitFireball();
    EXPECT_EQ(soldier.healthCount, 2);
    soldier.HitEnemy(at + glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(soldier.healthCount, 1);
}

// The time between a lethal punch and the swap must accept an arrow without starting a second
// death, or two ragdolls would appear for one soldier.
TEST(Soldier, AnArrowIntoASoldierDyingInMeleeGoesBelowZeroAndTheDeathStillCompletes)
{
    nlohmann::json doc = LoadArmies();
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    EnlistEnemies(ctx);
    Player& soldier = *Soldiers(ctx).front();
    const Ref<Object> object = &soldier.GetObject();
    const glm::vec3 at = soldier.GetTransform().GetPosition();
    soldier.HitEnemy(at + glm::vec3(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(soldier.isDead);
    ctx.Step();

    // Health falls from 0 to -1 and the scale from 1.0 to 0.5. The death already under way goes on
    // as before.
    soldier.Hit(at, MakeArrow(ctx.GetScene(), at, {0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(soldier.healthCount, -1);
    EXPECT_NEAR(soldier.GetTransform().localScale.x, 0.5f, kEps);
    EXPECT_TRUE(object);
    soldier.HitFireball();
    soldier.HitEnemy(at);
    EXPECT_EQ(soldier.healthCount, -1) << "fireballs and punches pass over the dying";

    // One frame has passed since the punch, so another 0.4 s goes beyond its end and the swap is
    // complete.
    ctx.Simulate(0.4f);
    EXPECT_FALSE(object);
    EXPECT_EQ(Ragdolls(ctx.GetScene()).size(), 1u) << "one ragdoll: the arrow did not die a second time";
}

TEST(Soldier, AFireballKillThrowsTheRagdollUpAndSideways)
{
    nlohmann::json doc = LoadArmies();
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    EnlistEnemies(ctx);
    // Killing the whole army checks several throws and not just one, since each may differ within
    // the listed values.
    for (Player* soldier : Soldiers(ctx)) {
        soldier->HitFireball();
        EXPECT_TRUE(soldier->isDead);
        // The ragdoll exists as soon as the hit returns, and the last one in the list is taken as
        // that of the soldier just killed.
        const glm::vec3 v = Ragdolls(ctx.GetScene()).back()->body->GetVelocity();
        // 50 times integers: x and z from -2 to 1, y from 3 to 5.
        for (float component : {v.x, v.z}) {
            EXPECT_TRUE(component == -100.0f || component == -50.0f || component == 0.0f || component == 50.0f)
                << component;
        }
        EXPECT_TRUE(v.y == 150.0f || v.y == 200.0f || v.y == 250.0f) << v.y;
    }
}

// Soldiers use the same points as enemies but count down: they skip the last index, walk to 1,
// then 0, and then to the enemy island.
TEST(Soldier, WalksThePathFromItsEndAndSkipsAPointAfterFourSeconds)
{
    nlohmann::json doc = LoadArmies();
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    GameManager& m = ctx.Manager();
    // Out over the water, where no deck was drawn: nothing can reach these points.
    m.points = {{0.0f, 1.0f, 4.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, -4.0f}};
    Player& soldier = *Soldiers(ctx).front();
    soldier.MovePlayer();
    EXPECT_EQ(soldier.moveIndex, 1) << "the point at the soldier's own bridge head is skipped";
    EXPECT_EQ(soldier.target, m.points[1]);
    EXPECT_EQ(Value(soldier), 1);

    // Just short of 4 s the soldier must still aim at the same point, and 0.1 s later it must have
    // moved on to the one before it.
    ctx.Simulate(3.95f);
    EXPECT_EQ(soldier.moveIndex, 1);
    ctx.Simulate(0.1f);
    EXPECT_EQ(soldier.moveIndex, 0);
    EXPECT_EQ(soldier.target, m.points[0]);
    // The time spent on a point starts again with each new one, otherwise the next point would be
    // skipped at once.
    EXPECT_LT(soldier.moveTime, 0.1f);

    ctx.Simulate(4.1f);
    EXPECT_TRUE(soldier.isFinalTarget);
    const glm::vec3 island = m.enemyIsland->transform.GetPosition();
    // The height is left out, as the target takes only x and z from the island.
    EXPECT_EQ(soldier.target.x, island.x);
    EXPECT_EQ(soldier.target.z, island.z);
    // Longer than the 4 s limit, which therefore no longer applies once the soldier is on its
    // final target.
    ctx.Simulate(5.0f);
    EXPECT_TRUE(soldier.isFinalTarget) << "the approach to the island is never skipped";
    EXPECT_TRUE(soldier.isMoving);
}

TEST(Soldier, APathOfOnePointSendsItStraightToTheEnemyIsland)
{
    nlohmann::json doc = LoadArmies();
    SceneTestContext ctx(doc.dump());
    WaitForSoldiers(ctx);
    GameManager& m = ctx.Manager();
    m.points = {{0.0f, 1.0f, 0.0f}};
    Player& soldier = *Soldiers(ctx).front();
    // Read before the soldier moves, because the final target keeps the soldier's own height and
    // takes only x and z from the island.
    const float y = soldier.GetTransform().GetPosition().y;
    soldier.MovePlayer();
    EXPECT_TRUE(soldier.isFinalTarget);
    const glm::vec3 island = m.enemyIsland->transform.GetPosition();
    EXPECT_EQ(soldier.target, glm::vec3(island.x, y, island.z));
    EXPECT_EQ(soldier.agent->Destination().z, island.z);
}

}  // namespace
}  // namespace bf
