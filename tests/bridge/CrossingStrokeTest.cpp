#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bot/StrokePlanner.h"
#include "bridge/RealStrokes.h"
#include "flow/GameManager.h"
#include "support/SceneTestContext.h"

namespace bf {
namespace {

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";
constexpr int kLevels = 24;
constexpr int kStrokeFrames = 120;  // two seconds from island to island: a careful finger

SceneTestContext::Options LevelOptions(int level)
{
    SceneTestContext::Options options;
    options.level = level;
    return options;
}

void Settle(SceneTestContext& ctx)
{
    GameManager& m = ctx.Manager();
    ASSERT_TRUE(ctx.StepUntil([&] { return m.camState == CameraState::Gameplay; }, 5.0f));
    ctx.Simulate(0.8f);
}

// Over every level, a straight stroke across each of its obstacles (a hole, a channel, a reef) is
// washed away where it reaches the water, before the finger lets go; none ends in a march.
TEST(CrossingStroke, AStraightStrokeAcrossEachObstacleIsWashedAway)
{
    int levelsWithObstacles = 0;
    for (int level = 0; level < kLevels; ++level) {
        std::vector<StrokePlanner::Stroke> strokes;
        {
            SceneTestContext ctx(kScene, LevelOptions(level));
            Settle(ctx);
            std::optional<StrokePlanner> planner = StrokePlanner::Survey(ctx.GetScene(), ctx.Manager());
            ASSERT_TRUE(planner);
            strokes = planner->CrossingStrokes();
        }
        levelsWithObstacles += strokes.empty() ? 0 : 1;
        for (size_t i = 0; i < strokes.size(); ++i) {
            SCOPED_TRACE("level " + std::to_string(level + 1) + ", obstacle " + std::to_string(i + 1));
            SceneTestContext ctx(kScene, LevelOptions(level));
            Settle(ctx);
            GameManager& m = ctx.Manager();
            const std::vector<glm::vec3>& way = strokes[i].path;
            ctx.PointerDown(ctx.ScreenOf(way.front()));
            ctx.Step();
            bool washed = false;
            for (int k = 1; k < kStrokeFrames && !washed; ++k) {
                ctx.PointerMove(ctx.ScreenOf(realstrokes::Along(way, float(k) / float(kStrokeFrames))));
                ctx.Step();
                washed = !m.isMouseDown;
            }
            EXPECT_TRUE(washed) << "the finger reached the enemy island with " << m.pointPrefabs.size() << " points down";
            EXPECT_EQ(ctx.CountLog("Drawing discarded: it crossed water"), 1u);
            ctx.PointerUp(ctx.ScreenOf(way.back()));
            ctx.Step();
            EXPECT_FALSE(m.isEnemyStartedMoving);
            EXPECT_EQ(m.camState, CameraState::Gameplay);
        }
    }
    // The first level is open water-side all the way; most later ones have something in the way (the
    // fifth winds round bays that no straight stroke from island to island can reach).
    EXPECT_GE(levelsWithObstacles, kLevels - 3);
}

}  // namespace
}  // namespace bf
