/*
 * Plays the twelve-level campaign twice with the bot, once with normal camera motion and once with
 * reduced motion, and judges the battle camera by two measures. The share of battle frames with
 * the army in view comes from the bot's own attempt records, summed per level; the camera's travel
 * is measured here, frame by frame, while the campaign runs. Both runs must finish before the last
 * checks, which compare their travel.
 */
#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "bot/Autoplay.h"
#include "flow/GameManager.h"
#include "flow/PlayerSettings.h"
#include "platform/core/Scene.h"
#include "support/Fixtures.h"
#include "support/SceneTestContext.h"

namespace bf {
namespace {

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";
constexpr double kMaxCampaignSeconds = 3600.0;
constexpr float kMinFramedShare = 0.95f;

// Looked up afresh on each frame, because a retry reloads the scene and a manager kept from before
// would no longer belong to it. Gives null when no object carries the tag or the object lacks the
// component.
GameManager* FindManager(Scene& scene)
{
    Object* o = scene.FindWithTag(GameManager::kTag);
    return o ? o->GetComponent<GameManager>() : nullptr;
}

struct CampaignFraming {
    std::map<int32_t, int64_t> battleFrames;  // per level shown, every attempt
    std::map<int32_t, int64_t> framedFrames;
    double cameraTravel = 0.0;  // world units the battle camera moved during battles
    int32_t won = 0;
};

// The bot plays the twelve levels at 540x960 and the battle camera's travel is summed as it goes.
CampaignFraming PlayCampaign(bool reducedMotion)
{
    // Declared before the scene context so that it is destroyed after it, and filled first so that
    // the setting is in the folder when the context is created.
    fixture::TempDir data;
    data.Store({{PlayerSettings::kReducedMotion, reducedMotion ? 1 : 0}});
    SceneTestContext::Options options;
    options.dataDir = data.Path();
    SceneTestContext ctx(kScene, options);
    AutoplayOptions botOptions;
    botOptions.levelsToWin = 12;
    botOptions.attemptsPerLevel = 5;
    Autoplay bot(botOptions);
    Scene& scene = ctx.GetScene();
    EXPECT_EQ(scene.screenSize, glm::vec2(540.0f, 960.0f));
    CampaignFraming out;
    glm::vec3 last(0.0f);
    bool inBattle = false;
    while (!bot.Done() && ctx.Time() < kMaxCampaignSeconds) {
        bot.BeforeFrame(scene);
        ctx.Step();
        bot.AfterFrame(scene);
        const GameManager* manager = FindManager(scene);
        const Object* cam = manager ? manager->battleCam.Get() : nullptr;
        const bool battle = cam && manager->isEnemyStartedMoving && !manager->isGameOver;
        if (battle) {
            const glm::vec3 at = cam->transform.GetPosition();
            // Movement counts only between two battle frames in a row. The first frame of a battle
            // just records the position, so the camera's jump from one battle to the next adds
            // nothing.
            if (inBattle) {
                out.cameraTravel += glm::distance(at, last);
            }
            last = at;
        }
        inBattle = battle;
    }
    for (const AttemptRecord& a : bot.Attempts()) {
        out.battleFrames[a.shownLevel + 1] += a.framing.BattleFrames();
        out.framedFrames[a.shownLevel + 1] += a.framing.FramedFrames();
    }
    out.won = bot.Won();
    return out;
}

// Every marching unit on screen in at least 95% of each level's battle frames, with the camera
// moving freely and with reduced motion, where it holds the whole bridge and moves less.
TEST(BattleFraming, KeepsEveryUnitOnScreenOnEveryLevelWithAndWithoutReducedMotion)
{
    CampaignFraming normal = PlayCampaign(false);
    CampaignFraming reduced = PlayCampaign(true);
    for (const auto& [name, run] : {std::pair<const char*, CampaignFraming*>{"normal", &normal},
                                    std::pair<const char*, CampaignFraming*>{"reduced motion", &reduced}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run->won, 12);
        ASSERT_EQ(run->battleFrames.size(), 12u);
        for (const auto& [level, frames] : run->battleFrames) {
            ASSERT_GT(frames, 0) << "level " << level;
            // Attempts at a level are pooled: 950 framed frames out of 1000 give 0.95, which just
            // passes.
            const double share = double(run->framedFrames[level]) / double(frames);
            EXPECT_GE(share, kMinFramedShare) << "level " << level << ": " << run->framedFrames[level] << " of "
                                              << frames;
        }
    }
    std::printf("battle camera travel over the campaign: %.1f units, %.1f with reduced motion\n", normal.cameraTravel,
                reduced.cameraTravel);
    EXPECT_GT(normal.cameraTravel, 0.0) << "the battle camera follows the fight";
    EXPECT_LT(reduced.cameraTravel, 0.6 * normal.cameraTravel)
        << "reduced motion: " << reduced.cameraTravel << " against " << normal.cameraTravel;
}

}  // namespace
}  // namespace bf
