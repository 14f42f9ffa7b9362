/*
 * Tests single bodies in a PhysicsWorld: how forces and velocities act, where the closest point on
 * a shape lies, and what ids do once their body or joint is gone. The force tests add a body,
 * apply something, and step the world by its fixed step, comparing against values worked out from
 * that step and the mass. The closest point and id tests never step, so they also show that those
 * calls see changes at once.
 */
#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/PhysicsTestBodies.h"
#include "platform/physics/PhysicsWorld.h"

namespace bf {
namespace {

using test::BoxBody;
using test::CapsuleBody;
using test::SphereBody;

// Expected values are written in terms of the world's own step, so they hold if its length
// changes.
constexpr float kDt = PhysicsWorld::kFixedStepSeconds;

// Compares each component by itself. A tolerance of 0 asks for equal values.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Removes gravity and angular damping, so that what a test applies is what it measures.
BodyDesc Floating(BodyDesc d, float mass)
{
    d.mass = mass;
    d.useGravity = false;
    d.angularDamping = 0.0f;
    return d;
}

TEST(PhysicsForces, ForceActsForOneStepAndImpulseAtOnce)
{
    const glm::vec3 value(3.0f, 0.0f, -6.0f);
    const float mass = 2.0f;
    struct Case {
        ForceMode mode;
        glm::vec3 beforeStep;  // velocity right after AddForce
        glm::vec3 afterStep;   // and after each of the next steps
    };
    // With mass 2 the impulse gives (1.5, 0, -3) at once. The force gives that times kDt, and only
    // after a step.
    const Case cases[] = {
        {ForceMode::Force, glm::vec3(0.0f), value * kDt / mass},
        {ForceMode::Impulse, value / mass, value / mass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == ForceMode::Force ? "force" : "impulse");
        PhysicsWorld world;
        BodyId body = world.AddBody(Floating(SphereBody(BodyKind::Dynamic, {0, 0, 0}, 0.5f), mass));
        world.AddForce(body, value, c.mode);
        ExpectNear(world.GetVelocity(body), c.beforeStep, 1e-6f);
        // Three steps with the same expected velocity: a force that was not cleared after the
        // first step would keep adding speed.
        for (int step = 0; step < 3; step++) {
            world.StepFixed();
            ExpectNear(world.GetVelocity(body), c.afterStep, 1e-5f);
        }
    }
}

TEST(PhysicsForces, ForcesAddedBeforeAStepSumAndWaitForIt)
{
    PhysicsWorld world;
    BodyId body = world.AddBody(Floating(BoxBody(BodyKind::Dynamic, {0, 0, 0}, glm::vec3(1)), 0.5f));
    world.AddForce(body, {10, 0, 0});
    world.AddForce(body, {0, 5, 0});
    ExpectNear(world.GetVelocity(body), glm::vec3(0.0f), 0.0f);
    world.StepFixed();
    // The default mode acts as a force. Dividing by the mass of 0.5 doubles the sum, to (20, 10,
    // 0) times kDt.
    ExpectNear(world.GetVelocity(body), glm::vec3(10, 5, 0) * kDt / 0.5f, 1e-5f);
}

TEST(PhysicsForces, GravityAppliesOnlyToBodiesThatUseIt)
{
    PhysicsWorld world;
    BodyId falling = world.AddBody(SphereBody(BodyKind::Dynamic, {0, 0, 0}, 0.5f));
    BodyId floating = world.AddBody(Floating(SphereBody(BodyKind::Dynamic, {5, 0, 0}, 0.5f), 1.0f));
    world.StepFixed();
    EXPECT_NEAR(world.GetVelocity(falling).y, -9.81f * kDt, 1e-5f);
    EXPECT_EQ(world.GetVelocity(floating).y, 0.0f);
    world.SetGravity({0, -20, 0});
    world.StepFixed();
    // Velocity builds up over the steps: the first adds -9.81 times kDt under the default gravity,
    // the second -20 times kDt under the new one.
    EXPECT_NEAR(world.GetVelocity(falling).y, (-9.81f - 20.0f) * kDt, 1e-4f);
    EXPECT_EQ(world.GetVelocity(floating).y, 0.0f);
}

TEST(PhysicsForces, StaticAndKinematicBodiesIgnoreForcesAndVelocities)
{
    for (BodyKind kind : {BodyKind::Static, BodyKind::Kinematic}) {
        PhysicsWorld world;
        BodyId body = world.AddBody(BoxBody(kind, {1, 2, 3}, glm::vec3(1)));
        world.AddForce(body, {100, 0, 0}, ForceMode::Force);
        world.AddForce(body, {100, 0, 0}, ForceMode::Impulse);
        world.SetVelocity(body, {5, 5, 5});
        world.StepFixed();
        // Compared exactly, because these bodies must not move at all, not even by a rounding
        // error.
        EXPECT_EQ(world.GetTransform(body).position, glm::vec3(1, 2, 3));
        EXPECT_EQ(world.GetVelocity(body), glm::vec3(0.0f));
    }
}

TEST(PhysicsForces, SetVelocityMovesADynamicBodyByVelocityTimesStep)
{
    PhysicsWorld world;
    BodyId body = world.AddBody(Floating(SphereBody(BodyKind::Dynamic, {0, 0, 0}, 0.5f), 1.0f));
    world.SetVelocity(body, {2, 0, 1});
    world.StepFixed();
    ExpectNear(world.GetTransform(body).position, glm::vec3(2, 0, 1) * kDt, 1e-6f);
}

TEST(PhysicsClosestPoint, ExactOnEveryShapeAndThePointItselfInside)
{
    struct Case {
        const char* name;
        BodyDesc body;
        glm::vec3 query;
        glm::vec3 expected;
    };
    BodyDesc box = BoxBody(BodyKind::Static, {10, 0, 0}, {2, 4, 6});
    // After the turn the box reaches 3 along x, 2 along y and 1 along z from its centre, so it
    // covers x from 7 to 13. Ignoring the rotation would put the nearest face at 11.
    box.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));  // local z (6 long) along world x
    BodyDesc offsetBox = BoxBody(BodyKind::Kinematic, {0, 0, 0}, {1, 1, 1});
    offsetBox.shape.center = {0, 1, 0};
    // The scale applies to the shape's centre offset as well as its size: 1 becomes 2, and the top
    // face lies at y 3.
    offsetBox.scale = {2, 2, 2};  // a 2-cube centred at y = 2
    BodyDesc sphere = SphereBody(BodyKind::Static, {0, 5, 0}, 1.0f);
    // A sphere can't be stretched, so the largest of the three scale factors sets its radius.
    sphere.scale = {1, 2, 1};  // radius 2
    BodyDesc capsule = CapsuleBody(BodyKind::Kinematic, {0, 0, 0}, 0.5f, 3.0f);  // caps centred at y = +-1
    BodyDesc cylinder = BoxBody(BodyKind::Static, {0, 1, 0}, glm::vec3(1));
    // A cylinder is described by radius and height. This one covers y from 0 to 2, so a query
    // beyond the rim is pulled in both sideways and downwards.
    cylinder.shape.kind = ShapeKind::Cylinder;
    cylinder.shape.radius = 4.0f;
    cylinder.shape.height = 2.0f;
    // For the diagonal sphere case the query is (3, 4, 0) from the centre, 5 away. Shortened to
    // the radius of 2 that is (1.2, 1.6, 0), and adding the centre's y of 5 gives (1.2, 6.6, 0). A
    // query inside a shape comes back unchanged.
    const Case cases[] = {
        {"box face", box, {30, 0, 0}, {13, 0, 0}},
        {"box edge", box, {20, 5, 5}, {13, 2, 1}},
        {"box inside", box, {11, 1, -0.5f}, {11, 1, -0.5f}},
        {"offset scaled box", offsetBox, {0, 10, 0}, {0, 3, 0}},
        {"offset scaled box inside", offsetBox, {0.5f, 2.5f, 0}, {0.5f, 2.5f, 0}},
        {"sphere", sphere, {0, 5, 10}, {0, 5, 2}},
        {"sphere diagonal", sphere, {3, 9, 0}, {1.2f, 6.6f, 0}},
        {"sphere inside", sphere, {0.5f, 6, 0.5f}, {0.5f, 6, 0.5f}},
        {"capsule side", capsule, {4, 0.5f, 0}, {0.5f, 0.5f, 0}},
        {"capsule tip", capsule, {0, -7, 0}, {0, -1.5f, 0}},
        {"cylinder rim", cylinder, {8, 5, 0}, {4, 2, 0}},
        {"cylinder top", cylinder, {1, 5, 1}, {1, 2, 1}},
        {"cylinder inside", cylinder, {1, 1, -2}, {1, 1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        BodyId id = world.AddBody(c.body);
        ExpectNear(world.ClosestPoint(id, c.query), c.expected, 1e-4f);
    }
}

TEST(PhysicsClosestPoint, FollowsABodyMovedOrScaledAfterCreation)
{
    PhysicsWorld world;
    BodyId id = world.AddBody(SphereBody(BodyKind::Kinematic, {0, 0, 0}, 1.0f));
    world.SetTransform(id, {0, 0, 10}, glm::quat(1, 0, 0, 0));
    world.SetScale(id, glm::vec3(3));
    // The radius is now 3 around z 10, so the nearest point to the origin is at z 7, without a
    // step in between.
    ExpectNear(world.ClosestPoint(id, {0, 0, 0}), {0, 0, 7}, 1e-4f);
}

TEST(PhysicsBodyIds, RemovedIdStaysDeadWhenItsSlotIsReused)
{
    PhysicsWorld world;
    BodyId first = world.AddBody(BoxBody(BodyKind::Kinematic, {1, 0, 0}, glm::vec3(1), 7));
    ASSERT_FALSE(first.IsNone());
    world.RemoveBody(first);
    // The second removal must do nothing. The slot is then reused once, and BodyCount below must
    // be 1.
    world.RemoveBody(first);
    BodyId second = world.AddBody(BoxBody(BodyKind::Kinematic, {2, 0, 0}, glm::vec3(1), 8));
    EXPECT_EQ(second.index, first.index);
    // The index is the same, so the ids must differ in something else. That difference is what
    // lets the world reject the old one.
    EXPECT_NE(second, first);
    EXPECT_FALSE(world.IsValid(first));
    EXPECT_FALSE(world.IsValid(BodyId{}));
    EXPECT_EQ(world.BodyCount(), 1);

    // Calls through the dead id must not reach the body that now has its slot. Each would leave a
    // trace in the checks below: a new position, a larger size or a missing body.
    world.SetTransform(first, {50, 0, 0}, glm::quat(1, 0, 0, 0));
    world.SetScale(first, glm::vec3(10));
    world.RemoveBody(first);
    EXPECT_TRUE(world.IsValid(second));
    EXPECT_EQ(world.GetTransform(second).position, glm::vec3(2, 0, 0));
    EXPECT_EQ(world.GetUserData(second), 8u);
    // A dead id gives user data 0. The bodies carry 7 and 8, so neither can be mistaken for that
    // answer.
    EXPECT_EQ(world.GetUserData(first), 0u);
    // The unit box at x 2 ends at 2.5. Had the scale of 10 reached it, the face would be at 7.
    ExpectNear(world.ClosestPoint(second, {10, 0, 0}), {2.5f, 0, 0}, 1e-5f);
}

TEST(PhysicsBodyIds, JointNeedsTwoDistinctLiveBodies)
{
    PhysicsWorld world;
    BodyId a = world.AddBody(BoxBody(BodyKind::Dynamic, {0, 0, 0}, glm::vec3(1)));
    BodyId b = world.AddBody(BoxBody(BodyKind::Dynamic, {1, 0, 0}, glm::vec3(1)));
    BodyId gone = world.AddBody(BoxBody(BodyKind::Dynamic, {2, 0, 0}, glm::vec3(1)));
    world.RemoveBody(gone);
    JointDesc joint;
    joint.pivot = {0.5f, 0, 0};
    // One body joined to itself, one partner already removed, and one id that never named a body.
    // Each must give a none id instead of a joint.
    for (auto [bodyA, bodyB] : {std::pair{a, a}, std::pair{a, gone}, std::pair{BodyId{}, b}}) {
        joint.bodyA = bodyA;
        joint.bodyB = bodyB;
        EXPECT_TRUE(world.AddJoint(joint).IsNone());
    }
    joint.bodyA = a;
    joint.bodyB = b;
    JointId link = world.AddJoint(joint);
    EXPECT_TRUE(world.IsValid(link));
    world.RemoveJoint(link);
    EXPECT_FALSE(world.IsValid(link));
    // Removing a joint that is already gone must be harmless, as it is for bodies.
    world.RemoveJoint(link);
}

}  // namespace
}  // namespace bf
