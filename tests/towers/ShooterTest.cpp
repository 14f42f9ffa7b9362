/*
 * Runs one set of tests against both shooter components, the player's and the enemy's, to pin down
 * how they pick, hold and lose targets, when and how they fire, and what happens at death or level
 * end. A traits struct for each side supplies the component type, template names and the list of
 * units it shoots at. A test usually starts the march, adds units, places a shooter, adjusts its
 * fields and then steps single frames, because most expectations are exact to the frame. A plain
 * test at the end checks the throw formula without a scene.
 */
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "towers/Attacker.h"
#include "towers/Bullet.h"
#include "towers/EnemyAttacker.h"
#include "towers/FireBall.h"
#include "towers/ShooterRules.h"
#include "towers/TowerTestScene.h"

namespace bf {
namespace {

using test::kFramesPerHalfSecond;
using test::kTestGround;
using test::TowerScene;

// One check, then 0.5 s of whole frames until the next one is due, then the frame that runs it.
constexpr int kFramesBetweenChecks = kFramesPerHalfSecond + 1;

// Both traits structs must offer the same member names, since the test bodies are templates that
// reach them through the type parameter.
struct PlayerSide {
    using Shooter = Attacker;
    static constexpr const char* kArcher = "Archer";
    static constexpr const char* kWizard = "Wizard";
    // Needed where a test must show that an action on one side leaves the other side's shooters
    // alone.
    static constexpr const char* kOtherSideArcher = "EnemyArcher";
    // The unit this side shoots at, so it belongs to the other army.
    static constexpr const char* kUnit = "EnemyMarker";
    static constexpr int32_t kArrowSide = Bullet::kShooterPlayerSide;
    static constexpr SupporterType kFireBallSide = SupporterType::Player;
    // Returns the manager's own list by reference, so tests can add to it and put back an earlier
    // content.
    static std::vector<Ref<Object>>& Opposing(GameManager& m) { return m.enemies; }
};

// The mirror image of the player's traits: the archers swap places, and the targets come from the
// players list.
struct EnemySide {
    using Shooter = EnemyAttacker;
    static constexpr const char* kArcher = "EnemyArcher";
    static constexpr const char* kWizard = "EnemyWizard";
    static constexpr const char* kOtherSideArcher = "Archer";
    static constexpr const char* kUnit = "PlayerMarker";
    static constexpr int32_t kArrowSide = Bullet::kShooterEnemySide;
    static constexpr SupporterType kFireBallSide = SupporterType::Enemy;
    static std::vector<Ref<Object>>& Opposing(GameManager& m) { return m.players; }
};

// Because the base class depends on the type parameter, the tests must reach these members through
// this-> and the nested types through TestFixture.
template <class Side>
class ShooterTest : public ::testing::Test {
protected:
    using Shooter = typename Side::Shooter;
    using State = typename Shooter::ShooterState;

    void SetUp() override
    {
        // While soldiers march the controller declares the level won as soon as `enemies` is empty;
        // a far enemy keeps the level running for the enemy side's tests.
        Object& keeper = scene.Spawn("EnemyMarker", kTestGround + glm::vec3(1000.0f, 0.0f, 0.0f));
        scene.Manager().enemies.push_back(&keeper);
    }

    // Shooters look for no target until this flag is set, so a test that forgets the call sees
    // them idle.
    void BeginMarch() { scene.Manager().isEnemyStartedMoving = true; }

    // The order of calls matters: units are appended to the list, and a shooter takes the first
    // one in range, not the nearest.
    Object& Unit(glm::vec3 position)
    {
        Object& unit = scene.Spawn(Side::kUnit, position);
        Side::Opposing(scene.Manager()).push_back(&unit);
        return unit;
    }

    // The shooter has not started up when this returns, so type, range or delay can still be set
    // before the first step.
    Shooter& Place(const char* templateName, glm::vec3 position)
    {
        return TowerScene::ComponentOn<Shooter>(scene.Spawn(templateName, position));
    }

    // Reads the pose back from the animator, where the shooter writes it, so the checks cover what
    // is really shown.
    static int32_t Pose(const Shooter& s) { return s.animator->GetInteger(kShooterPoseParameter); }

    TowerScene scene;
};

using Sides = ::testing::Types<PlayerSide, EnemySide>;
// Each TYPED_TEST below is built and run twice, once for each traits struct.
TYPED_TEST_SUITE(ShooterTest, Sides);

TYPED_TEST(ShooterTest, TakesTheFirstUnitInListOrderStrictlyWithinStraightLineRange)
{
    struct Case {
        const char* name;
        glm::vec3 shooterOffset;
        std::vector<glm::vec3> unitOffsets;
        bool firstIsDestroyed;
        int taken;  // index into unitOffsets, -1 for none
    };
    // The archer's range is 5 here. Heights of 3 and 4 across give exactly 5, which is too far; 3
    // and 3.9 give about 4.92, which is inside. In the list order case a unit 4 away is taken
    // before one only 1 away.
    const Case cases[] = {
        {"a unit at exactly range is not taken", {0, 0, 0}, {{5, 0, 0}}, false, -1},
        {"a unit just inside range is taken", {0, 0, 0}, {{4.99f, 0, 0}}, false, 0},
        {"3 above and 4 across is exactly range in 3D", {0, 3, 0}, {{4, 0, 0}}, false, -1},
        {"3 above and 3.9 across is inside", {0, 3, 0}, {{3.9f, 0, 0}}, false, 0},
        {"list order beats nearness", {0, 0, 0}, {{0, 0, 4}, {1, 0, 0}}, false, 0},
        {"a later unit is taken when the earlier ones are out of range", {0, 0, 0}, {{0, 0, 6}, {0, 2, 0}}, false, 1},
        {"a destroyed entry is skipped", {0, 0, 0}, {{1, 0, 0}, {0, 0, 3}}, true, 1},
    };
    this->BeginMarch();
    auto& opposing = TypeParam::Opposing(this->scene.Manager());
    // A copy of the list as it was before any case: the far keeper for the player's side, nothing
    // for the enemy's.
    const std::vector<Ref<Object>> before = opposing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Ref<Object>> units;
        for (const glm::vec3& offset : c.unitOffsets) {
            units.push_back(&this->Unit(kTestGround + offset));
        }
        if (c.firstIsDestroyed) {
            this->scene.GetScene().Destroy(units.front().Get());
            // Lets the destruction finish while the entry stays in the list, so the shooter's
            // first check meets a dead handle and has to pass over it.
            this->scene.Step();
        }
        auto& shooter = this->Place(TypeParam::kArcher, kTestGround + c.shooterOffset);
        shooter.type = AttackerType::Hitter;  // aims, never fires: nothing else in the scene changes
        this->scene.Step();                   // start-up and the first frame step, which checks

        if (c.taken < 0) {
            EXPECT_FALSE(shooter.target);
            EXPECT_EQ(shooter.state, TestFixture::State::Idle);
        } else {
            // The index is converted to size_t only in this branch, where it is known not to be
            // -1.
            EXPECT_EQ(shooter.target, units[size_t(c.taken)]);
            EXPECT_EQ(shooter.state, TestFixture::State::Attacking);
        }
        this->scene.GetScene().Destroy(&shooter.GetObject());
        for (const Ref<Object>& u : units) {
            this->scene.GetScene().Destroy(u.Get());
        }
        // Drops this case's units, now dead handles, so the next case starts from the same list
        // and its own units come first after the keeper.
        opposing = before;
        this->scene.Step();
    }
}

TYPED_TEST(ShooterTest, HoldsItsTargetUpToAndIncludingRangeAndDropsItBeyond)
{
    this->BeginMarch();
    Object& near = this->Unit(kTestGround + glm::vec3(0, 0, 4));
    auto& shooter = this->Place(TypeParam::kArcher, kTestGround);
    // A Hitter aims but does not fire, so no shot changes the pose during the test.
    shooter.type = AttackerType::Hitter;
    this->scene.Step();
    ASSERT_EQ(shooter.target.Get(), &near);
    // A marker value put in by hand. If it still reads 7 after the next check, holding a target
    // does not write the pose.
    shooter.animator->SetInteger(kShooterPoseParameter, 7);

    // A nearer unit does not win the target away either.
    this->Unit(kTestGround + glm::vec3(0, 0, 1));
    near.transform.SetPosition(kTestGround + glm::vec3(0, 0, 5));
    this->scene.Step(kFramesBetweenChecks);
    EXPECT_EQ(shooter.target.Get(), &near) << "held at exactly range";
    EXPECT_EQ(shooter.state, TestFixture::State::Attacking);
    EXPECT_EQ(this->Pose(shooter), 7);

    near.transform.SetPosition(kTestGround + glm::vec3(0, 0, 5.01f));
    // One frame short of the next check: the target is already out of range at 5.01, but nobody
    // has looked yet.
    this->scene.Step(kFramesBetweenChecks - 1);
    EXPECT_EQ(shooter.target.Get(), &near) << "dropped only at the next check";
    this->scene.Step();
    EXPECT_FALSE(shooter.target);
    EXPECT_EQ(shooter.state, TestFixture::State::Idle);
    EXPECT_EQ(this->Pose(shooter), kShooterPoseReady);
}

TYPED_TEST(ShooterTest, ChecksForTargetsHalfASecondOfFramesPlusOneFrameApart)
{
    this->BeginMarch();
    // At 6 the unit is beyond the range of 5, so the first check spends its turn without a result.
    Object& unit = this->Unit(kTestGround + glm::vec3(0, 0, 6));
    auto& shooter = this->Place(TypeParam::kArcher, kTestGround);
    this->scene.Step();  // the first check finds nothing
    ASSERT_FALSE(shooter.target);

    unit.transform.SetPosition(kTestGround + glm::vec3(0, 0, 3));
    // The unit is now well in range, yet these frames only use up the wait; the single step after
    // them runs the check.
    this->scene.Step(kFramesPerHalfSecond);
    EXPECT_FALSE(shooter.target) << "no check within 0.5 s of the last";
    this->scene.Step();
    EXPECT_EQ(shooter.target.Get(), &unit);
}

TYPED_TEST(ShooterTest, ShotsFollowAfterTheShootDelayInWholeFramesPlusOne)
{
    struct Case {
        float shootDelay;
        int framesBetweenShots;
    };
    // Frames are 1/64 s: a delay of 0 fires every second frame, 4/64 s every fifth, and 0.2 s needs
    // 13 frames (12 make 0.1875) plus the frame that fires.
    const Case cases[] = {{0.0f, 2}, {4.0f / 64.0f, 5}, {0.2f, 14}};
    this->BeginMarch();
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shootDelay " << c.shootDelay);
        // Each shooter stands 30 from the last, out of range of the other cases' units.
        const glm::vec3 at = kTestGround + glm::vec3(x += 30.0f, 0, 0);
        Object& unit = this->Unit(at + glm::vec3(0, 0, 3));
        auto& shooter = this->Place(TypeParam::kArcher, at);
        shooter.shootDelay = c.shootDelay;
        std::vector<int> shotFrames;
        // Arrows from an earlier case may still be in flight, so a shot is recognised by the count
        // rising, not by its value.
        int arrows = this->scene.CountLive("Arrow");
        for (int frame = 0; frame < 60; ++frame) {
            this->scene.Step();
            const int now = this->scene.CountLive("Arrow");
            if (now > arrows) {
                EXPECT_EQ(now, arrows + 1);
                EXPECT_EQ(this->Pose(shooter), kShooterPoseArrowShot);
                shotFrames.push_back(frame);
            }
            // Updated in every frame, also when arrows have vanished, so that a drop in the count
            // does not hide a later shot.
            arrows = now;
        }
        // Three shots give two gaps to compare. Even the slowest case reaches that: 14 frames
        // apart, shots fall in frames 0, 14, 28, 42 and 56.
        ASSERT_GE(shotFrames.size(), 3u);
        EXPECT_EQ(shotFrames.front(), 0) << "the first shot comes in the frame the target is taken";
        for (size_t i = 1; i < shotFrames.size(); ++i) {
            EXPECT_EQ(shotFrames[i] - shotFrames[i - 1], c.framesBetweenShots);
        }
        this->scene.GetScene().Destroy(&shooter.GetObject());
        this->scene.GetScene().Destroy(&unit);
        this->scene.Step();
    }
}

TYPED_TEST(ShooterTest, TurnsToFaceItsTargetAndOnlyArchersAndWizardsFire)
{
    struct Case {
        AttackerType type;
        const char* templateName;
        bool fires;
    };
    const Case cases[] = {
        {AttackerType::Shooter, TypeParam::kArcher, false},
        {AttackerType::Hitter, TypeParam::kArcher, false},
        {AttackerType::Archer, TypeParam::kArcher, true},
        {AttackerType::Wizard, TypeParam::kWizard, true},
    };
    this->BeginMarch();
    float x = 0.0f;
    for (const Case& c : cases) {
        // Uses the enum value as an index, which needs the entries to be in value order starting
        // from 0.
        SCOPED_TRACE(EnumTraits<AttackerType>::Entries()[size_t(c.type)].name);
        const glm::vec3 at = kTestGround + glm::vec3(x += 20.0f, 2.0f, 0.0f);
        // The unit stands 2 lower than the shooter and about 3.74 away, so facing it takes both a
        // turn and a tilt.
        Object& unit = this->Unit(at + glm::vec3(3.0f, -2.0f, -1.0f));
        auto& shooter = this->Place(c.templateName, at);
        shooter.type = c.type;
        // Both kinds of shot are added together, so one comparison serves archers and wizards;
        // shots left from earlier cases are in the starting count.
        const int before = this->scene.CountLive("Arrow") + this->scene.CountLive("FireBall");
        this->scene.Step(10);
        const glm::vec3 toTarget = glm::normalize(unit.transform.GetPosition() - at);
        const glm::vec3 forward = shooter.GetTransform().Forward();
        EXPECT_NEAR(glm::dot(forward, toTarget), 1.0f, 1e-5f) << "faces the target, tilted down to it";
        const int after = this->scene.CountLive("Arrow") + this->scene.CountLive("FireBall");
        EXPECT_EQ(after > before, c.fires);
        if (!c.fires) {
            EXPECT_EQ(this->Pose(shooter), kShooterPoseReady);
            EXPECT_FALSE(shooter.isFired);
        }
    }
}

TYPED_TEST(ShooterTest, ShotsLeaveWhereAndAsTheShooterFacesAndCarryTheShootersSide)
{
    this->BeginMarch();
    // Off every axis, so a shot that kept a default rotation would not match the shooter's.
    Object& unit = this->Unit(kTestGround + glm::vec3(2, -1, 3));
    auto& archer = this->Place(TypeParam::kArcher, kTestGround);
    // A single step is enough to start up, take the target and shoot. A second one could already
    // move the arrow away from its spawn point.
    this->scene.Step();
    ASSERT_EQ(archer.target.Get(), &unit);
    Object* arrow = nullptr;
    for (const auto& o : this->scene.GetScene().Objects()) {
        if (!o->IsTemplate() && o->name == "Arrow") {
            arrow = o.get();
        }
    }
    ASSERT_NE(arrow, nullptr);
    // Measured in the frame of the shot, before the arrow's own first flight step.
    const glm::vec3 spawn = archer.arrowSpawnPos->transform.GetPosition();
    EXPECT_NEAR(glm::distance(arrow->transform.GetPosition(), spawn), 0.0f, 1e-5f);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(arrow->transform.GetRotation(), archer.GetTransform().GetRotation())), 1.0f, 1e-5f);
    EXPECT_EQ(TowerScene::ComponentOn<Bullet>(*arrow).shooter, TypeParam::kArrowSide);

    // 50 away from the archer, so neither shooter has the other's unit in range.
    const glm::vec3 wizardAt = kTestGround + glm::vec3(0, 0, 50);
    this->Unit(wizardAt + glm::vec3(0, 0, 3));
    auto& wizard = this->Place(TypeParam::kWizard, wizardAt);
    this->scene.Step();
    Object* ball = nullptr;
    for (const auto& o : this->scene.GetScene().Objects()) {
        if (!o->IsTemplate() && o->name == "FireBall") {
            ball = o.get();
        }
    }
    ASSERT_NE(ball, nullptr);
    EXPECT_NEAR(glm::distance(ball->transform.GetPosition(), wizard.GetTransform().GetPosition()), 0.0f, 1e-5f)
        << "a fireball leaves from the shooter itself, not the spawn marker";
    auto& fireBall = TowerScene::ComponentOn<FireBall>(*ball);
    EXPECT_EQ(fireBall.supporterType, TypeParam::kFireBallSide);
    // The ball gets its manager from the wizard.
    EXPECT_EQ(fireBall.manager.Get(), &this->scene.Manager());
}

TYPED_TEST(ShooterTest, AWizardsThrowPoseIsOneOrTwo)
{
    this->BeginMarch();
    this->Unit(kTestGround + glm::vec3(0, 0, 3));
    auto& wizard = this->Place(TypeParam::kWizard, kTestGround);
    // With no delay a throw comes every second frame, so the 120 frames below hold exactly 60
    // throws.
    wizard.shootDelay = 0.0f;
    // A multiset keeps repeated values, so both the total and the share of each pose can be
    // counted.
    std::multiset<int32_t> poses;
    int balls = this->scene.CountLive("FireBall");
    for (int frame = 0; frame < 120; ++frame) {
        this->scene.Step();
        if (const int now = this->scene.CountLive("FireBall"); now > balls) {
            poses.insert(this->Pose(wizard));
            // Raised only on a throw; the exact total of 60 therefore also relies on no ball
            // disappearing during the run.
            balls = now;
        }
    }
    ASSERT_EQ(poses.size(), 60u);
    EXPECT_EQ(poses.count(1) + poses.count(2), poses.size());
    // A loose lower limit, because the split between the two poses is not even from run to run; it
    // only has to show that both are really used.
    EXPECT_GT(poses.count(1), 10u);
    EXPECT_GT(poses.count(2), 10u);
}

TYPED_TEST(ShooterTest, AThrowIsOneForceAlongTheSpawnOffsetGrowingWithTheTargetDistance)
{
    // The worked example on the test ground: P (0, 10, 0), S (0, 11, 1), d 20, fireBallForce 100 give
    // F (0, 200, 200), which over one 0.02 s step changes a 1 kg ball's velocity by (0, 4, 4).
    this->BeginMarch();
    const glm::vec3 p = kTestGround + glm::vec3(0, 10, 0);
    this->Unit(p + glm::vec3(0, 0, 20));
    auto& wizard = this->Place(TypeParam::kWizard, p);
    // The target is 20 away, so the range must be widened before the first check or nothing would
    // be thrown.
    wizard.range = 25.0f;
    this->scene.Step();
    ASSERT_TRUE(wizard.isFired);
    EXPECT_NEAR(glm::distance(wizard.arrowSpawnPos->transform.GetPosition(), p + glm::vec3(0, 1, 1)), 0.0f, 1e-5f);
    Object* ball = nullptr;
    for (const auto& o : this->scene.GetScene().Objects()) {
        if (!o->IsTemplate() && o->name == "FireBall") {
            ball = o.get();
        }
    }
    ASSERT_NE(ball, nullptr);
    auto& body = TowerScene::ComponentOn<RigidBody>(*ball);
    // With a mass of 1 the change in velocity is simply force times time: 200 * 0.02 = 4.
    ASSERT_EQ(body.mass, 1.0f);

    PhysicsSystem& physics = *PhysicsSystem::Of(this->scene.GetScene());
    // Physics steps last 0.02 s and frames 1/64 s, so the two do not match one to one and the
    // steps taken have to be counted.
    const int stepsAtThrow = physics.StepsTaken();
    this->scene.Step(8);
    const int steps = physics.StepsTaken() - stepsAtThrow;
    // At least two steps are needed to tell a single push from a lasting force: acting over two
    // steps, it would give 8 instead of 4.
    ASSERT_GE(steps, 2);
    const glm::vec3 gravity = physics.World().GetGravity();
    const glm::vec3 v = body.GetVelocity();
    // Only the first step after the throw carries the force; gravity acts on every step.
    const glm::vec3 fromThrow = v - gravity * (0.02f * float(steps));
    EXPECT_NEAR(fromThrow.x, 0.0f, 1e-3f);
    EXPECT_NEAR(fromThrow.y, 4.0f, 1e-3f);
    EXPECT_NEAR(fromThrow.z, 4.0f, 1e-3f);
}

TYPED_TEST(ShooterTest, SleepsUntilTheMarchBeginsAndGoesIdleForGoodWhenTheLevelEnds)
{
    Object& unit = this->Unit(kTestGround + glm::vec3(0, 0, 3));
    auto& shooter = this->Place(TypeParam::kArcher, kTestGround);
    // Longer than the gap between two checks, so a shooter that was already searching would have
    // found the unit.
    this->scene.Step(40);
    EXPECT_FALSE(shooter.target) << "no search before the march, even with a unit in range";
    EXPECT_EQ(this->scene.CountLive("Arrow"), 0);

    this->BeginMarch();
    // The first frame after the flag is set already finds the target and shoots, with no half
    // second of waiting first.
    this->scene.Step();
    EXPECT_EQ(shooter.target.Get(), &unit);
    EXPECT_EQ(this->scene.CountLive("Arrow"), 1);
    EXPECT_EQ(this->Pose(shooter), kShooterPoseArrowShot);

    // Sets the flag directly, without a death or a victory, to show that the shooter reacts to the
    // flag alone.
    this->scene.Manager().isGameOver = true;
    this->scene.Step();
    EXPECT_FALSE(shooter.isActive);
    EXPECT_EQ(this->Pose(shooter), kShooterPoseReady);
    // Covers another full gap between checks, so a shooter that was merely waiting would show
    // itself.
    this->scene.Step(40);
    EXPECT_EQ(this->scene.CountLive("Arrow"), 1) << "no shot after the level's end";
    EXPECT_EQ(this->Pose(shooter), kShooterPoseReady);
}

TYPED_TEST(ShooterTest, WhenItsTargetDiesItHoldsStillKeepsItsPoseAndTakesANewOneAtTheNextCheck)
{
    this->BeginMarch();
    Object& first = this->Unit(kTestGround + glm::vec3(0, 0, 3));
    Object& second = this->Unit(kTestGround + glm::vec3(3, 0, 0));
    auto& shooter = this->Place(TypeParam::kArcher, kTestGround);
    // At 64 frames the delay outlasts the whole test, so no second shot blurs the arrow count or
    // the pose.
    shooter.shootDelay = 1.0f;
    this->scene.Step(4);  // checked and shot at the first, waiting out the delay
    ASSERT_EQ(shooter.target.Get(), &first);
    this->scene.GetScene().Destroy(&first);
    this->scene.Step();
    ASSERT_FALSE(shooter.target);

    // Taken after the target's death, so the later comparisons cover only the time without one.
    const glm::quat facing = shooter.GetTransform().GetRotation();
    const float timer = shooter.shootTimer;
    const int arrows = this->scene.CountLive("Arrow");
    // The check ran in frame 1 and the next is due one full gap later. Four frames and one more
    // have passed, so this stops just before it.
    this->scene.Step(kFramesBetweenChecks - 5);  // up to the frame before the next check
    EXPECT_EQ(shooter.state, TestFixture::State::Attacking);
    EXPECT_EQ(shooter.GetTransform().GetRotation(), facing) << "no turning without a live target";
    EXPECT_EQ(shooter.shootTimer, timer) << "the shot timer waits for a new target";
    EXPECT_EQ(this->Pose(shooter), kShooterPoseArrowShot) << "the last pose stays";
    EXPECT_EQ(this->scene.CountLive("Arrow"), arrows);

    this->scene.Step();
    EXPECT_EQ(shooter.target.Get(), &second);
    // The second unit lies along +x, so facing that way proves the turn happened in the same frame
    // as the new choice.
    EXPECT_GT(glm::dot(shooter.GetTransform().Forward(), glm::vec3(1, 0, 0)), 0.999f);
    // The timer runs on from where it stopped instead of starting again with the new target.
    EXPECT_GT(shooter.shootTimer, timer);
}

TYPED_TEST(ShooterTest, TheRangeRingIsScaledLoweredAndLeftBehindHalfASecondAfterStart)
{
    const glm::vec3 at = kTestGround + glm::vec3(0, 5, 0);
    auto& shooter = this->Place(TypeParam::kArcher, at);
    shooter.range = 4.0f;
    // Kept as a reference to the ring object itself, because the test follows it after it has left
    // the shooter.
    Object& ring = *shooter.rangeCircle.Get();
    this->scene.Step();
    // The range becomes the scale in x and z while the height is flattened to 0. The local
    // position puts the ring 3 below the shooter.
    EXPECT_EQ(ring.transform.localScale, glm::vec3(4, 0, 4));
    EXPECT_EQ(ring.transform.localPosition, glm::vec3(0, -3, 0));
    EXPECT_EQ(ring.transform.GetParent(), &shooter.GetObject());

    this->scene.Step(kFramesPerHalfSecond - 1);
    EXPECT_EQ(ring.transform.GetParent(), &shooter.GetObject());
    this->scene.Step();
    EXPECT_EQ(ring.transform.GetParent(), nullptr);
    // Letting go of the parent must keep the place in the world: the ring stays 3 below where the
    // shooter stands.
    EXPECT_NEAR(glm::distance(ring.transform.GetPosition(), at + glm::vec3(0, -3, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(ring.transform.localScale, glm::vec3(4, 0, 4));

    this->BeginMarch();
    // Gives the shooter a reason to turn towards +x; a ring still attached would turn with it.
    this->Unit(at + glm::vec3(3, 0, 0));
    this->scene.Step(2);
    ASSERT_TRUE(shooter.target);
    EXPECT_GT(glm::dot(shooter.GetTransform().Forward(), glm::vec3(1, 0, 0)), 0.5f);
    // A w of 1 or -1 means no rotation at all.
    EXPECT_NEAR(std::abs(ring.transform.GetRotation().w), 1.0f, 1e-6f) << "the ring does not turn with the shooter";
}

TYPED_TEST(ShooterTest, DeathShowsItsPoseAndFailsTheLevelOnce)
{
    auto& shooter = this->Place(TypeParam::kArcher, kTestGround);
    this->scene.Step();
    ASSERT_FALSE(this->scene.Manager().isGameOver);
    // Called directly between frames, so the pose, the state and the end of the level are all
    // checked before any step has run.
    shooter.Death();
    EXPECT_EQ(this->Pose(shooter), kShooterPoseDeath);
    EXPECT_EQ(shooter.state, TestFixture::State::Idle);
    EXPECT_TRUE(this->scene.Manager().isGameOver);
    this->scene.Step();
    // The death pose lasts only until the next frame, when the shooter sees the level is over,
    // returns to the ready pose and switches itself off.
    EXPECT_EQ(this->Pose(shooter), kShooterPoseReady);
    EXPECT_FALSE(shooter.isActive);

    // Lets whatever the end of the level sets off run its course, so the number of recorded calls
    // has settled before it is compared.
    this->scene.Step(10);
    const size_t calls = this->scene.ctx.Calls().size();
    shooter.Death();
    this->scene.Step(10);
    EXPECT_EQ(this->scene.ctx.Calls().size(), calls) << "the level is already over";
    EXPECT_TRUE(this->scene.Manager().isGameOver);
}

TYPED_TEST(ShooterTest, TheDesignersRingToolBuildsMarkersAroundItsSideOnly)
{
    const glm::vec3 at = kTestGround + glm::vec3(0, 3, 0);
    auto& shooter = this->Place(TypeParam::kArcher, at);
    shooter.range = 4.0f;
    shooter.numberOfPointsInCircle = 8;
    auto& empty = this->Place(TypeParam::kArcher, at + glm::vec3(0, 0, 30));
    // The lower limit of the marker count, on a second shooter so that one press of the button
    // covers both cases.
    empty.numberOfPointsInCircle = 0;
    Object& other = this->scene.Spawn(TypeParam::kOtherSideArcher, at + glm::vec3(30, 0, 0));
    // Works for a shooter of either side, but the object must carry one of the two components.
    auto ringOf = [](const Object& o) -> const Object* {
        if (auto* a = o.GetComponent<Attacker>()) {
            return a->rangeCircle.Get();
        }
        return o.GetComponent<EnemyAttacker>()->rangeCircle.Get();
    };
    // Start-up has to run first, so that the rings compared later are those the shooters hold when
    // the button is pressed.
    this->scene.Step();
    const Object* otherRing = ringOf(other);
    ASSERT_NE(otherRing, nullptr);

    // The button is named by component type, and a single call reaches all shooters of that type
    // in the scene, including the one with no points.
    ASSERT_TRUE(Button::Invoke(this->scene.GetScene(), std::string(TestFixture::Shooter::kTypeName) + ".DrawCircle"));
    const Object& ring = *shooter.rangeCircle.Get();
    EXPECT_EQ(ring.name, "RangeCircle");
    EXPECT_EQ(ring.transform.GetParent(), nullptr);
    ASSERT_EQ(ring.transform.Children().size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(testing::Message() << "marker " << i);
        Object& marker = *ring.transform.Children()[i].Get();
        // Markers are spread evenly, starting at +x: number 2 of 8 is at a quarter turn, 4 units
        // along +z from the shooter.
        const float a = 2.0f * 3.1415927f * float(i) / 8.0f;
        // Twice the shooter's height minus 5: 1 for a shooter at 3.
        const glm::vec3 expected(at.x + std::cos(a) * 4.0f, 1.0f, at.z + std::sin(a) * 4.0f);
        EXPECT_NEAR(glm::distance(marker.transform.GetPosition(), expected), 0.0f, 1e-4f);
        EXPECT_NEAR(std::abs(marker.transform.GetRotation().w), 1.0f, 1e-6f);
        EXPECT_EQ(TowerScene::ComponentOn<Renderer>(marker).material, shooter.rangeMaterial);
    }
    // A count of 0 still yields a new ring object, just without children.
    EXPECT_EQ(empty.rangeCircle->name, "RangeCircle");
    EXPECT_TRUE(empty.rangeCircle->transform.Children().empty()) << "no markers for a count of 0";
    EXPECT_EQ(ringOf(other), otherRing) << "the other side's shooters keep their authored ring";
}

TEST(ShooterRules, TheWorkedThrowExampleGivesItsForce)
{
    // The arguments are the shooter's position, the spawn point, the force setting and the
    // distance. The offset (0, 1, 1) is scaled by 200, a tenth of 100 * 20, which is the force the
    // thrown ball shows in the scene test.
    const glm::vec3 f = FireBallThrowForce({0, 10, 0}, {0, 11, 1}, 100.0f, 20.0f);
    EXPECT_EQ(f, glm::vec3(0, 200, 200));
}

}  // namespace
}  // namespace bf
