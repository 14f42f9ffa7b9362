/*
 * Builds a jointed six-body figure and checks that it stays joined, lands and settles, that
 * removing its torso releases the limbs, and that a busy scene replays bit for bit. Joints are
 * checked from outside: the figure stores each pivot in both bodies' frames as it is built, and
 * later maps both copies back to world space to measure how far they have drifted apart. The
 * replay test runs one scripted scene twice in fresh worlds and compares raw float bits per step,
 * then the contact lists. Forces and placements are set before the StepFixed call that is to use
 * them.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/PhysicsTestBodies.h"
#include "platform/physics/PhysicsWorld.h"

namespace bf {
namespace {

using test::BoxBody;
using test::CapsuleBody;
using test::SphereBody;

// Turns seconds into StepFixed calls, so the test durations hold only while this agrees with
// PhysicsWorld::kFixedStepSeconds.
constexpr int kStepsPerSecond = 50;

// Both pivots name the same world point at creation, so a distance between them later is joint
// error.
struct JointCheck {
    BodyId a;
    BodyId b;
    glm::vec3 pivotInA;  // in each body's frame, taken when the joint was made
    glm::vec3 pivotInB;
};

// Undoes ToWorld in reverse order: the translation comes off first, then the rotation.
glm::vec3 ToLocal(const BodyPose& pose, const glm::vec3& world)
{
    return glm::inverse(pose.rotation) * (world - pose.position);
}

glm::vec3 ToWorld(const BodyPose& pose, const glm::vec3& local) { return pose.position + pose.rotation * local; }

// Torso, head, two arms and two legs of a figure 1.8 units tall standing at (x, 0, 0), joined by
// every joint kind: cone-twist neck, ball shoulders, hinged hips.
struct Ragdoll {
    BodyId torso;
    std::vector<BodyId> parts;
    std::vector<JointCheck> joints;

    // The offset x is applied to bodies and pivots alike, so several figures can stand side by
    // side in one world.
    Ragdoll(PhysicsWorld& world, float x)
    {
        // Takes the description by value and edits that copy. The order of the calls fixes the
        // indices in parts: torso 0, head 1, then arms and legs; the removal test relies on the
        // head being 1.
        auto add = [&](BodyDesc d, float mass) {
            d.mass = mass;
            d.position.x += x;
            d.angularDamping = 0.1f;
            BodyId id = world.AddBody(d);
            parts.push_back(id);
            return id;
        };
        // The torso spans y = 0.9 to 1.6, which is why the hips pivot at 0.9 and the neck at 1.6.
        torso = add(BoxBody(BodyKind::Dynamic, {0, 1.25f, 0}, {0.5f, 0.7f, 0.3f}), 20.0f);
        BodyId head = add(SphereBody(BodyKind::Dynamic, {0, 1.77f, 0}, 0.15f), 4.0f);
        BodyId armL = add(CapsuleBody(BodyKind::Dynamic, {-0.34f, 1.23f, 0}, 0.07f, 0.7f), 3.0f);
        BodyId armR = add(CapsuleBody(BodyKind::Dynamic, {0.34f, 1.23f, 0}, 0.07f, 0.7f), 3.0f);
        // A capsule's height includes its round ends, so a leg centred at 0.46 and 0.9 tall ends
        // at y = 0.01, just clear of the ground's top at 0.
        BodyId legL = add(CapsuleBody(BodyKind::Dynamic, {-0.14f, 0.46f, 0}, 0.09f, 0.9f), 8.0f);
        BodyId legR = add(CapsuleBody(BodyKind::Dynamic, {0.14f, 0.46f, 0}, 0.09f, 0.9f), 8.0f);

        auto join = [&](BodyId child, JointKind kind, glm::vec3 pivot, glm::vec3 axis) {
            JointDesc j;
            j.kind = kind;
            j.bodyA = torso;
            j.bodyB = child;
            j.pivot = pivot + glm::vec3(x, 0, 0);
            j.axis = axis;
            j.lowerAngleDegrees = -90.0f;
            j.upperAngleDegrees = 45.0f;
            EXPECT_FALSE(world.AddJoint(j).IsNone());
            // The poses are read before any step, while both bodies still stand where the pivot
            // was given. Taken later, the local pivots would absorb a gap that had already opened.
            joints.push_back({torso, child, ToLocal(world.GetTransform(torso), j.pivot),
                              ToLocal(world.GetTransform(child), j.pivot)});
        };
        join(head, JointKind::ConeTwist, {0, 1.6f, 0}, {0, 1, 0});
        join(armL, JointKind::Ball, {-0.32f, 1.58f, 0}, {0, -1, 0});
        join(armR, JointKind::Ball, {0.32f, 1.58f, 0}, {0, -1, 0});
        join(legL, JointKind::Hinge, {-0.14f, 0.9f, 0}, {1, 0, 0});
        join(legR, JointKind::Hinge, {0.14f, 0.9f, 0}, {1, 0, 0});
    }

    // Maps each joint's two stored pivots through the current poses and returns the largest
    // distance between them, in world units; 0 means all joints are closed.
    float WorstJointGap(const PhysicsWorld& world) const
    {
        float worst = 0.0f;
        for (const JointCheck& j : joints) {
            glm::vec3 fromA = ToWorld(world.GetTransform(j.a), j.pivotInA);
            glm::vec3 fromB = ToWorld(world.GetTransform(j.b), j.pivotInB);
            worst = std::max(worst, glm::length(fromA - fromB));
        }
        return worst;
    }
};

// One unit thick and centred at y = -0.5, so its top is y = 0 and a negative LowestY is a depth of
// penetration.
BodyId AddGround(PhysicsWorld& world)
{
    return world.AddBody(BoxBody(BodyKind::Static, {0, -0.5f, 0}, {60, 1, 60}));
}

// The lowest point of a convex body: its point nearest to one far below.
float LowestY(const PhysicsWorld& world, BodyId id)
{
    glm::vec3 p = world.GetTransform(id).position;
    return world.ClosestPoint(id, {p.x, -1000.0f, p.z}).y;
}

TEST(PhysicsRagdoll, ThrownByAnImpulseTumblesFallsStaysJoinedAndComesToRest)
{
    PhysicsWorld world;
    AddGround(world);
    Ragdoll ragdoll(world, 0.0f);
    const glm::quat startRotation = world.GetTransform(ragdoll.torso).rotation;

    // The impulse a melee death gives: sideways and up.
    world.AddForce(ragdoll.torso, {60, 90, 0}, ForceMode::Impulse);
    float highest = 0.0f;
    float worstGap = 0.0f;
    // Starting from 0, this stays 0 unless a part dips below the ground's top.
    float lowest = 0.0f;
    // The extremes are sampled after each of the 300 steps, since a stretched joint or a sunken
    // limb may recover before the end.
    for (int step = 0; step < 6 * kStepsPerSecond; step++) {
        world.StepFixed();
        highest = std::max(highest, world.GetTransform(ragdoll.torso).position.y);
        worstGap = std::max(worstGap, ragdoll.WorstJointGap(world));
        for (BodyId part : ragdoll.parts)
            lowest = std::min(lowest, LowestY(world, part));
    }

    BodyPose torso = world.GetTransform(ragdoll.torso);
    // 90 units of impulse shared by 46 of mass: about 2 units per second up, 0.2 units of rise.
    EXPECT_GT(highest, 1.35f) << "the impulse lifts the torso";
    EXPECT_GT(torso.position.x, 0.8f) << "and throws it along +x";
    EXPECT_LT(torso.position.y, 0.45f) << "the torso ends lying on the ground";
    // The dot product of the two up vectors is the cosine of the tilt: below 0.7 means leaning
    // more than about 45 degrees. A pure turn about the vertical would leave it at 1.
    float uprightness = glm::dot(torso.rotation * glm::vec3(0, 1, 0), startRotation * glm::vec3(0, 1, 0));
    EXPECT_LT(uprightness, 0.7f) << "it tumbled";
    // Limbs hitting the ground at speed stretch a joint for a step or two, by less than a step's travel.
    EXPECT_LT(worstGap, 0.1f) << "joints held their pivots together";
    EXPECT_LT(ragdoll.WorstJointGap(world), 0.01f) << "and are closed again at rest";
    EXPECT_GT(lowest, -0.1f) << "no part sank into the ground by more than a step's travel";

    // Only the lowest part has to touch the ground, because others may come to rest on top of it;
    // hence one minimum over all parts instead of a check for each.
    float restingLowest = 1e9f;
    for (BodyId part : ragdoll.parts) {
        SCOPED_TRACE(part.index);
        EXPECT_LT(glm::length(world.GetVelocity(part)), 0.01f) << "at rest";
        restingLowest = std::min(restingLowest, LowestY(world, part));
    }
    EXPECT_NEAR(restingLowest, 0.0f, 0.02f) << "resting on the ground, neither above nor in it";
}

// All five joints have the torso as bodyA, so removing that one body must release every limb. The
// step beforehand lets the joints take part in the simulation first.
TEST(PhysicsRagdoll, RemovingATorsoDropsItsJointsAndFreesTheLimbs)
{
    PhysicsWorld world;
    AddGround(world);
    Ragdoll ragdoll(world, 0.0f);
    world.StepFixed();
    world.RemoveBody(ragdoll.torso);
    for (int step = 0; step < 2 * kStepsPerSecond; step++)
        world.StepFixed();
    // The head, no longer held up, drops onto the ground.
    EXPECT_LT(world.GetTransform(ragdoll.parts[1]).position.y, 0.3f);
    // The ground and six parts make 7 bodies, less the torso.
    EXPECT_EQ(world.BodyCount(), 6);
}

// Everything the world computes, as raw bits, so that equality means bit-identical.
std::vector<uint32_t> Snapshot(const PhysicsWorld& world, const std::vector<BodyId>& ids)
{
    std::vector<uint32_t> bits;
    auto push = [&](float f) {
        uint32_t u;
        // Comparing bits is stricter than comparing floats: 0.0 and -0.0 differ here, and a NaN
        // equals itself when its bits match.
        std::memcpy(&u, &f, sizeof u);
        bits.push_back(u);
    };
    for (BodyId id : ids) {
        BodyPose pose = world.GetTransform(id);
        glm::vec3 v = world.GetVelocity(id);
        for (float f : {pose.position.x, pose.position.y, pose.position.z, pose.rotation.x, pose.rotation.y,
                        pose.rotation.z, pose.rotation.w, v.x, v.y, v.z})
            push(f);
    }
    return bits;
}

struct RunRecord {
    std::vector<std::vector<uint32_t>> snapshots;
    std::vector<std::pair<uint64_t, uint64_t>> contacts;
};

// Two ragdolls, a pile of boxes, a kinematic pusher and a trigger sweeping through it all.
RunRecord RunScene()
{
    PhysicsWorld world;
    RunRecord record;
    // Contacts are kept as user data in order of arrival, so the later comparison covers their
    // order too.
    world.SetContactListener([&](const TriggerContact& c) { record.contacts.emplace_back(c.userDataA, c.userDataB); });
    std::vector<BodyId> ids{AddGround(world)};
    Ragdoll first(world, -3.0f);
    Ragdoll second(world, 3.0f);
    ids.insert(ids.end(), first.parts.begin(), first.parts.end());
    ids.insert(ids.end(), second.parts.begin(), second.parts.end());
    // The boxes are stacked with x offsets of 0, 0.3 and 0.6 and a growing tilt, so the pile
    // topples and makes many contacts.
    for (int i = 0; i < 12; i++) {
        BodyDesc box = BoxBody(BodyKind::Dynamic, {float(i % 3) * 0.3f, 0.5f + 1.1f * float(i), 2.0f}, glm::vec3(1),
                               uint64_t(100 + i));
        box.rotation = glm::angleAxis(0.1f * float(i), glm::normalize(glm::vec3(1, 2, 3)));
        ids.push_back(world.AddBody(box));
    }
    BodyId pusher = world.AddBody(BoxBody(BodyKind::Kinematic, {-8, 0.5f, 2}, {1, 1, 3}, 1));
    BodyId sweep = world.AddBody(test::Trigger(BoxBody(BodyKind::Kinematic, {0, 0.5f, -8}, {20, 1, 1}, 2)));
    ids.push_back(pusher);
    ids.push_back(sweep);

    world.AddForce(first.torso, {60, 90, 0}, ForceMode::Impulse);
    world.AddForce(second.torso, {-60, 60, 0}, ForceMode::Impulse);
    for (int step = 0; step < 5 * kStepsPerSecond; step++) {
        // Placements are computed from the step number, not accumulated or read from a clock, so
        // both runs feed the world identical input.
        float t = float(step) * PhysicsWorld::kFixedStepSeconds;
        world.SetTransform(pusher, {-8.0f + 3.0f * t, 0.5f, 2.0f}, glm::quat(1, 0, 0, 0));
        world.SetTransform(sweep, {0.0f, 0.5f, -8.0f + 4.0f * t}, glm::angleAxis(t, glm::vec3(0, 1, 0)));
        if (step % 10 == 0)
            world.AddForce(first.torso, {0, 0, 200}, ForceMode::Force);
        world.StepFixed();
        record.snapshots.push_back(Snapshot(world, ids));
    }
    return record;
}

TEST(PhysicsDeterminism, SameCallsGiveBitIdenticalPlacementsAndContacts)
{
    RunRecord a = RunScene();
    RunRecord b = RunScene();
    // Equal lengths are required first, as the loop indexes both lists. The loop then stops at the
    // first differing step, the one worth looking at.
    ASSERT_EQ(a.snapshots.size(), b.snapshots.size());
    for (size_t step = 0; step < a.snapshots.size(); step++)
        ASSERT_EQ(a.snapshots[step], b.snapshots[step]) << "diverged at step " << step;
    EXPECT_EQ(a.contacts, b.contacts);
    // Guards against an empty success: two runs in which nothing touched or moved would also be
    // identical.
    EXPECT_GT(a.contacts.size(), 10u) << "the sweep touched the scene";
    EXPECT_NE(a.snapshots.front(), a.snapshots.back()) << "the scene moved";
}

}  // namespace
}  // namespace bf
