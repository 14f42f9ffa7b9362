#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/RealStrokes.h"
#include "flow/GameManager.h"
#include "platform/render/DrawnView.h"
#include "support/SceneTestContext.h"

namespace bf {
namespace {

// The game's own scene file, first level, with a straight stroke between the island centres: the
// pointer goes down over the player's island and up over the enemy island.
TEST(BridgeRealScene, AStrokeFromThePlayersIslandEndsInBattleWithTheEnemyEndFirst)
{
    SceneTestContext::Options options;
    options.level = 0;
    SceneTestContext ctx(std::string(BF_CONTENT_DIR) + "/scene.json", options);
    ctx.Simulate(2.1f);
    GameManager& m = ctx.Manager();
    ASSERT_TRUE(m.playerIsland && m.enemyIsland);
    const glm::vec3 from = m.playerIsland->transform.GetPosition();
    const glm::vec3 to = m.enemyIsland->transform.GetPosition();

    std::vector<glm::vec3> stroke;
    constexpr int kSamples = 48;
    for (int i = 0; i <= kSamples; ++i) {
        stroke.push_back(from + (to - from) * (float(i) / float(kSamples)));
    }
    // A finger held 15 frames on each sample, so the spacing delay never decides where points go;
    // the release is a step of its own, to look at the drawing before it.
    ctx.PointerDown(ctx.ScreenOf(stroke.front()));
    ctx.Step();
    for (size_t i = 1; i < stroke.size(); ++i) {
        for (int f = 0; f < 15; ++f) {
            ctx.PointerMove(ctx.ScreenOf(stroke[i]));
            ctx.Step();
        }
    }
    ASSERT_EQ(m.camState, CameraState::Draw);
    ASSERT_GE(m.points.size(), 10u);
    const std::vector<glm::vec3> drawn = m.points;

    ctx.PointerUp(ctx.ScreenOf(stroke.back()));
    ctx.Step();
    EXPECT_TRUE(m.isEnemyStartedMoving);
    EXPECT_EQ(m.camState, CameraState::Battle);
    ASSERT_FALSE(m.points.empty());
    // Drawn from the player's side, so the path was turned round: element 0 is the enemy end.
    EXPECT_LT(glm::distance(m.points.front(), to), glm::distance(m.points.front(), from));
    EXPECT_LT(glm::distance(m.points.back(), from), glm::distance(m.points.back(), to));
    EXPECT_LT(glm::distance(drawn.front(), from), glm::distance(drawn.back(), from));
}

// The press starts the blend to the draw camera; the points laid while it runs land where the finger
// was on the picture the player saw, not where either camera would have put them.
TEST(BridgeRealScene, PointsLaidDuringACameraBlendLandUnderTheFinger)
{
    SceneTestContext::Options options;
    options.level = 0;
    SceneTestContext ctx(std::string(BF_CONTENT_DIR) + "/scene.json", options);
    GameManager& m = ctx.Manager();
    ASSERT_TRUE(ctx.StepUntil([&] { return m.camState == CameraState::Gameplay; }, 5.0f));
    ctx.Simulate(1.0f);
    const std::vector<glm::vec3> way = realstrokes::PlannedWay(ctx);
    ASSERT_GE(way.size(), 2u);
    Scene& scene = ctx.GetScene();
    ctx.PointerDown(ctx.ScreenOf(way.front()));
    ctx.Step();
    int checked = 0;
    for (int k = 1; k <= 12 && DrawnView::Of(scene)->IsBlending(); ++k) {
        const CameraParams seen = *DrawnView::Current(scene);
        const glm::vec2 finger = ctx.ScreenOf(realstrokes::Along(way, 0.05f * float(k)));
        const size_t before = m.points.size();
        ctx.PointerMove(finger);
        ctx.Step();
        if (m.points.size() == before) {
            continue;
        }
        const glm::vec3 laid = m.points.back();
        EXPECT_LT(glm::distance(glm::vec2(WorldToScreenPoint(seen, scene.screenSize, laid)), finger), 0.5f);
        // Cast through the draw camera instead, the first would have landed well away from the finger.
        const Camera* draw = m.drawCam->GetComponent<Camera>();
        if (checked == 0) {
            EXPECT_GT(glm::distance(glm::vec2(draw->WorldToScreenPoint(laid)), finger), 10.0f);
        }
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

}  // namespace
}  // namespace bf
