/*
 * Loads small JSON scenes and runs them through the physics and navigation systems together with
 * the scene's own frame loop. Behaviours defined here count contacts, move objects by code or
 * clone a template inside a contact handler. The fixture registers them before a scene is loaded,
 * since the JSON names them by type. Most tests then find objects by path, run frames and compare
 * positions with values worked out from the sizes in the JSON.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/SceneSetup.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

// Counts the enter calls and keeps the name of the last collider's object, so a test can tell a
// repeated contact from a single one and see who the partner was.
class ContactCounter final : public BehaviourOf<ContactCounter> {
public:
    static constexpr const char* kTypeName = "ContactCounter";
    int contacts = 0;
    std::string lastOther;
    void OnTriggerEnter(Collider& other) override
    {
        ++contacts;
        lastOther = other.GetObject().name;
    }
};

// Moves its object along +x at a fixed speed, as code-driven units and arrows do.
class Mover final : public BehaviourOf<Mover> {
public:
    static constexpr const char* kTypeName = "Mover";
    float speed = 0.0f;
    void Update() override
    {
        // Writes the transform directly, with no body or velocity involved, so the physics has to
        // notice the move by itself. Scaled time makes the path length independent of the frame
        // rate.
        GetTransform().localPosition.x += speed * GetScene().time.deltaTime;
    }
    void Fields(FieldVisitor& v) override { v("speed", speed); }
};

// Makes a clone of the template named in `drop` at a fixed place when something enters it, as a death
// in a melee contact drops coins and a ragdoll where the unit fell.
class DropOnContact final : public BehaviourOf<DropOnContact> {
public:
    static constexpr const char* kTypeName = "DropOnContact";
    std::string drop;
    glm::vec3 at{0.0f};
    Object* dropped = nullptr;
    void OnTriggerEnter(Collider&) override
    {
        // One clone per object: later contacts leave the first clone and its push alone.
        if (dropped) {
            return;
        }
        for (const auto& o : GetScene().Objects()) {
            if (o->IsTemplate() && o->name == drop) {
                dropped = GetScene().Instantiate(*o);
                dropped->transform.SetPosition(at);
                // The body may sit on the clone itself, as with the coin, or on a child, as with
                // the rig, so the search covers both.
                dropped->GetComponentInChildren<RigidBody>()->AddForce({0, 50, 0});
            }
        }
    }
    void Fields(FieldVisitor& v) override
    {
        // The names here are the keys that the JSON of the contact handler test uses.
        v("drop", drop);
        v("at", at);
    }
};

class SceneSystems : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before Load, because the scenes name both platform components and the three
        // behaviours of these tests.
        RegisterPlatformComponents();
        ComponentRegistry::Register<ContactCounter>();
        ComponentRegistry::Register<Mover>();
        ComponentRegistry::Register<DropOnContact>();
    }
    void Load(const char* json)
    {
        // The new scene is built before the old one is destroyed. Pointers taken from an earlier
        // load are dead after this, which matters to the test that loads once per case.
        loaded = std::make_unique<ContentScene>(json);
        ASSERT_TRUE(loaded->Built());
    }
    std::unique_ptr<ContentScene> loaded;
    // Valid only after Load, as there is no scene before it.
    Scene& scene() { return loaded->scene; }
};

TEST_F(SceneSystems, RayCastsHonourLayerMasksThroughTheScene)
{
    Load(R"({"layers": {"Island": 8, "Draw": 9},
      "objects": [
        {"name": "High", "layer": "Island", "position": [0, 5, 0], "components": [{"type": "BoxCollider", "size": [2, 1, 2]}]},
        {"name": "Low", "layer": "Draw", "position": [0, 0, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]}
      ]})");
    PhysicsSystem* physics = PhysicsSystem::Of(scene());
    // Starts above both boxes and points straight down through their centres, so the layer mask
    // alone decides which one is hit.
    const Ray down{{0, 20, 0}, {0, -1, 0}};
    auto any = physics->Raycast(down, ~0u);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->object->name, "High");
    // The box is centred at y = 5 and 1 high, which puts its top at 5.5.
    EXPECT_NEAR(any->point.y, 5.5f, 1e-3f);
    // Bit 9 is the layer "Draw", so the ray passes through the higher box on layer 8.
    auto draw = physics->Raycast(down, 1u << 9);
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->object->name, "Low");
    // Neither object is on layer 3, so the ray finds nothing although it crosses both.
    EXPECT_FALSE(physics->Raycast(down, 1u << 3));
}

TEST_F(SceneSystems, MovingTriggerEntersOnceOnBothBehaviours)
{
    Load(R"({"objects": [
        {"name": "Arrow", "position": [-3, 0, 0], "components": [
          {"type": "SphereCollider", "radius": 0.2, "isTrigger": true}, {"type": "ContactCounter"},
          {"type": "Mover", "speed": 2}]},
        {"name": "Target", "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "ContactCounter"}]}
      ]})");
    // At 2 units per second the arrow goes from x = -3 to x = 1. With its radius of 0.2 it
    // overlaps the target, which spans -0.5 to 0.5, from x = -0.7 to 0.7, and has left it by the
    // end.
    for (int i = 0; i < 120; ++i) {  // 2 s at 60 Hz: the arrow passes right through
        scene().RunFrame(1.0f / 60.0f);
    }
    auto* arrow = scene().FindByPath("/Arrow")->GetComponent<ContactCounter>();
    auto* target = scene().FindByPath("/Target")->GetComponent<ContactCounter>();
    // The overlap lasts for many steps, yet the enter call may come only once. The target is no
    // trigger itself and still gets its own call.
    EXPECT_EQ(arrow->contacts, 1);
    EXPECT_EQ(arrow->lastOther, "Target");
    EXPECT_EQ(target->contacts, 1);
    EXPECT_EQ(target->lastOther, "Arrow");
}

TEST_F(SceneSystems, DynamicBodyPlacedByCodeAfterCloningFallsFromThere)
{
    Load(R"({"templates": [{"name": "Coin", "components": [{"type": "SphereCollider", "radius": 0.25},
               {"type": "RigidBody", "mass": 1}]}],
      "objects": [{"name": "Ground", "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]}]})");
    Object* templ = nullptr;
    // Templates are listed among the scene's objects and told apart by their flag.
    for (const auto& o : scene().Objects()) {
        if (o->IsTemplate()) {
            templ = o.get();
        }
    }
    ASSERT_NE(templ, nullptr);
    Object* coin = scene().Instantiate(*templ);
    // Placed after cloning, when the body may already have a start position from the template.
    // Code's placement has to win.
    coin->transform.SetPosition({3, 4, 0});
    coin->GetComponent<RigidBody>()->AddForce({0, 50, 0});  // one step: +1 m/s up
    scene().RunFrame(0.02f);
    EXPECT_NEAR(coin->transform.GetPosition().x, 3.0f, 1e-4f) << "the body starts where code put it";
    for (int i = 0; i < 150; ++i) {
        scene().RunFrame(0.02f);
    }
    // The ground's top is at 0.5 and the coin's radius is 0.25, so its centre rests at 0.75. The
    // 150 frames make 3 s, ample for a fall from a height of 4.
    EXPECT_NEAR(coin->transform.GetPosition().y, 0.75f, 0.05f) << "it comes to rest on the ground";
}

TEST_F(SceneSystems, BodyPlacedByCodeInsideAContactHandlerStartsWhereItWasPut)
{
    // The handler runs inside the physics step, between the world's motion and its write-back to the
    // transforms: the clone's placement must survive that write-back and move the body.
    struct Case {
        const char* drop;
        const char* bodyPath;  // the object that carries the body, below the clone
    };
    // The two cases differ in where the body sits: on the clone itself, or on a child 0.5 above
    // it. In the second, code moves the parent and the body has to follow.
    for (const Case& c : {Case{"Coin", ""}, Case{"Rig", "Part"}}) {
        SCOPED_TRACE(c.drop);
        const std::string json = R"({"templates": [
            {"name": "Coin", "components": [{"type": "SphereCollider", "radius": 0.25}, {"type": "RigidBody", "mass": 1}]},
            {"name": "Rig", "objects": [{"name": "Part", "position": [0, 0.5, 0],
              "components": [{"type": "SphereCollider", "radius": 0.25}, {"type": "RigidBody", "mass": 1}]}]}],
          "objects": [
            {"name": "Ground", "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
            {"name": "Arrow", "position": [-6, 3, 0], "components": [
              {"type": "SphereCollider", "radius": 0.2, "isTrigger": true}, {"type": "Mover", "speed": 6}]},
            {"name": "Target", "position": [-4, 3, 0], "components": [{"type": "BoxCollider", "size": [1, 1, 1]},
              {"type": "DropOnContact", "drop": ")" + std::string(c.drop) + R"(", "at": [5, 4, 2]}]}
          ]})";
        Load(json.c_str());
        auto* dropper = scene().FindByPath("/Target")->GetComponent<DropOnContact>();
        int frames = 0;
        // The arrow's front meets the target's near face when its centre is at x = -4.7, after 1.3
        // units or about 13 frames. The bound of 120 only ends the loop if no contact comes.
        while (!dropper->dropped && frames++ < 120) {
            scene().RunFrame(1.0f / 60.0f);
        }
        ASSERT_NE(dropper->dropped, nullptr);
        Object* body = *c.bodyPath ? dropper->dropped->transform.Find(c.bodyPath) : dropper->dropped;
        ASSERT_NE(body, nullptr);
        // Read after the frame of the contact has finished. Had the write-back overwritten the
        // placement, x and z would no longer be 5 and 2. The height is not compared with a number,
        // as the rig's part lies higher than the coin.
        const glm::vec3 placed = body->transform.GetPosition();
        EXPECT_NEAR(placed.x, 5.0f, 1e-4f);
        EXPECT_NEAR(placed.z, 2.0f, 1e-4f);
        // One more frame shows that the body itself moved, and not just the transform: a body left
        // behind would pull the object back.
        scene().RunFrame(1.0f / 60.0f);
        EXPECT_NEAR(body->transform.GetPosition().x, 5.0f, 1e-3f) << "the body moved to where code put it";
        EXPECT_GT(body->transform.GetPosition().y, placed.y) << "and took its push upwards from there";
        for (int i = 0; i < 150; ++i) {
            scene().RunFrame(1.0f / 60.0f);
        }
        EXPECT_NEAR(body->transform.GetPosition().x, 5.0f, 0.05f);
        // Ground top 0.5 plus radius 0.25, as for the coin placed outside a handler.
        EXPECT_NEAR(body->transform.GetPosition().y, 0.75f, 0.05f) << "it comes to rest on the ground there";
    }
}

TEST_F(SceneSystems, ABodyBelowAnotherBodyMovesByItsOwnMotion)
{
    // Writing the upper body back moves the lower one's transform with it; that must not read as code
    // having placed the lower one.
    Load(R"({"objects": [
        {"name": "Ground", "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Upper", "position": [0, 4, 0], "components": [{"type": "SphereCollider", "radius": 0.25},
          {"type": "RigidBody", "mass": 1}],
         "objects": [{"name": "Lower", "position": [2, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.25},
          {"type": "RigidBody", "mass": 1}]}]}
      ]})");
    Object* upper = scene().FindByPath("/Upper");
    Object* lower = scene().FindByPath("/Upper/Lower");
    ASSERT_NE(lower, nullptr);
    lower->GetComponent<RigidBody>()->AddForce({0, 500, 0});  // one step: +10 m/s up, the upper body none
    for (int i = 0; i < 20; ++i) {
        scene().RunFrame(1.0f / 60.0f);
    }
    // Both start at y = 4 and fall alike, so the gap comes from the push alone: 10 m/s for a third
    // of a second is about 3.3 units. If the lower body were reset to follow its parent, the gap
    // would stay near zero.
    EXPECT_GT(lower->transform.GetPosition().y, upper->transform.GetPosition().y + 2.0f);
}

TEST_F(SceneSystems, AgentWalksToDestinationAndStopsWhenTold)
{
    // The box is 1 high and centred at -0.5, so the walkable top lies at y = 0, where both agents
    // stand.
    Load(R"({"objects": [
        {"name": "Ground", "components": [{"type": "BoxCollider", "size": [30, 1, 10], "center": [0, -0.5, 0], "walkable": true}]},
        {"name": "Walker", "position": [-10, 0, 0], "components": [{"type": "NavMeshAgent", "speed": 4, "radius": 0.4, "height": 1}]},
        {"name": "Stopper", "position": [-10, 0, 3], "components": [{"type": "NavMeshAgent", "speed": 4, "radius": 0.4, "height": 1}]}
      ]})");
    scene().RunFrame(1.0f / 60.0f);
    auto* walker = scene().FindByPath("/Walker")->GetComponent<NavMeshAgent>();
    auto* stopper = scene().FindByPath("/Stopper")->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(walker->SetDestination({10, 0, 0}));
    ASSERT_TRUE(stopper->SetDestination({10, 0, 3}));
    for (int i = 0; i < 30; ++i) {
        scene().RunFrame(1.0f / 60.0f);
    }
    // At 120 degrees per second, half a second is not enough to turn the 90 degrees to face +x.
    EXPECT_GT(walker->GetTransform().Forward().x, 0.5f);
    // Agents start out facing +z. Half a second turns them by 60 degrees, which gives a forward x
    // of sin 60, about 0.87; the limit leaves one degree of slack.
    EXPECT_LT(walker->GetTransform().Forward().x, std::sin(glm::radians(61.0f)));
    stopper->Stop();
    const glm::vec3 stoppedAt = stopper->GetTransform().GetPosition();
    // Ten seconds, where 20 units at speed 4 need about five, so the turn and the slowing down
    // have time as well.
    for (int i = 0; i < 600; ++i) {
        scene().RunFrame(1.0f / 60.0f);
    }
    EXPECT_LT(glm::distance(walker->GetTransform().GetPosition(), glm::vec3(10, 0, 0)), 0.5f);
    EXPECT_GT(walker->GetTransform().Forward().x, 0.95f) << "it ends facing the way it walked";
    // A small drift is allowed for, as the agent was moving when it was told to stop.
    EXPECT_LT(glm::distance(stopper->GetTransform().GetPosition(), stoppedAt), 0.3f);
    // Both agents and both destinations share a single bake of the ground.
    EXPECT_EQ(NavigationSystem::Of(scene())->BakeCount(), 1);
}

TEST_F(SceneSystems, MeshIsRebakedForTheShownLevelOnly)
{
    // Level A covers x from -5 to 5 and level B from 95 to 105. The walker stands on top of B,
    // which is switched off at first and so offers no mesh.
    Load(R"({"levels": [
        {"name": "A", "components": [{"type": "BoxCollider", "size": [10, 1, 10], "walkable": true}]},
        {"name": "B", "active": false, "position": [100, 0, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10], "walkable": true}]}
      ], "objects": [{"name": "Walker", "position": [100, 0.5, 0], "components": [{"type": "NavMeshAgent"}]}]})");
    scene().RunFrame(0.02f);
    auto* walker = scene().FindByPath("/Walker")->GetComponent<NavMeshAgent>();
    EXPECT_FALSE(walker->IsOnNavMesh()) << "level B is not shown";
    scene().FindByPath("/B")->SetActive(true);
    // Takes effect at the end of the next frame, so the second of the two frames below is the
    // first with B alone.
    scene().Destroy(scene().FindByPath("/A"));
    scene().RunFrame(0.02f);
    scene().RunFrame(0.02f);
    EXPECT_TRUE(walker->SetDestination({103, 0.5, 0})) << "the first destination bakes the shown level";
    EXPECT_TRUE(walker->IsOnNavMesh());
    // One bake while A was shown and one for B. The frames in between must not add any.
    EXPECT_EQ(NavigationSystem::Of(scene())->BakeCount(), 2);
}

}  // namespace
}  // namespace bf
