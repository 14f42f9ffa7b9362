#include <map>
#include <string>

#include <gtest/gtest.h>

#include "bot/Autoplay.h"
#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "support/SceneTestContext.h"
#include "towers/ShooterCore.h"
#include "towers/ShotTell.h"

namespace bf {
namespace {

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";
constexpr int32_t kLevelWithTowersOnBothSides = 5;

// A real battle with towers on both islands: every tower's tell shows only in the last of its
// reloads, swells as the shot nears and stands full in the frame before each shot that followed a
// reload. The first shot at a fresh target comes without a reload and without a tell.
TEST(ShotTell, ShowsInTheLastOfEachReloadAndIsFullAsTheShotComes)
{
    SceneTestContext::Options options;
    options.level = kLevelWithTowersOnBothSides;
    SceneTestContext ctx(kScene, options);
    AutoplayOptions botOptions;
    botOptions.levelsToWin = 1;
    Autoplay bot(botOptions);
    Scene& scene = ctx.GetScene();
    GameManager& m = ctx.Manager();

    struct Watch {
        float lastShare = 0.0f;
        bool lastFired = false;
        int toldShots = 0;
    };
    std::map<const ShotTell*, Watch> watches;
    int tellFrames = 0;
    for (int i = 0; i < 60 * 90 && !m.isGameOver; ++i) {
        bot.BeforeFrame(scene);
        ctx.Step();
        bot.AfterFrame(scene);
        if (!m.isEnemyStartedMoving) {
            continue;
        }
        for (const auto& o : scene.Objects()) {
            const auto* tell = o->GetComponent<ShotTell>();
            const auto* shooter = o->GetComponent<ShooterCore>();
            if (!tell || !shooter || o->IsTemplate() || !o->ActiveInHierarchy()) {
                continue;
            }
            Watch& w = watches[tell];
            const float share = tell->Share();
            EXPECT_EQ(tell->tell->ActiveSelf(), share > 0.0f) << o->name;
            if (share > 0.0f) {
                ++tellFrames;
                const float left = shooter->isFired ? shooter->shootDelay - shooter->shootTimer : 0.0f;
                EXPECT_LE(left, tell->leadSeconds + 1e-4f) << "only in the last of the reload";
            }
            // A shot this frame after a reload: the shooter was ready (not fired) in the frame before.
            const bool shot = shooter->isFired && shooter->shootTimer == 0.0f && !w.lastFired;
            if (shot && w.lastShare > 0.0f) {
                ++w.toldShots;
                EXPECT_GE(w.lastShare, 0.99f) << "full as the shot comes";
            }
            w.lastShare = share;
            w.lastFired = shooter->isFired;
        }
    }
    ASSERT_FALSE(watches.empty()) << "the level's towers carry a tell";
    EXPECT_GT(tellFrames, 0);
    int told = 0;
    for (const auto& [tell, w] : watches) {
        told += w.toldShots;
    }
    EXPECT_GT(told, 0) << "some shot followed a reload, and was told";
}

}  // namespace
}  // namespace bf
