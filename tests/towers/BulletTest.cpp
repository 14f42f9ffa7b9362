/*
 * Fires arrows and shells at plain colliders, tagged dummies and real units, and checks how they
 * fly, what they hurt and when they disappear. The tests spawn a shot through Fire, step the scene
 * and then look at the shot's parent, its components and the health of the units. An arrow that
 * hits becomes a child of its target and loses its Bullet, so those tests hold the object by Ref
 * instead of keeping the component. Tests that loop over targets set their cases 30 units apart
 * along x, which keeps leftovers of one case out of the next.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "towers/Bullet.h"
#include "towers/TowerTestScene.h"
#include "units/Enemy.h"
#include "units/Player.h"

namespace bf {
namespace {

using test::kTestGround;
using test::TowerScene;

// One sixty-fourth is exact in binary floating point, so frame times of that length add up without
// rounding.
constexpr int kFramesPerSecond = 64;
// glm takes w first, so this is the identity rotation.
const glm::quat kNoTurn(1.0f, 0.0f, 0.0f, 0.0f);

class BulletTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A far enemy keeps `enemies` from running empty, which would end the level (and arrows do
        // nothing once it is over).
        Object& keeper = scene.Spawn("EnemyMarker", kTestGround + glm::vec3(1000.0f, 0.0f, 0.0f));
        // At 1000 units it is far beyond the shots, whose cases reach no further than x = 120 from
        // the test ground.
        scene.Manager().enemies.push_back(&keeper);
    }

    // The shooter is set before the scene steps again. The returned reference is good only while
    // the shot keeps its Bullet component.
    Bullet& Fire(const char* templateName, glm::vec3 from, glm::quat rotation, int32_t shooter)
    {
        auto& bullet = TowerScene::ComponentOn<Bullet>(scene.Spawn(templateName, from, rotation));
        bullet.shooter = shooter;
        return bullet;
    }

    // A unit with its behaviour, given its health before its start-up.
    Object& Unit(const std::string& templateName, glm::vec3 at, int32_t health)
    {
        Object& unit = scene.Spawn(templateName, at);
        if (auto* enemy = unit.GetComponent<Enemy>()) {
            enemy->healthCount = health;
        } else {
            TowerScene::ComponentOn<Player>(unit).healthCount = health;
        }
        return unit;
    }

    // Expects an object with an Enemy or a Player; whatever has no Enemy is read as a Player.
    static int32_t Health(const Object& unit)
    {
        if (auto* enemy = unit.GetComponent<Enemy>()) {
            return enemy->healthCount;
        }
        return unit.GetComponent<Player>()->healthCount;
    }

    TowerScene scene;
};

TEST_F(BulletTest, FliesStraightAlongItsForwardAxisThroughAnythingNotAUnit)
{
    struct Case {
        const char* name;
        glm::quat rotation;
    };
    const Case cases[] = {
        {"forward (0, 0, 1)", kNoTurn},
        {"turned to +x", EulerDegrees({0, 90, 0})},
        {"tilted up and turned", EulerDegrees({-30, -45, 0})},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The offset grows inside the expression, so the three cases start at x = 30, 60 and 90.
        const glm::vec3 from = kTestGround + glm::vec3(x += 30.0f, 1.0f, 0.0f);
        const glm::vec3 heading = c.rotation * glm::vec3(0, 0, 1);
        // In its way: a plain collider, the drawing area and an island.
        scene.Spawn("Crate", from + heading * 1.5f - glm::vec3(0, 1, 0));
        // The obstacles stand 1.5, 2.5 and 3.5 units ahead, all within the 5 units flown below, so
        // the arrow has passed them before the checks.
        scene.Spawn("Slab", from + heading * 2.5f);
        // The same crate as the first; only the tag differs, so this covers the tag and not
        // another shape.
        scene.Spawn("Crate", from + heading * 3.5f - glm::vec3(0, 1, 0)).tag = "EnemyIsland";
        Bullet& arrow = Fire("Arrow", from, c.rotation, Bullet::kShooterPlayerSide);
        Object& object = arrow.GetObject();
        scene.Step(kFramesPerSecond);
        // 64 frames are one second, so this also pins the arrow's speed at 5 units per second.
        EXPECT_NEAR(glm::distance(object.transform.GetPosition(), from + heading * 5.0f), 0.0f, 1e-3f);
        EXPECT_FALSE(arrow.isHit);
        EXPECT_EQ(object.transform.GetParent(), nullptr);
        EXPECT_NE(object.GetComponent<Collider>(), nullptr);
    }
}

TEST_F(BulletTest, SticksIntoAUnitTaggedObjectEvenWithoutItsBehaviourAndGoesWithIt)
{
    struct Case {
        const char* target;
        int32_t shooter;
    };
    const Case cases[] = {{"EnemyDummy", 0}, {"EnemyDummy", 1}, {"PlayerDummy", 0}, {"PlayerDummy", 1}};
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << ", shooter " << c.shooter);
        const glm::vec3 at = kTestGround + glm::vec3(x += 30.0f, 0.0f, 0.0f);
        Object& dummy = scene.Spawn(c.target, at, EulerDegrees({0, 30, 0}));
        // The arrow is turned by 10 degrees and the dummy by 30, so a rotation taken over from the
        // target would show in the check below.
        const glm::quat flight = EulerDegrees({0, 10, 0});
        Ref<Object> arrow = &Fire("Arrow", at + glm::vec3(0, 1, -2), flight, c.shooter).GetObject();
        // The result can be ignored: if the arrow never sticks, the parent check below fails.
        scene.ctx.StepUntil([&] { return arrow->transform.GetParent() != nullptr; }, 1.0f);
        scene.Step();  // the end of the hit frame removes collider and behaviour

        ASSERT_EQ(arrow->transform.GetParent(), &dummy);
        // The arrow ends at a fixed place in the target's own frame, one unit up, rather than
        // where its slanted path met the collider.
        EXPECT_NEAR(glm::distance(arrow->transform.localPosition, glm::vec3(0, 1, 0)), 0.0f, 1e-6f);
        // A quaternion and its negative describe the same rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(arrow->transform.GetRotation(), flight)), 1.0f, 1e-6f)
            << "keeps the rotation it flew with";
        EXPECT_EQ(arrow->GetComponent<Collider>(), nullptr);
        EXPECT_EQ(arrow->GetComponent<Bullet>(), nullptr);

        // Moving the dummy shows that the arrow is carried along and not merely left at the place
        // of the hit.
        dummy.transform.SetPosition(at + glm::vec3(3, 0, 1));
        scene.Step(4 * kFramesPerSecond);  // longer than its lifetime of 3 s
        ASSERT_TRUE(arrow) << "a stuck arrow belongs to what it hit";
        EXPECT_NEAR(glm::distance(arrow->transform.GetPosition(), dummy.transform.TransformPoint({0, 1, 0})), 0.0f,
                    1e-5f);
    }
}

TEST_F(BulletTest, HurtsOnlyUnitsOfTheOtherSideAndStaysInTheUnitHit)
{
    struct Case {
        int32_t shooter;
        const char* unit;
        int32_t damage;
    };
    const Case cases[] = {
        {Bullet::kShooterPlayerSide, "Enemy", 1},
        {Bullet::kShooterEnemySide, "Soldier", 1},
        {Bullet::kShooterEnemySide, "Enemy", 0},
        {Bullet::kShooterPlayerSide, "Soldier", 0},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shooter " << c.shooter << " into " << c.unit);
        const glm::vec3 at = kTestGround + glm::vec3(x += 30.0f, 0.0f, 0.0f);
        // With a health of 3, one hit leaves 2, so the unit is still there to be examined.
        Object& unit = Unit(c.unit, at, 3);
        // Bursts of earlier cases may still be alive, so the check compares against the count
        // before the shot.
        const int bursts = scene.CountLive("BloodBurst");
        Ref<Object> arrow = &Fire("Arrow", at + glm::vec3(0, 0.6f, -2), kNoTurn, c.shooter).GetObject();
        scene.ctx.StepUntil([&] { return arrow->transform.GetParent() != nullptr; }, 1.0f);
        ASSERT_EQ(arrow->transform.GetParent(), &unit);
        scene.Step();

        EXPECT_EQ(Health(unit), 3 - c.damage);
        EXPECT_EQ(scene.CountLive("BloodBurst"), bursts + c.damage);
        if (c.damage > 0) {
            // One unit up in the frame of the unit as it was hit (grown to 1.5 by its health of 3) lies
            // inside its capsule, so the collider's nearest point is that point itself.
            const glm::vec3 hitPoint = at + glm::vec3(0, 1.5f, 0);
            bool found = false;
            for (const auto& o : scene.GetScene().Objects()) {
                // Templates are among the scene's objects too, and must not pass for a spawned
                // burst.
                if (!o->IsTemplate() && o->name == "BloodBurst" &&
                    glm::distance(o->transform.GetPosition(), hitPoint) < 1e-4f) {
                    found = true;
                }
            }
            EXPECT_TRUE(found) << "a blood burst at the hit point";
            // Only a hit that hurts is expected to be remembered by the unit; the case has either
            // an Enemy or a Player to ask.
            const Ref<Object>& kept = unit.GetComponent<Enemy>() ? unit.GetComponent<Enemy>()->hittedArrow
                                                                 : unit.GetComponent<Player>()->hittedArrow;
            EXPECT_EQ(kept.Get(), arrow.Get());
        }
        EXPECT_EQ(arrow->transform.GetParent(), &unit) << "own side or not, the arrow sticks";
        EXPECT_EQ(arrow->GetComponent<Bullet>(), nullptr);
    }
}

TEST_F(BulletTest, TwoUnitsTouchedInTheSameStepTakeOneHit)
{
    // Both stand on the same spot, so the arrow reaches them in the same step.
    Object& first = Unit("Enemy", kTestGround, 3);
    Object& second = Unit("Enemy", kTestGround, 3);
    Ref<Object> arrow = &Fire("Arrow", kTestGround + glm::vec3(0, 0.6f, -2), kNoTurn, 0).GetObject();
    scene.Step(kFramesPerSecond);
    // 3 + 3 - 1 = 5. Which of the two is hit is left open, so the sum is checked here and either
    // parent is accepted below.
    EXPECT_EQ(Health(first) + Health(second), 5);
    EXPECT_EQ(scene.CountLive("BloodBurst"), 1);
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(arrow->transform.GetParent() == &first || arrow->transform.GetParent() == &second);
}

TEST_F(BulletTest, AShellThatTouchesAUnitFliesOnAndIgnoresEveryLaterContact)
{
    // Both soldiers stand in the line of flight with a health of 1, and the shell comes from the
    // enemy side, so a single counted hit would show as 0.
    Object& near = Unit("Soldier", kTestGround + glm::vec3(0, 0, 1.5f), 1);
    Object& far = Unit("Soldier", kTestGround + glm::vec3(0, 0, 3.5f), 1);
    Bullet& shell = Fire("Shell", kTestGround + glm::vec3(0, 0.6f, 0), kNoTurn, Bullet::kShooterEnemySide);
    Object& object = shell.GetObject();
    scene.Step(kFramesPerSecond);
    EXPECT_TRUE(shell.isHit);
    // The full 5 units in one second: touching the first soldier neither stopped nor slowed the
    // shell.
    EXPECT_NEAR(glm::distance(object.transform.GetPosition(), kTestGround + glm::vec3(0, 0.6f, 5)), 0.0f, 1e-3f);
    EXPECT_EQ(object.transform.GetParent(), nullptr);
    EXPECT_EQ(Health(near), 1);
    EXPECT_EQ(Health(far), 1);
    EXPECT_EQ(scene.CountLive("BloodBurst"), 0);
}

TEST_F(BulletTest, AShotThatTouchesNoUnitDestroysItselfAfterItsLifeTime)
{
    for (const char* kind : {"Arrow", "Shell"}) {
        SCOPED_TRACE(kind);
        Bullet& bullet = Fire(kind, kTestGround + glm::vec3(0, 5, 0), kNoTurn, 0);
        // Shortened after the spawn but before the first step, so the shot starts with this value.
        bullet.lifeTime = 1.0f;
        const Ref<Object> object = &bullet.GetObject();
        scene.Step(kFramesPerSecond);  // starts in the first of these frames
        EXPECT_TRUE(object);
        // The lifetime counts from the start in the first frame, so the shot is still alive after
        // 64 frames and gone after the 65th.
        scene.Step();
        EXPECT_FALSE(object);
    }
}

}  // namespace
}  // namespace bf
