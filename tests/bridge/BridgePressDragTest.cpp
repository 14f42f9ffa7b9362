#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/BridgeTestScene.h"

namespace bf {
namespace {

using bridgetest::BridgeScene;
using bridgetest::kScreenCentre;

const glm::vec3 kOnPlayerIsland{0.0f, 0.0f, -4.0f};

TEST(BridgePress, AcceptedPressStartsADrawingButLaysNoPoint)
{
    BridgeScene b;
    GameManager& m = b.M();
    ASSERT_EQ(m.camState, CameraState::Gameplay);
    const glm::vec2 at = b.Pixel({2.0f, 0.0f, -3.0f});
    b.Press(at);

    EXPECT_EQ(m.startedLand, "PlayerIsland");
    EXPECT_TRUE(m.isDrawStarted);
    EXPECT_TRUE(m.isMouseDown);
    EXPECT_TRUE(m.isDraw);
    EXPECT_EQ(m.mousePos, glm::vec3(at, 0.0f));
    EXPECT_EQ(m.camState, CameraState::Draw);
    EXPECT_TRUE(m.drawCam->ActiveSelf());
    EXPECT_FALSE(m.gameplayCam->ActiveSelf());
    EXPECT_FALSE(m.panelTutorial->ActiveSelf());
    ASSERT_TRUE(m.drawParticle->ActiveSelf());
    const glm::vec3 particle = m.drawParticle->transform.GetPosition();
    EXPECT_NEAR(particle.x, 2.0f, 0.05f);
    EXPECT_NEAR(particle.y, -1.0f, 1e-3f);  // one unit under the hit on the island's top
    EXPECT_NEAR(particle.z, -3.0f, 0.05f);

    // The pointer has not travelled since the press, so no frame lays a point.
    b.ctx.Step(30);
    EXPECT_TRUE(m.points.empty());
    EXPECT_TRUE(m.pointPrefabs.empty());
}

// A horizontal ray through the screen centre meets an island's side at exactly the camera's height,
// which puts the hit on the threshold to the last bit.
TEST(BridgePress, HitHeightMattersOnTheEnemyIslandOnly)
{
    struct Case {
        const char* island;
        float height;
        bool accepted;
    };
    const Case cases[] = {
        {"EnemyIsland", -0.22f, false},
        {"EnemyIsland", -0.2199f, true},
        {"EnemyIsland", -1.5f, false},
        {"PlayerIsland", -0.22f, true},
        {"PlayerIsland", -1.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.island) + " at " + std::to_string(c.height));
        BridgeScene b;
        GameManager& m = b.M();
        // From between the islands, facing the enemy island (+z) or the player's (-z).
        const float yaw = std::string(c.island) == "EnemyIsland" ? 0.0f : 180.0f;
        Object& camera = b.MainCameraObject();
        camera.transform.SetPosition({0.0f, c.height, 10.0f});
        camera.transform.SetRotation(EulerDegrees({0.0f, yaw, 0.0f}));
        const auto hit = b.CastThrough(kScreenCentre, m.palyerEnemyLandMask);
        ASSERT_TRUE(hit);
        ASSERT_EQ(hit->object->tag, c.island);
        // The threshold itself has to be met to the bit; elsewhere the last bit does not matter.
        if (c.height == -0.22f) {
            ASSERT_EQ(hit->point.y, c.height);
        } else {
            ASSERT_NEAR(hit->point.y, c.height, 1e-6f);
        }

        b.Press(kScreenCentre);
        EXPECT_EQ(m.isMouseDown, c.accepted);
        EXPECT_EQ(m.isDrawStarted, c.accepted);
        EXPECT_EQ(m.camState, c.accepted ? CameraState::Draw : CameraState::Gameplay);
        EXPECT_EQ(m.startedLand, c.accepted ? std::string(c.island) : std::string("Enemy"));
        EXPECT_EQ(m.panelTutorial->ActiveSelf(), !c.accepted);
    }
}

TEST(BridgePress, PressesOffTheIslandsAreIgnored)
{
    struct Case {
        const char* name;
        glm::vec3 world;
    };
    const Case cases[] = {
        {"over the draw area between the islands", {0.0f, 0.0f, 10.0f}},
        {"on the pier, an island-layer object without an island tag", {-8.0f, 1.0f, 10.0f}},
        {"on the rock, which only the draw layer holds", {8.0f, 1.0f, 10.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeScene b;
        GameManager& m = b.M();
        b.Press(b.Pixel(c.world));
        b.MoveTo(b.Pixel(c.world + glm::vec3(0.0f, 0.0f, 3.0f)));
        EXPECT_FALSE(m.isMouseDown);
        EXPECT_FALSE(m.isDrawStarted);
        EXPECT_EQ(m.camState, CameraState::Gameplay);
        EXPECT_TRUE(m.panelTutorial->ActiveSelf());
        EXPECT_FALSE(m.drawParticle->ActiveSelf());
        EXPECT_TRUE(m.points.empty());
    }
}

TEST(BridgeDrag, PointerTravelMustExceedTheSpacing)
{
    struct Case {
        glm::vec2 travel;  // pixels from the press
        bool placed;
    };
    const Case cases[] = {
        {{20.0f, 0.0f}, false},   {{0.0f, 20.0f}, false},  {{-12.0f, 16.0f}, false},
        {{20.01f, 0.0f}, true},   {{0.0f, 20.01f}, true},  {{0.0f, -20.01f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.travel.x) + ", " + std::to_string(c.travel.y));
        BridgeScene b;
        GameManager& m = b.M();
        const glm::vec2 press = b.Pixel(kOnPlayerIsland);
        b.Press(press);
        b.MoveTo(press + c.travel);
        EXPECT_EQ(m.points.size(), c.placed ? 1u : 0u);
        b.ctx.Step(30);  // holding still changes nothing
        EXPECT_EQ(m.points.size(), c.placed ? 1u : 0u);
    }
}

TEST(BridgeDrag, TravelCountsFromTheLastPlacement)
{
    BridgeScene b;
    GameManager& m = b.M();
    const glm::vec2 press = b.Pixel(kOnPlayerIsland);
    b.Press(press);
    const glm::vec2 first = press + glm::vec2(0.0f, 40.0f);
    b.MoveTo(first);
    ASSERT_EQ(m.points.size(), 1u);
    EXPECT_EQ(m.mousePos, glm::vec3(first, 0.0f));
    b.ctx.Step(30);  // the spacing delay runs out
    ASSERT_TRUE(m.isDraw);

    b.MoveTo(first + glm::vec2(0.0f, 20.0f));  // 60 from the press, but 20 from the point
    b.ctx.Step(5);
    EXPECT_EQ(m.points.size(), 1u);
    b.MoveTo(first + glm::vec2(-20.01f, 0.0f));  // back towards the press, 20.01 from the point
    EXPECT_EQ(m.points.size(), 2u);
}

TEST(BridgeDrag, PlacementLaysAPointAndTwoMeshObjects)
{
    BridgeScene b;
    GameManager& m = b.M();
    b.Press(b.Pixel(kOnPlayerIsland));
    const glm::vec2 at = b.Pixel({3.0f, 0.0f, 10.0f});
    b.MoveTo(at);

    ASSERT_EQ(m.points.size(), 1u);
    const glm::vec3 p = m.points[0];
    EXPECT_NEAR(p.x, 3.0f, 0.05f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 10.0f, 0.05f);
    ASSERT_EQ(m.pointPrefabs.size(), 1u);
    ASSERT_EQ(m.topBottomMeshList.size(), 1u);
    ASSERT_EQ(m.leftRighMeshList.size(), 1u);
    Object& point = *m.pointPrefabs[0];
    EXPECT_EQ(m.point, m.pointPrefabs[0]);
    EXPECT_NE(point.GetComponent<Point>(), nullptr);
    EXPECT_EQ(point.transform.GetPosition(), p);
    for (Object* o : {&point, m.topBottomMeshList[0].Get(), m.leftRighMeshList[0].Get()}) {
        EXPECT_EQ(o->transform.GetParent(), m.bridgeContainer.Get());
    }
    EXPECT_NE(m.topBottomMeshList[0], m.leftRighMeshList[0]);
    EXPECT_FALSE(bridgetest::MeshOf(m.topBottomMeshList[0]).isDrawn);
    EXPECT_EQ(m.drawParticle->transform.GetPosition(), p - glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(m.isDraw);
    EXPECT_EQ(m.timer, 0.0f);
    EXPECT_EQ(m.mousePos, glm::vec3(at, 0.0f));
}

// Frame times and delays that add up exactly in binary, so the expiry frame is known to the frame.
TEST(BridgeDrag, TheFrameInWhichTheDelayExpiresPlacesNothing)
{
    struct Case {
        float dt;
        float delay;
        int framesBetweenPlacements;
    };
    const Case cases[] = {
        {1.0f / 64.0f, 0.125f, 9},  // 8 frames of delay, the 8th only ends it, the 9th places
        {1.0f / 16.0f, 0.0625f, 2},
        {1.0f / 64.0f, 0.0f, 2},    // even without a delay the frame after a placement lays nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.dt) + ", delay " + std::to_string(c.delay));
        SceneTestContext::Options options;
        options.dt = c.dt;
        BridgeScene b(options);
        GameManager& m = b.M();
        m.delayTime = c.delay;
        glm::vec2 pointer = b.Pixel(kOnPlayerIsland);
        b.Press(pointer);

        // Keep moving far enough every frame, so that only the delay holds placements back.
        std::vector<int> placedAt;
        std::vector<bool> readyAfter;
        for (int frame = 0; frame < 40 && placedAt.size() < 3; ++frame) {
            const size_t before = m.points.size();
            pointer.y += 25.0f;
            b.MoveTo(pointer);
            readyAfter.push_back(m.isDraw);
            if (m.points.size() > before) {
                placedAt.push_back(frame);
            }
        }
        ASSERT_EQ(placedAt.size(), 3u);
        EXPECT_EQ(placedAt[0], 0);
        EXPECT_EQ(placedAt[1] - placedAt[0], c.framesBetweenPlacements);
        EXPECT_EQ(placedAt[2] - placedAt[1], c.framesBetweenPlacements);
        // The delay runs until the frame before the next placement, and ends in that frame.
        for (int frame = placedAt[0]; frame < placedAt[1] - 1; ++frame) {
            EXPECT_FALSE(readyAfter[size_t(frame)]) << "frame " << frame;
        }
        EXPECT_TRUE(readyAfter[size_t(placedAt[1] - 1)]);
    }
}

TEST(BridgeDrag, OnlyTheDrawAreaTakesPoints)
{
    struct Case {
        const char* name;
        glm::vec2 screen;
        bool placed;
    };
    BridgeScene probe;
    const Case cases[] = {
        {"the draw area", probe.Pixel({3.0f, 0.0f, 10.0f}), true},
        {"the rock on the draw layer", probe.Pixel({8.0f, 1.0f, 10.0f}), false},
        {"past the draw area's edge", {30.0f, 480.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeScene b;
        GameManager& m = b.M();
        b.Press(b.Pixel(kOnPlayerIsland));
        b.MoveTo(c.screen);
        b.ctx.Step(30);
        EXPECT_EQ(m.points.size(), c.placed ? 1u : 0u);
        EXPECT_TRUE(m.isMouseDown);
    }
}

}  // namespace
}  // namespace bf
