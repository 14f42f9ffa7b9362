#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/PhysicsTestBodies.h"
#include "platform/physics/PhysicsWorld.h"

namespace bf {
namespace {

using test::BoxBody;
using test::CapsuleBody;
using test::Trigger;

const glm::quat kIdentity(1, 0, 0, 0);
const glm::vec3 kFarAway(50, 0, 0);

class TriggerRecorder {
public:
    explicit TriggerRecorder(PhysicsWorld& world)
    {
        world.SetContactListener([this](const TriggerContact& c) { contacts.push_back(c); });
    }
    std::vector<TriggerContact> contacts;
};

const char* KindName(BodyKind kind)
{
    switch (kind) {
    case BodyKind::Static: return "static";
    case BodyKind::Kinematic: return "kinematic";
    case BodyKind::Dynamic: return "dynamic";
    }
    return "?";
}

TEST(PhysicsTriggerContacts, EnterOnceWhileTouchingAndAgainAfterSeparatingForEveryPairKind)
{
    struct Case {
        BodyKind kindA;
        bool triggerA;
        BodyKind kindB;
        bool triggerB;
        bool reports;
    };
    const Case cases[] = {
        {BodyKind::Kinematic, true, BodyKind::Kinematic, false, true},  // arrow and unit
        {BodyKind::Kinematic, true, BodyKind::Kinematic, true, true},   // two units' triggers
        {BodyKind::Static, true, BodyKind::Kinematic, false, true},
        {BodyKind::Kinematic, true, BodyKind::Static, false, true},
        {BodyKind::Dynamic, true, BodyKind::Static, false, true},       // fireball and draw area
        {BodyKind::Dynamic, false, BodyKind::Static, true, true},
        {BodyKind::Dynamic, true, BodyKind::Dynamic, false, true},
        {BodyKind::Kinematic, false, BodyKind::Kinematic, false, false},  // no trigger: nothing to report
        {BodyKind::Static, true, BodyKind::Static, false, false},         // static pairs never meet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << KindName(c.kindA) << (c.triggerA ? " trigger" : "") << " vs "
                                        << KindName(c.kindB) << (c.triggerB ? " trigger" : ""));
        PhysicsWorld world;
        TriggerRecorder recorder(world);
        BodyDesc a = BoxBody(c.kindA, {0, 0, 0}, {2, 2, 2}, 100);
        a.isTrigger = c.triggerA;
        a.useGravity = false;
        BodyDesc b = CapsuleBody(c.kindB, kFarAway, 0.4f, 1.0f, 200);
        b.isTrigger = c.triggerB;
        b.useGravity = false;
        BodyId idA = world.AddBody(a);
        BodyId idB = world.AddBody(b);

        world.StepFixed();
        EXPECT_TRUE(recorder.contacts.empty());
        const size_t perEntry = c.reports ? 1 : 0;
        for (int entry = 1; entry <= 2; entry++) {
            // Enter and stay, sliding inside the box: one report for the whole stay.
            for (int step = 0; step < 6; step++) {
                world.SetTransform(idB, {-0.5f + 0.2f * float(step), 0, 0}, kIdentity);
                world.StepFixed();
            }
            EXPECT_EQ(recorder.contacts.size(), perEntry * size_t(entry));
            world.SetTransform(idB, kFarAway, kIdentity);
            world.StepFixed();
            world.StepFixed();
            EXPECT_EQ(recorder.contacts.size(), perEntry * size_t(entry));
        }
        for (const TriggerContact& contact : recorder.contacts) {
            EXPECT_EQ(contact.bodyA, idA);
            EXPECT_EQ(contact.bodyB, idB);
            EXPECT_EQ(contact.userDataA, 100u);
            EXPECT_EQ(contact.userDataB, 200u);
        }
    }
}

TEST(PhysicsTriggerContacts, NearMissIsNotAContact)
{
    PhysicsWorld world;
    TriggerRecorder recorder(world);
    world.AddBody(Trigger(BoxBody(BodyKind::Kinematic, {0, 0, 0}, {2, 2, 2})));
    // Capsule surface 1 cm from the box face: inside Bullet's contact margin, yet not touching.
    world.AddBody(CapsuleBody(BodyKind::Kinematic, {1.41f, 0, 0}, 0.4f, 1.0f));
    for (int i = 0; i < 3; i++)
        world.StepFixed();
    EXPECT_TRUE(recorder.contacts.empty());
}

TEST(PhysicsTriggerContacts, ManyPairsBeginningInOneStepArriveInSlotOrder)
{
    PhysicsWorld world;
    TriggerRecorder recorder(world);
    std::vector<BodyId> units;
    for (int i = 0; i < 5; i++)
        units.push_back(world.AddBody(CapsuleBody(BodyKind::Kinematic, {float(i) * 3.0f, 0, 0}, 0.4f, 1.0f, uint64_t(i))));
    BodyId wide = world.AddBody(Trigger(BoxBody(BodyKind::Static, {50, 0, 0}, {20, 2, 2}, 99)));
    world.StepFixed();
    world.SetTransform(wide, {6, 0, 0}, kIdentity);
    world.StepFixed();
    ASSERT_EQ(recorder.contacts.size(), units.size());
    for (size_t i = 0; i < units.size(); i++) {
        EXPECT_EQ(recorder.contacts[i].bodyA, units[i]);
        EXPECT_EQ(recorder.contacts[i].bodyB, wide);
        EXPECT_EQ(recorder.contacts[i].userDataA, uint64_t(i));
    }
}

TEST(PhysicsTriggerContacts, RemovingBodiesFromTheListenerIsSafeAndSilencesTheirLaterPairs)
{
    PhysicsWorld world;
    BodyId trigger = world.AddBody(Trigger(BoxBody(BodyKind::Kinematic, {50, 0, 0}, {20, 2, 2}, 1)));
    BodyId other = world.AddBody(Trigger(BoxBody(BodyKind::Kinematic, {50, 5, 0}, {20, 2, 2}, 2)));
    std::vector<BodyId> units;
    for (int i = 0; i < 4; i++)
        units.push_back(world.AddBody(CapsuleBody(BodyKind::Kinematic, {float(i) * 3.0f, 0, 0}, 0.4f, 1.0f, 10 + i)));
    BodyId anchor = world.AddBody(BoxBody(BodyKind::Kinematic, {0, 20, 0}, {1, 1, 1}, 3));
    BodyId hanging = world.AddBody(BoxBody(BodyKind::Dynamic, {0, 18, 0}, {1, 1, 1}, 4));
    JointDesc joint;
    joint.bodyA = anchor;
    joint.bodyB = hanging;
    joint.pivot = {0, 19, 0};
    JointId link = world.AddJoint(joint);
    ASSERT_FALSE(link.IsNone());

    std::vector<TriggerContact> seen;
    bool checkedInside = false;
    world.SetContactListener([&](const TriggerContact& c) {
        seen.push_back(c);
        if (seen.size() != 1)
            return;
        // The first report (trigger with other) kills the trigger, the second unit and the anchor of a joint.
        world.RemoveBody(trigger);
        world.RemoveBody(units[1]);
        world.RemoveBody(anchor);
        world.RemoveBody(trigger);  // twice is harmless
        // Straight down through the dead trigger and the dead unit onto the living other.
        std::optional<RaycastHit> hit = world.Raycast({3, 10, 0}, {0, -1, 0});
        checkedInside = !world.IsValid(trigger) && !world.IsValid(units[1]) && !world.IsValid(link) &&
                        hit && hit->body == other && world.GetUserData(trigger) == 0;
        // Adding in the listener must not reuse a slot that is still going away.
        BodyId added = world.AddBody(BoxBody(BodyKind::Static, {0, -100, 0}, glm::vec3(1), 5));
        EXPECT_NE(added.index, trigger.index);
        EXPECT_NE(added.index, units[1].index);
    });

    world.SetTransform(trigger, {4.5f, 0, 0}, kIdentity);
    world.SetTransform(other, {4.5f, 0, 0}, kIdentity);
    world.StepFixed();
    EXPECT_TRUE(checkedInside);
    // Begun this step: units 0..3 with trigger and with other, trigger with other. Only pairs whose
    // bodies both survived the first report may follow it.
    for (size_t i = 1; i < seen.size(); i++) {
        for (BodyId gone : {trigger, units[1]}) {
            EXPECT_NE(seen[i].bodyA, gone);
            EXPECT_NE(seen[i].bodyB, gone);
        }
    }
    EXPECT_EQ(seen.size(), 1u + 3u);  // the first, then units 0, 2, 3 with other
    EXPECT_EQ(world.BodyCount(), 8 - 3 + 1);

    // The freed slots come back with new generations; the old ids still resolve to nothing.
    BodyId reused = world.AddBody(BoxBody(BodyKind::Kinematic, {0, -50, 0}, glm::vec3(1), 6));
    EXPECT_FALSE(world.IsValid(trigger));
    EXPECT_FALSE(world.IsValid(units[1]));
    EXPECT_TRUE(world.IsValid(reused));
    world.SetTransform(units[1], {0, 0, 0}, kIdentity);
    EXPECT_EQ(world.GetUserData(reused), 6u);
    EXPECT_EQ(world.GetTransform(reused).position, glm::vec3(0, -50, 0));
    // Without its joint the hanging body drops: 0.5 * g * (0.22 s)^2 is about 0.24.
    for (int i = 0; i < 10; i++)
        world.StepFixed();
    EXPECT_LT(world.GetTransform(hanging).position.y, 17.85f);
}

}  // namespace
}  // namespace bf
