#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bot/BridgeKeeping.h"
#include "bot/StrokePlanner.h"
#include "bridge/RealStrokes.h"
#include "flow/GameManager.h"
#include "platform/navigation/NavigationSystem.h"
#include "support/GameManagerProbe.h"
#include "support/SceneTestContext.h"

namespace bf {
namespace {

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";
constexpr int kReefLevel = 2;  // the third: a long reef across the middle, one way round it

struct RealLevel {
    explicit RealLevel(int level) : ctx(kScene, Options(level))
    {
        GameManager& m = ctx.Manager();
        EXPECT_TRUE(ctx.StepUntil([&] { return m.camState == CameraState::Gameplay; }, 5.0f));
        ctx.Simulate(0.8f);
    }
    static SceneTestContext::Options Options(int level)
    {
        SceneTestContext::Options o;
        o.level = level;
        return o;
    }
    SceneTestContext ctx;
};

// The bot's way across, at a careful finger's pace; the march begins at the release.
void DrawTheWayAcross(SceneTestContext& ctx)
{
    const std::vector<glm::vec3> way = realstrokes::PlannedWay(ctx);
    ASSERT_GE(way.size(), 2u);
    realstrokes::Stroke(ctx, way, 120);
    ASSERT_TRUE(ctx.Manager().isEnemyStartedMoving);
}

// Once a bridge holds, the armies walk a mesh of the islands and the bridge alone: none of them steps
// off it into the shallows, round a corner or out of the crowd's way.
TEST(BridgeWalkway, MarchingUnitsKeepToTheBridgeOnEveryLevel)
{
    for (int level = 0; level < 24; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        RealLevel r(level);
        GameManager& m = r.ctx.Manager();
        DrawTheWayAcross(r.ctx);
        NavigationSystem* nav = NavigationSystem::Of(r.ctx.GetScene());
        EXPECT_EQ(nav->ExcludedLayers(), m.layerMask) << "the shallows are out of the mesh";
        BridgeKeeping keeping;
        r.ctx.StepUntil([&] {
            keeping.Observe(r.ctx.GetScene(), m);
            return m.isGameOver;
        }, 40.0f);
        EXPECT_GT(keeping.MarchingFrames(), 1000);
        EXPECT_EQ(keeping.OffBridgeFrames(), 0);
    }
}

// The meter itself: a marching soldier put out on the shallows beside the bridge counts as off it, one
// standing on an island does not.
TEST(BridgeWalkway, AUnitOutOnTheShallowsCountsAsOffTheBridge)
{
    RealLevel r(0);
    GameManager& m = r.ctx.Manager();
    DrawTheWayAcross(r.ctx);
    r.ctx.Step(20);
    ASSERT_FALSE(m.players.empty());
    BridgeKeeping keeping;
    keeping.Observe(r.ctx.GetScene(), m);
    EXPECT_EQ(keeping.OffBridgeFrames(), 0);
    const int64_t before = keeping.MarchingFrames();
    ASSERT_GT(before, 0);
    // The first level's shallows run from x -4 to 4; the bridge is drawn near x 0.
    Object& soldier = *m.players.front();
    soldier.transform.SetPosition({3.5f, -0.3f, 0.0f});
    keeping.Observe(r.ctx.GetScene(), m);
    EXPECT_EQ(keeping.OffBridgeFrames(), 1);
    soldier.transform.SetPosition(m.playerIsland->transform.GetPosition() + glm::vec3(3.0f, 0.0f, -2.0f));
    keeping.Observe(r.ctx.GetScene(), m);
    EXPECT_EQ(keeping.OffBridgeFrames(), 1);
    EXPECT_GE(keeping.OffBridgeAnywhereFrames(), 2) << "counted apart, as off the bridge on land";
}

// A walkway that cannot join the islands by itself would leave both armies stranded; the shallows
// then stay in the mesh, as before there was a walkway.
TEST(BridgeWalkway, AWalkwayThatDoesNotJoinTheIslandsLeavesTheShallowsIn)
{
    RealLevel r(kReefLevel);
    GameManager& m = r.ctx.Manager();
    // Half a straight stroke: up to the reef, where the finger stops.
    const std::vector<glm::vec3> way = {m.playerIsland->transform.GetPosition(), glm::vec3(0.0f, 0.0f, -1.5f)};
    r.ctx.PointerDown(r.ctx.ScreenOf(way.front()));
    r.ctx.Step();
    for (int k = 1; k <= 60; ++k) {
        r.ctx.PointerMove(r.ctx.ScreenOf(realstrokes::Along(way, float(k) / 60.0f)));
        r.ctx.Step();
    }
    ASSERT_TRUE(m.isMouseDown);
    ASSERT_GE(m.pointPrefabs.size(), 5u);
    GameManagerProbe::LayWalkway(m, "EnemyIsland");
    EXPECT_EQ(NavigationSystem::Of(r.ctx.GetScene())->ExcludedLayers(), 0u);
    EXPECT_EQ(r.ctx.CountLog("Walkway: the bridge does not join the islands by itself"), 1u);
}

}  // namespace
}  // namespace bf
