/*
 * Casts rays into small worlds of known geometry and compares the body, point, distance and normal
 * with values worked out by hand. A shared row of four boxes covers layer masks, odd directions,
 * and removed or moved bodies; the other tests build their own worlds for rays starting inside a
 * shape, long distances, and rotated, scaled or offset shapes. No test steps the world, so a query
 * has to see additions, moves, removals and new scales at once.
 */
#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/PhysicsTestBodies.h"
#include "platform/physics/PhysicsWorld.h"

namespace bf {
namespace {

using test::BoxBody;
using test::OnLayer;
using test::Trigger;

// The layer must be below 32. The unsigned 1 keeps layer 31, which the row uses, a well-defined
// shift to the top bit.
constexpr uint32_t Bit(uint32_t layer) { return 1u << layer; }

// Boxes 2 units deep in a row along +z, front faces at z = 4, 9, 14, 19.
class PhysicsRaycastRow : public ::testing::Test {
protected:
    // The four boxes differ in kind, trigger flag and layer, so a mask that picks one also shows
    // that rays see static, kinematic and dynamic bodies, solid or trigger.
    void SetUp() override
    {
        ids[0] = world.AddBody(OnLayer(BoxBody(BodyKind::Static, {0, 0, 5}, glm::vec3(2)), 1));
        ids[1] = world.AddBody(Trigger(OnLayer(BoxBody(BodyKind::Static, {0, 0, 10}, glm::vec3(2)), 2)));
        ids[2] = world.AddBody(Trigger(OnLayer(BoxBody(BodyKind::Kinematic, {0, 0, 15}, glm::vec3(2)), 3)));
        ids[3] = world.AddBody(OnLayer(BoxBody(BodyKind::Dynamic, {0, 0, 20}, glm::vec3(2)), 31));
    }

    PhysicsWorld world;
    BodyId ids[4];
};

TEST_F(PhysicsRaycastRow, ReportsNearestBodyWhoseLayerIsInMask)
{
    struct Case {
        uint32_t mask;
        int expected;  // index into ids, or -1 for no hit
        float distance;
    };
    // Each mask hides the nearer boxes it leaves out: without layer 1, the first box is passed
    // through and the next is met at 9. Layers 0 and 4 hold no body.
    const Case cases[] = {
        {PhysicsWorld::kAllLayers, 0, 4.0f},
        {Bit(2) | Bit(3) | Bit(31), 1, 9.0f},  // static trigger
        {Bit(3), 2, 14.0f},                    // kinematic trigger
        {Bit(31) | Bit(0), 3, 19.0f},
        {Bit(0) | Bit(4), -1, 0.0f},
        {0u, -1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << std::hex << c.mask);
        std::optional<RaycastHit> hit = world.Raycast({0, 0, 0}, {0, 0, 1}, c.mask);
        if (c.expected < 0) {
            EXPECT_FALSE(hit);
            // Leaves before ids is indexed with -1.
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->body, ids[c.expected]);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along +z, so the hit's z equals its distance, and
        // the face it meets points back along -z.
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit->point.x, 0.0f, 1e-3f);
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    }
}

TEST_F(PhysicsRaycastRow, DirectionLengthDoesNotMatterAndZeroDirectionHitsNothing)
{
    // Distance is in world units, not in multiples of the direction: a vector 250 long still gives
    // 14.
    std::optional<RaycastHit> hit = world.Raycast({0, 0, 0}, {0, 0, 250}, Bit(3));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 14.0f, 1e-3f);
    // All four boxes lie ahead of this origin, so only the unusable direction can explain the lack
    // of a hit.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, NAN}));
}

TEST(PhysicsRaycast, StartingInsideABodySkipsItAndFindsTheNext)
{
    // The start point is about 0.37 from the centre, inside each of the four shapes. The next box
    // has its front face at z = 9, and 9 - 0.1 gives 8.9.
    for (ShapeKind kind : {ShapeKind::Box, ShapeKind::Sphere, ShapeKind::Capsule, ShapeKind::Cylinder}) {
        SCOPED_TRACE(int(kind));
        PhysicsWorld world;
        BodyDesc around = BoxBody(BodyKind::Static, {0, 0, 0}, glm::vec3(2));
        around.shape.kind = kind;
        around.shape.radius = 1.0f;
        around.shape.height = 3.0f;
        world.AddBody(around);
        BodyId behind = world.AddBody(BoxBody(BodyKind::Static, {0, 0, 10}, glm::vec3(2)));
        std::optional<RaycastHit> hit = world.Raycast({0.3f, 0.2f, 0.1f}, {0, 0, 1});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->body, behind);
        EXPECT_NEAR(hit->distance, 8.9f, 1e-3f);
    }
}

TEST_F(PhysicsRaycastRow, RemovedBodyIsNotHitAndMovedBodyIsHitAtItsNewPlaceBeforeAnyStep)
{
    world.RemoveBody(ids[0]);
    // Parks the three bodies away from the ray, then brings them back one at a time, so each is
    // the only possible hit. The front face at 7 - 1 gives the distance 6.
    for (BodyId moved : {ids[1], ids[2], ids[3]})
        world.SetTransform(moved, {30, 0, 7}, glm::quat(1, 0, 0, 0));
    for (BodyId moved : {ids[1], ids[2], ids[3]}) {
        world.SetTransform(moved, {0, 0, 7}, glm::quat(1, 0, 0, 0));
        std::optional<RaycastHit> hit = world.Raycast({0, 0, 0}, {0, 0, 1});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->body, moved);
        EXPECT_NEAR(hit->distance, 6.0f, 1e-3f);
        world.SetTransform(moved, {30, 0, 7}, glm::quat(1, 0, 0, 0));
    }
    // With everything parked, a hit here would mean that a body was still found at a place it had
    // left.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST(PhysicsRaycast, HitsFarAwayBodiesWithTheirUserData)
{
    PhysicsWorld world;
    world.AddBody(BoxBody(BodyKind::Static, {0, -0.5f, 20000}, {100, 1, 100}, 42));
    // From a height of 10000, falling 1 for every 2 forward, the ray reaches y = 0 at z = 20000,
    // the middle of the slab's top.
    std::optional<RaycastHit> hit = world.Raycast({0, 10000, 0}, {0, -1, 2});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userData, 42u);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-2f);
    // Neighbouring floats near 20000 are about 0.002 apart, so the 1e-3 used elsewhere would be
    // finer than the numbers can express.
    EXPECT_NEAR(hit->point.z, 20000.0f, 2e-2f);
    EXPECT_NEAR(hit->distance, std::sqrt(10000.0f * 10000.0f + 20000.0f * 20000.0f), 2e-2f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
}

TEST(PhysicsRaycast, SeesRotationScaleAndCentreOffsetOfEveryShape)
{
    struct Case {
        const char* name;
        BodyDesc body;
        glm::vec3 origin;
        glm::vec3 direction;
        glm::vec3 point;
    };
    // Turned by 90 degrees, the box reaches z = -2; with the rotation ignored the ray would meet
    // it at -0.5.
    BodyDesc rotatedBox = BoxBody(BodyKind::Static, {0, 0, 0}, {4, 1, 1});
    rotatedBox.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));  // long side along z
    BodyDesc scaledBox = BoxBody(BodyKind::Static, {0, 0, 0}, {1, 1, 1});
    scaledBox.scale = {1, 3, 1};
    // Scale applies to the centre offset as well as the size: the box is 3 tall around y = 3, so
    // its top is at 4.5.
    scaledBox.shape.center = {0, 1, 0};  // centre at y = 3 after scaling
    BodyDesc sphere = test::SphereBody(BodyKind::Static, {0, 2, 0}, 1.0f);
    sphere.scale = glm::vec3(2);
    BodyDesc capsule = test::CapsuleBody(BodyKind::Kinematic, {1, 0, 0}, 0.5f, 3.0f);
    BodyDesc cylinder = BoxBody(BodyKind::Static, {0, 0, 0}, glm::vec3(1));
    // The size of 1 stays in the description but must not count for a cylinder: the ray down at x
    // = 3 hits only if the radius of 4 is used.
    cylinder.shape.kind = ShapeKind::Cylinder;
    cylinder.shape.radius = 4.0f;
    cylinder.shape.height = 2.0f;
    const Case cases[] = {
        {"rotated box", rotatedBox, {0, 0, -10}, {0, 0, 1}, {0, 0, -2}},
        {"scaled offset box", scaledBox, {0, 10, 0}, {0, -1, 0}, {0, 4.5f, 0}},
        {"scaled sphere", sphere, {0, 2, -10}, {0, 0, 1}, {0, 2, -2}},
        {"capsule tip", capsule, {1, 10, 0}, {0, -1, 0}, {1, 1.5f, 0}},
        {"capsule side", capsule, {-10, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}},
        {"cylinder top", cylinder, {3, 10, 0}, {0, -1, 0}, {3, 1, 0}},
        {"cylinder side", cylinder, {0, 0.5f, -10}, {0, 0, 1}, {0, 0.5f, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case, since the shapes overlap near the origin and would hide one
        // another.
        PhysicsWorld world;
        world.AddBody(c.body);
        std::optional<RaycastHit> hit = world.Raycast(c.origin, c.direction);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->point.x, c.point.x, 2e-3f);
        EXPECT_NEAR(hit->point.y, c.point.y, 2e-3f);
        EXPECT_NEAR(hit->point.z, c.point.z, 2e-3f);
        EXPECT_NEAR(hit->distance, glm::length(c.point - c.origin), 2e-3f);
    }
}

TEST(PhysicsRaycast, SeesAScaleSetAfterCreation)
{
    PhysicsWorld world;
    BodyId box = world.AddBody(BoxBody(BodyKind::Static, {0, 0, 0}, glm::vec3(1)));
    // Scaling grows the box both ways from its centre: 4 tall puts the top at y = 2, while the
    // position stays at 0.
    world.SetScale(box, {1, 4, 1});
    std::optional<RaycastHit> hit = world.Raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 2.0f, 1e-3f);
    EXPECT_NEAR(world.GetTransform(box).position.y, 0.0f, 1e-6f);
}

}  // namespace
}  // namespace bf
