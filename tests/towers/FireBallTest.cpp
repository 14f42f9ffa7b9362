/*
 * Drops fire balls into a small test scene and checks when they burst, which effects they leave
 * behind and whose units lose health. The fixture builds the scene, spawns balls and units and
 * enters the units in the army lists that a blast is expected to act on. A test places a slab or
 * other objects first, then the ball, and steps the scene until the ball's object is gone or a set
 * time has passed. Objects that may die are watched through Ref handles, which turn false once the
 * object is destroyed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/RigidBody.h"
#include "towers/FireBall.h"
#include "towers/TowerTestScene.h"
#include "units/Enemy.h"
#include "units/Player.h"

namespace bf {
namespace {

using test::kTestGround;
using test::TowerScene;

// The drawing area's slab is 0.2 thick with its centre on the ground: a ball put here touches it
// in its first physics step, before it has fallen noticeably.
const glm::vec3 kOnTheSlab(0.0f, 0.2f, 0.0f);

// Tests that run several cases share one scene, so they shift each case 30 units along x to keep
// what an earlier case left behind out of reach.
class FireBallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the enemy list from running empty when a blast kills the units near the ball. It
        // stands 1000 units off, so no blast here reaches it, but it does count in the size of the
        // list.
        Object& keeper = scene.Spawn("EnemyMarker", kTestGround + glm::vec3(1000.0f, 0.0f, 0.0f));
        scene.Manager().enemies.push_back(&keeper);
    }

    // Side and manager are set by hand before the first step, the job a wizard does when it throws
    // a ball. The returned reference is dead once the ball has exploded or been destroyed.
    FireBall& Ball(glm::vec3 at, SupporterType side)
    {
        auto& ball = TowerScene::ComponentOn<FireBall>(scene.Spawn("FireBall", at));
        ball.manager = &scene.Manager();
        ball.supporterType = side;
        return ball;
    }

    // A unit of either side with its behaviour, hovering where it is put (far from any navigation
    // mesh), entered into its army's list as the march would.
    Object& Unit(const std::string& templateName, glm::vec3 at, int32_t health)
    {
        Object& unit = scene.Spawn(templateName, at);
        // The Enemy component decides the army, not the template's name. A template without one
        // must carry a Player component instead.
        if (auto* enemy = unit.GetComponent<Enemy>()) {
            enemy->healthCount = health;
            scene.Manager().enemies.push_back(&unit);
        } else {
            TowerScene::ComponentOn<Player>(unit).healthCount = health;
            scene.Manager().players.push_back(&unit);
        }
        return unit;
    }

    // The unit must still be alive and carry Enemy or Player; with neither, the last line would
    // dereference null. Tests that expect deaths check a Ref first.
    static int32_t Health(const Object& unit)
    {
        if (auto* enemy = unit.GetComponent<Enemy>()) {
            return enemy->healthCount;
        }
        return unit.GetComponent<Player>()->healthCount;
    }

    // Steps until the ball has gone (exploded), at most a second.
    bool Explodes(FireBall& ball)
    {
        // The handle is taken before stepping, because the ball reference itself must not be
        // touched once the object is destroyed.
        const Ref<Object> object = &ball.GetObject();
        return scene.ctx.StepUntil([&] { return !object; }, 1.0f);
    }

    // Returns the first match in scene order, or null. Templates have to be skipped because they
    // live in the same scene under the same names as the objects spawned from them.
    Object* Find(const std::string& name)
    {
        for (const auto& o : scene.GetScene().Objects()) {
            if (!o->IsTemplate() && !o->IsDestroyed() && o->name == name) {
                return o.get();
            }
        }
        return nullptr;
    }

    TowerScene scene;
};

TEST_F(FireBallTest, ItsFlightEffectIsItsSides)
{
    struct Case {
        const char* name;
        SupporterType side;
        bool playerEffect;
    };
    // The third case casts 7, which is neither side, and expects the player's effect: only the
    // Enemy value selects the other one.
    const Case cases[] = {
        {"Player", SupporterType::Player, true},
        {"Enemy", SupporterType::Enemy, false},
        {"a value of neither side", SupporterType(7), true},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At 50 above the ground the ball is still in free flight after the single step, so its
        // flight effects can be read.
        FireBall& ball = Ball(kTestGround + glm::vec3(x += 30.0f, 50.0f, 0.0f), c.side);
        scene.Step();
        // Index 0 is the player's effect and index 1 the enemy's; exactly one of them is on.
        EXPECT_EQ(ball.movingBallFX[0]->ActiveSelf(), c.playerEffect);
        EXPECT_EQ(ball.movingBallFX[1]->ActiveSelf(), !c.playerEffect);
    }
}

TEST_F(FireBallTest, ExplodesOnTheDrawingAreaWithItsSidesEffectsForTwoSeconds)
{
    struct Case {
        SupporterType side;
        const char* explosion;
        const char* range;
        const char* otherExplosion;
    };
    const Case cases[] = {
        {SupporterType::Player, "ExplosionPlayer", "RangePlayer", "ExplosionEnemy"},
        {SupporterType::Enemy, "ExplosionEnemy", "RangeEnemy", "ExplosionPlayer"},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.explosion);
        const glm::vec3 at = kTestGround + glm::vec3(x += 30.0f, 0.0f, 0.0f);
        scene.Spawn("Slab", at);
        // One unit off the slab's centre, so that effects placed at the slab instead of at the
        // ball would fail the position check.
        FireBall& ball = Ball(at + glm::vec3(1, 0, 0) + kOnTheSlab, c.side);
        ASSERT_TRUE(Explodes(ball));

        Object* explosion = Find(c.explosion);
        Object* range = Find(c.range);
        ASSERT_NE(explosion, nullptr);
        ASSERT_NE(range, nullptr);
        // In the second case this also relies on the first case's effects having expired, which
        // the 2.05 s simulated at the end of each round ensures.
        EXPECT_EQ(Find(c.otherExplosion), nullptr);
        // The effects appear 0.5 above the ball, which is 0.7 above the slab's centre. The
        // tolerance of 0.01 leaves room for the little the ball falls before it bursts.
        const glm::vec3 expected = at + glm::vec3(1, 0, 0) + kOnTheSlab + glm::vec3(0, 0.5f, 0);
        EXPECT_NEAR(glm::distance(explosion->transform.GetPosition(), expected), 0.0f, 0.01f);
        EXPECT_NEAR(glm::distance(range->transform.GetPosition(), expected), 0.0f, 0.01f);
        const Object& explosionTemplate = *scene.GetScene().FindByPath(std::string("/") + c.explosion);
        const Object& rangeTemplate = *scene.GetScene().FindByPath(std::string("/") + c.range);
        // Scales are compared with the templates' own, so the factors 3 and 2 hold whatever size
        // the templates are given.
        EXPECT_EQ(explosion->transform.localScale, explosionTemplate.transform.localScale * 3.0f);
        EXPECT_EQ(range->transform.localScale, rangeTemplate.transform.localScale * 2.0f);

        const Ref<Object> explosionRef = explosion;
        const Ref<Object> rangeRef = range;
        // 1.95 s and then 2.05 s after the burst bracket the two seconds from both sides.
        scene.ctx.Simulate(1.95f);
        EXPECT_TRUE(explosionRef);
        EXPECT_TRUE(rangeRef);
        scene.ctx.Simulate(0.1f);
        EXPECT_FALSE(explosionRef);
        EXPECT_FALSE(rangeRef);
    }
}

TEST_F(FireBallTest, DoesNotExplodeOnIslandsUnitsOrAnythingElse)
{
    float x = 0.0f;
    for (const char* tag : {"PlayerIsland", "EnemyIsland", "Enemy", "Player", "Untagged"}) {
        SCOPED_TRACE(tag);
        const glm::vec3 at = kTestGround + glm::vec3(x += 30.0f, 0.0f, 0.0f);
        scene.Spawn("Crate", at).tag = tag;
        FireBall& ball = Ball(at + glm::vec3(0, 1, 0), SupporterType::Player);
        const Ref<Object> object = &ball.GetObject();
        scene.Step(10);
        EXPECT_TRUE(object);
        EXPECT_EQ(Find("ExplosionPlayer"), nullptr);
        EXPECT_EQ(Find("RangePlayer"), nullptr);
        // Removed by hand, as nothing made it explode; the step lets the removal finish before the
        // next case.
        scene.GetScene().Destroy(&ball.GetObject());
        scene.Step();
    }
}

// One that misses the drawing area falls no further than its lifetime: gone then, not before, and
// gone quietly, without an explosion or a hit.
TEST_F(FireBallTest, OneThatMissesEverythingIsDestroyedAfterItsLifetime)
{
    const glm::vec3 at = kTestGround + glm::vec3(-200.0f, 5.0f, 0.0f);
    // At ground level and 0.5 across from the ball's path, well within the blast's reach of 2, so
    // a burst at the end of the ball's life would cost it health.
    Object& enemy = Unit("Enemy", at + glm::vec3(0.5f, -5.0f, 0.0f), 2);
    FireBall& ball = Ball(at, SupporterType::Player);
    ball.lifeTime = 1.5f;
    const Ref<Object> object = &ball.GetObject();
    scene.ctx.Simulate(1.4f);
    ASSERT_TRUE(object) << "still falling within its lifetime";
    EXPECT_LT(object->transform.GetPosition().y, at.y) << "under gravity, past everything";
    scene.ctx.Simulate(0.2f);
    EXPECT_FALSE(object);
    EXPECT_EQ(Find("ExplosionPlayer"), nullptr);
    EXPECT_EQ(Health(enemy), 2);
}

TEST_F(FireBallTest, TheBlastHitsOtherSideUnitsStrictlyWithinItsRangeAcrossWhateverTheirHeight)
{
    struct Case {
        const char* name;
        glm::vec3 offset;
        bool hit;
    };
    // Only the distance across counts. The first case is more than 10 away in space yet hit, while
    // 1.5 by 1.5 is about 2.12 across and missed, although each axis alone is under 2.
    const Case cases[] = {
        {"10 above at 0.5 across", {0.5f, 10, 0}, true},
        {"exactly 2 across", {2, 0, 0}, false},
        {"exactly 2 across the other way, 5 below", {0, -5, -2}, false},
        {"just inside 2 across", {0, 3, 1.99f}, true},
        {"outside diagonally", {1.5f, 0, 1.5f}, false},
    };
    const glm::vec3 at = kTestGround + kOnTheSlab;
    scene.Spawn("Slab", kTestGround);
    std::vector<Object*> units;
    for (const Case& c : cases) {
        units.push_back(&Unit("Enemy", at + c.offset, 3));
    }
    scene.Step();  // the units' start-up
    ASSERT_TRUE(Explodes(Ball(at, SupporterType::Player)));
    // Units were added in the order of the cases, so one index serves both. A hit costs one point,
    // 3 to 2, so no unit dies and the pointers stay valid.
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(Health(*units[i]), cases[i].hit ? 2 : 3);
    }
}

TEST_F(FireBallTest, ASecondUnitOfTheBlastIsHitAlthoughTheFirstDiedOfItsHit)
{
    const glm::vec3 at = kTestGround + kOnTheSlab;
    scene.Spawn("Slab", kTestGround);
    Object& first = Unit("Enemy", at + glm::vec3(0.5f, 0, 0), 1);
    Object& second = Unit("Enemy", at + glm::vec3(-0.5f, 0, 0), 1);
    Object& third = Unit("Enemy", at + glm::vec3(0, 0, 1), 2);
    // Handles are needed here because the first two references dangle after the blast; only the
    // third may be read again, and only once its handle is found alive.
    const Ref<Object> refs[] = {&first, &second, &third};
    scene.Step();
    ASSERT_TRUE(Explodes(Ball(at, SupporterType::Player)));
    EXPECT_FALSE(refs[0]) << "died of the blast";
    EXPECT_FALSE(refs[1]) << "died of the blast, though the first left the list before it";
    ASSERT_TRUE(refs[2]);
    EXPECT_EQ(Health(third), 1);
    EXPECT_EQ(scene.Manager().enemies.size(), 2u) << "the far keeper and the survivor";
}

TEST_F(FireBallTest, NeverHurtsItsOwnSide)
{
    struct Case {
        SupporterType side;
        const char* ownUnit;
        const char* otherUnit;
    };
    // Both directions are tried, so a blast that harmed just one fixed army would fail one of the
    // cases.
    const Case cases[] = {
        {SupporterType::Player, "Soldier", "Enemy"},
        {SupporterType::Enemy, "Enemy", "Soldier"},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownUnit);
        const glm::vec3 ground = kTestGround + glm::vec3(x += 30.0f, 0, 0);
        const glm::vec3 at = ground + kOnTheSlab;
        scene.Spawn("Slab", ground);
        // Close to the blast, but too far apart to come to blows.
        Object& own = Unit(c.ownUnit, at + glm::vec3(1.2f, 0, 0), 3);
        Object& other = Unit(c.otherUnit, at + glm::vec3(-1.2f, 0, 0), 3);
        scene.Step();
        ASSERT_TRUE(Explodes(Ball(at, c.side)));
        EXPECT_EQ(Health(own), 3);
        EXPECT_EQ(Health(other), 2);
    }
}

}  // namespace
}  // namespace bf
