#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/RealStrokes.h"
#include "flow/GameManager.h"
#include "support/SceneTestContext.h"

namespace bf {
namespace {

using realstrokes::PlannedWay;
using realstrokes::Stroke;

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";
constexpr int kLevels = 24;

// A stroke that lasts 0.4 s at 60 frames a second, or 0.8 s at 30, lays its ten points and holds; a
// flick of 0.15 s or less lays too few, even at the desktop's 300 frames a second, and a tap none.
TEST(BriskStroke, OrdinaryStrokesHoldAndFlicksDoNotOnEveryLevel)
{
    struct Case {
        const char* name;
        int fps;
        float seconds;  // from the press to the release; 0 for a tap
        bool holds;
    };
    const Case cases[] = {
        {"0.4 s at 60 fps", 60, 0.4f, true},  {"0.8 s at 30 fps", 30, 0.8f, true},
        {"0.15 s at 60 fps", 60, 0.15f, false}, {"0.15 s at 30 fps", 30, 0.15f, false},
        {"0.15 s at 300 fps", 300, 0.15f, false},
        {"a tap", 60, 0.0f, false},
    };
    for (int level = 0; level < kLevels; ++level) {
        for (const Case& c : cases) {
            SCOPED_TRACE("level " + std::to_string(level + 1) + ", " + c.name);
            SceneTestContext::Options options;
            options.level = level;
            options.dt = 1.0f / float(c.fps);
            SceneTestContext ctx(kScene, options);
            GameManager& m = ctx.Manager();
            ASSERT_TRUE(ctx.StepUntil([&] { return m.camState == CameraState::Gameplay; }, 5.0f));
            ctx.Simulate(0.8f);  // the view has settled on the gameplay camera
            const std::vector<glm::vec3> way = PlannedWay(ctx);
            ASSERT_GE(way.size(), 2u);
            const int frames = int(std::floor(c.seconds * float(c.fps) + 1e-3f));
            size_t laid = 0;
            if (frames == 0) {
                ctx.PointerDown(ctx.ScreenOf(way.front()));
                ctx.PointerUp(ctx.ScreenOf(way.front()));
                ctx.Step();
            } else {
                laid = Stroke(ctx, way, frames);
            }
            EXPECT_EQ(m.isEnemyStartedMoving, c.holds) << laid << " points laid";
        }
    }
}

}  // namespace
}  // namespace bf
