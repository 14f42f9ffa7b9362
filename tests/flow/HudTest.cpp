/*
 * Runs the level's opening HUD through a test scene: the tutorial hand, the start popup, the
 * frame-rate label and a world label that faces a camera. The tutorial and popup tests read
 * positions and the log after exact stretches of simulated time, so the Simulate calls within a
 * test add up and changing one shifts every later check. Positions to compare against are taken
 * from the scene's own marker objects, not written into the tests.
 */
#include <gtest/gtest.h>

#include "flow/DataManager.h"
#include "flow/FlowTestSupport.h"
#include "flow/lookAtCam.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "support/GameManagerProbe.h"

namespace bf {
namespace {

using namespace flowtest;

// Absorbs the float error of interpolated positions. The ASSERT_FALSE(Near(...)) guards use the
// same measure to show that two marks really lie apart; otherwise a hand or popup that never moved
// would pass.
bool Near(glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 0.01f; }

TEST(Tutorial, WithoutADragTheCycleRepeatsEveryThreeSeconds)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Step();
    GameManager& m = ctx.Manager();
    const glm::vec3 rest = m.hand->transform.GetPosition();
    const glm::vec3 strokeStart = m.handStartPos->transform.GetPosition();
    const glm::vec3 strokeEnd = m.handEndPos->transform.GetPosition();
    ASSERT_FALSE(Near(rest, strokeStart));
    // The first count allows one level line of whatever value, the second requires that line to
    // say 0. Each "isDrawStarted = " line marks the start of one tutorial cycle, so its count is
    // the number of cycles begun.
    EXPECT_EQ(ctx.CountLog("Level = "), 1u);
    EXPECT_EQ(ctx.CountLog("Level = 0"), 1u);
    EXPECT_EQ(ctx.CountLog("isDrawStarted = "), 1u);

    // One cycle: 0.5 s to the stroke's start, 2 s along it, 0.5 s resting at its end, then back.
    ctx.Simulate(0.5f);
    EXPECT_TRUE(Near(m.hand->transform.GetPosition(), strokeStart));
    ctx.Simulate(2.0f);
    EXPECT_TRUE(Near(m.hand->transform.GetPosition(), strokeEnd));
    // 2.95 s in all, just short of the cycle's end: the hand must still rest at the stroke's end
    // and no second cycle may have been logged.
    ctx.Simulate(0.45f);
    EXPECT_TRUE(Near(m.hand->transform.GetPosition(), strokeEnd));
    EXPECT_EQ(ctx.CountLog("isDrawStarted = "), 1u);
    ctx.Simulate(0.05f);  // 3.0 s: the jump back, and the next cycle begins from rest
    EXPECT_EQ(ctx.CountLog("isDrawStarted = "), 2u);
    EXPECT_TRUE(Near(m.hand->transform.GetPosition(), rest));

    ctx.Simulate(6.5f);  // 9.5 s
    // Cycles begin at 0, 3, 6 and 9 s, which makes four lines by 9.5 s, while the level line is
    // not repeated with them.
    EXPECT_EQ(ctx.CountLog("isDrawStarted = "), 4u);
    EXPECT_EQ(ctx.CountLog("Level = "), 1u);
}

// The flag is set in mid-cycle, so this shows that it stops the next cycle from starting and does
// not cut the running one short.
TEST(Tutorial, ADragOneSecondIntoACycleLetsItFinishAndEndsTheTutorial)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Step();
    GameManager& m = ctx.Manager();
    const glm::vec3 rest = m.hand->transform.GetPosition();
    const glm::vec3 strokeEnd = m.handEndPos->transform.GetPosition();
    ctx.Simulate(4.0f);  // 1 s into the second cycle
    ASSERT_EQ(ctx.CountLog("isDrawStarted = "), 2u);
    m.isDrawStarted = true;  // what the first accepted press does
    ctx.Simulate(1.5f);      // 5.5 s: the stroke still runs to its end
    EXPECT_TRUE(Near(m.hand->transform.GetPosition(), strokeEnd));
    ctx.Simulate(0.6f);  // past 6.0 s: back at rest, and no new cycle
    EXPECT_TRUE(Near(m.hand->transform.GetPosition(), rest));
    // Runs on to 10.1 s. Further cycles would have begun at 6 and 9 s, so a count still at 2
    // proves that neither did.
    ctx.Simulate(4.0f);
    EXPECT_TRUE(Near(m.hand->transform.GetPosition(), rest));
    EXPECT_EQ(ctx.CountLog("isDrawStarted = "), 2u);
}

// Four seconds reach into the second tutorial cycle, which must not log the counter again. The
// stored 5 also shows that the logged value comes from the data folder.
TEST(Tutorial, LogsTheLevelCounterOncePerScene)
{
    TempDataDir dir;
    dir.Store({{"level", 5}});
    SceneTestContext ctx(kThreeLevels, With().Data(dir.Path()));
    ctx.Simulate(4.0f);
    EXPECT_EQ(ctx.CountLog("Level = "), 1u);
    EXPECT_EQ(ctx.CountLog("Level = 5"), 1u);
}

TEST(Popup, SlidesInFromHalfASecondToOneSecond)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Step();
    GameManager& m = ctx.Manager();
    const glm::vec3 authored = m.popupGameStart->transform.GetPosition();
    const glm::vec3 shown = m.popUpPosition->transform.GetPosition();
    ASSERT_FALSE(Near(authored, shown));
    ctx.Simulate(0.49f);
    EXPECT_TRUE(Near(m.popupGameStart->transform.GetPosition(), authored));
    ctx.Simulate(0.26f);  // 0.75 s: half way, at an even pace
    EXPECT_TRUE(Near(m.popupPos, authored)) << "the resting place is saved when the slide begins";
    const glm::vec3 halfway = 0.5f * (authored + shown);
    // The slide lasts 0.5 s, so 5 % of its length is 0.025 s of movement: room for the frame grid,
    // but too little for a pace that eases in or out noticeably.
    EXPECT_LT(glm::length(m.popupGameStart->transform.GetPosition() - halfway),
              0.05f * glm::length(shown - authored));
    ctx.Simulate(0.25f);  // 1.0 s
    EXPECT_TRUE(Near(m.popupGameStart->transform.GetPosition(), shown));
    ctx.Simulate(1.0f);
    EXPECT_TRUE(Near(m.popupGameStart->transform.GetPosition(), shown));
}

TEST(Hud, TheFrameRateLabelKeepsItsTextUnlessItsRoutineRuns)
{
    // 1/64 is exact in binary, so the measured rate is a clean 64 and can't be mistaken for the 60
    // already in the label.
    SceneTestContext ctx(kThreeLevels, With().Dt(1.0f / 64.0f));
    ctx.Simulate(1.5f);
    GameManager& m = ctx.Manager();
    EXPECT_EQ(m.txtFPS->text, "FPS : 60") << "the level flow does not start the read-out";
    GameManagerProbe::StartShowFPS(m);
    EXPECT_EQ(m.txtFPS->text, "FPS : 64");
    // Blanking the label makes the next write visible even though the number is the same: nothing
    // at 0.9 s, the text again by 1.05 s.
    m.txtFPS->text = "";
    ctx.Simulate(0.9f);
    EXPECT_EQ(m.txtFPS->text, "");
    ctx.Simulate(0.15f);
    EXPECT_EQ(m.txtFPS->text, "FPS : 64") << "refreshed once a second";
}

TEST(Hud, AWorldLabelKeepsFacingTheCameraItStartedWith)
{
    nlohmann::json doc = LoadFixture();
    doc["objects"].push_back({{"name", "WorldLabel"},
                              {"position", {4.0, 3.0, 0.0}},
                              {"components",
                               {{{"type", "Canvas"}, {"mode", "WorldSpace"}},
                                {{"type", "lookAtCam"}},
                                {{"type", "Text"}, {"text", "3"}}}}});
    SceneTestContext ctx(doc.dump());
    ctx.Step(2);
    GameManager& m = ctx.Manager();
    Object* label = ctx.GetScene().FindByPath("/WorldLabel");
    ASSERT_NE(label, nullptr);
    auto* look = label->GetComponent<lookAtCam>();
    ASSERT_EQ(look->cam.Get(), m.startCam->GetComponent<Camera>());
    EXPECT_EQ(label->GetComponent<Canvas>()->worldCamera.Get(), look->cam.Get());
    // Cosine of the angle between the label's forward axis and the direction to the camera: 1 is
    // dead on, and 0.9999 allows about 0.8 degrees.
    auto facing = [&](Object& camera) {
        const glm::vec3 to = glm::normalize(camera.transform.GetPosition() - label->transform.GetPosition());
        return glm::dot(label->transform.Forward(), to);
    };
    EXPECT_GT(facing(*m.startCam), 0.9999f);
    // The label moves; it turns with it, still towards the start camera after the switch.
    label->transform.SetPosition({-5.0f, 1.0f, 4.0f});
    ctx.Simulate(2.5f);
    ASSERT_TRUE(m.gameplayCam->ActiveSelf());
    EXPECT_EQ(look->cam.Get(), m.startCam->GetComponent<Camera>());
    EXPECT_GT(facing(*m.startCam), 0.9999f);
}

}  // namespace
}  // namespace bf
