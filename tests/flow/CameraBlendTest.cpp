#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/RealStrokes.h"
#include "flow/GameManager.h"
#include "platform/render/DrawnView.h"
#include "support/SceneTestContext.h"

namespace bf {
namespace {

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";
constexpr int kLevels = 12;
constexpr float kMaxIslandStepPixels = 12.0f;

// Watches where the two islands are seen, frame by frame, and keeps the largest step either makes
// between two frames while it is on screen in both.
class IslandWatch {
public:
    explicit IslandWatch(SceneTestContext& ctx) : ctx(ctx) {}

    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            ctx.Step();
            Look();
        }
    }
    template <class F>
    bool StepUntil(F done, float maxSeconds)
    {
        for (int i = 0; i < int(maxSeconds / ctx.Dt()); ++i) {
            if (done()) {
                return true;
            }
            Step();
        }
        return done();
    }
    // Until the view has stood still on its camera for a few frames.
    void Settle()
    {
        StepUntil([&] { return !DrawnView::Of(ctx.GetScene())->IsBlending(); }, 5.0f);
        Step(3);
    }

    void Look()
    {
        GameManager& m = ctx.Manager();
        const Object* islands[] = {m.playerIsland.Get(), m.enemyIsland.Get()};
        for (int i = 0; i < 2; ++i) {
            if (!islands[i]) {
                seen[i] = false;
                continue;
            }
            const glm::vec3 s = DrawnView::WorldToScreenPoint(ctx.GetScene(), islands[i]->transform.GetPosition());
            const glm::vec2 size = ctx.GetScene().screenSize;
            const bool onScreen = s.z > 0.0f && s.x >= 0.0f && s.y >= 0.0f && s.x <= size.x && s.y <= size.y;
            if (onScreen && seen[i]) {
                const float step = glm::distance(glm::vec2(s), last[i]);
                byChange[change] = std::max(byChange[change], step);
                if (step > largest) {
                    largest = step;
                    where = change;
                }
            }
            seen[i] = onScreen;
            last[i] = glm::vec2(s);
        }
    }

    std::string change = "start";
    float largest = 0.0f;
    std::string where;
    std::map<std::string, float> byChange;

private:
    SceneTestContext& ctx;
    bool seen[2] = {false, false};
    glm::vec2 last[2]{};
};

// Every camera change of a level, as a player meets them: the opening switch to the gameplay camera,
// a press on the island (draw camera) and a tap's discard (gameplay again), a stroke that holds
// (battle), then the win or the loss.
TEST(CameraBlend, IslandsMoveAtMostTwelvePixelsAFrameInEveryCameraChange)
{
    float largest = 0.0f;
    std::string worst;
    std::map<std::string, float> byChange;
    for (int level = 0; level < kLevels; ++level) {
        for (const bool win : {true, false}) {
            SCOPED_TRACE("level " + std::to_string(level + 1) + (win ? ", won" : ", lost"));
            SceneTestContext::Options options;
            options.level = level;
            SceneTestContext ctx(kScene, options);
            GameManager& m = ctx.Manager();
            IslandWatch watch(ctx);
            watch.change = "start to gameplay";
            ASSERT_TRUE(watch.StepUntil([&] { return m.camState == CameraState::Gameplay; }, 5.0f));
            watch.Settle();

            watch.change = "press";
            const std::vector<glm::vec3> way = realstrokes::PlannedWay(ctx);
            ASSERT_GE(way.size(), 2u);
            ctx.PointerDown(ctx.ScreenOf(way.front()));
            watch.Step();
            ASSERT_EQ(m.camState, CameraState::Draw);
            watch.Settle();
            watch.change = "discard";
            ctx.PointerUp(ctx.ScreenOf(way.front()));
            watch.Step();
            ASSERT_EQ(m.camState, CameraState::Gameplay);
            watch.Settle();

            watch.change = "press and battle";
            ctx.PointerDown(ctx.ScreenOf(way.front()));
            watch.Step();
            for (int k = 1; k < 120; ++k) {
                ctx.PointerMove(ctx.ScreenOf(realstrokes::Along(way, float(k) / 120.0f)));
                watch.Step();
            }
            ctx.PointerUp(ctx.ScreenOf(way.back()));
            watch.Step();
            ASSERT_EQ(m.camState, CameraState::Battle);
            watch.Settle();

            watch.change = win ? "win" : "fail";
            if (win) {
                m.enemies.clear();  // as if the last of them had just fallen
                m.CheckGameStatus();
                ASSERT_TRUE(watch.StepUntil([&] { return m.camState == CameraState::LevelWin; }, 1.0f));
            } else {
                m.LevelFailed();
                ASSERT_EQ(m.camState, CameraState::LevelFail);
            }
            watch.Settle();
            if (watch.largest > largest) {
                largest = watch.largest;
                worst = "level " + std::to_string(level + 1) + ", " + watch.where;
            }
            for (const auto& [change, step] : watch.byChange) {
                byChange[change] = std::max(byChange[change], step);
            }
            EXPECT_LE(watch.largest, kMaxIslandStepPixels) << "in the change: " << watch.where;
        }
    }
    RecordProperty("largestIslandStepPixels", std::to_string(largest) + " (" + worst + ")");
    std::printf("largest island step: %.1f px (%s); by change:", double(largest), worst.c_str());
    for (const auto& [change, step] : byChange) {
        std::printf(" %s %.1f,", change.c_str(), double(step));
    }
    std::printf("\n");
}

// Without blends every change would be a cut: the same run with the blend times scaled to nothing
// shows the jumps the blends smooth away.
TEST(CameraBlend, WithoutBlendsThePressMovesTheIslandsInOneJump)
{
    SceneTestContext::Options options;
    options.level = 0;
    SceneTestContext ctx(kScene, options);
    GameManager& m = ctx.Manager();
    // After the first frame, where the controller's start applies the stored reduced-motion choice.
    ctx.Step();
    DrawnView::Of(ctx.GetScene())->SetBlendTimeScale(0.0f);
    IslandWatch watch(ctx);
    ASSERT_TRUE(watch.StepUntil([&] { return m.camState == CameraState::Gameplay; }, 5.0f));
    watch.Step(3);
    watch.largest = 0.0f;
    ctx.PointerDown(ctx.ScreenOf(m.playerIsland->transform.GetPosition()));
    watch.Step(3);
    EXPECT_GT(watch.largest, 2.0f * kMaxIslandStepPixels);
}

}  // namespace
}  // namespace bf
