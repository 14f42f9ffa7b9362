/*
 * Checks which of the controller's six camera objects is active in each camera state, and when the
 * opening switch to the gameplay camera happens. Two of the tests run the game frame by frame and
 * watch camState, while the third sets camState by hand and calls the camera update through the
 * probe. All three compare the six active flags through one helper.
 */
#include <gtest/gtest.h>

#include "flow/FlowTestSupport.h"
#include "platform/render/Camera.h"
#include "support/GameManagerProbe.h"

namespace bf {
namespace {

using namespace flowtest;

// The order is start, gameplay, draw, battle, win, fail, and every expected list below relies on
// it.
std::vector<bool> CameraActivity(GameManager& m)
{
    return {m.startCam->ActiveSelf(),  m.gameplayCam->ActiveSelf(), m.drawCam->ActiveSelf(),
            m.battleCam->ActiveSelf(), m.levelWinCam->ActiveSelf(),  m.levelFailCam->ActiveSelf()};
}

TEST(Camera, TheStartCameraStaysAsAuthoredUntilTheSwitchTime)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Step();
    GameManager& m = ctx.Manager();
    const std::vector<bool> authored{true, false, false, false, false, false};
    ASSERT_TRUE(ctx.StepUntil(
        [&] {
            // The flags are compared only while the state is still Start, so the frame that makes
            // the switch is not held to the authored set.
            if (m.camState == CameraState::Start) {
                EXPECT_EQ(CameraActivity(m), authored) << "at " << ctx.Time();
            }
            return m.camState != CameraState::Start;
        },
        3.0f));
    EXPECT_NEAR(ctx.Time(), m.gamplayCameraSwitchTime, 0.5 * ctx.Dt());
    EXPECT_EQ(CameraActivity(m), (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(&Camera::Main(ctx.GetScene())->GetObject(), m.gameplayCam.Get());
}

TEST(Camera, EachStateShowsExactlyItsCamera)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Step();
    GameManager& m = ctx.Manager();
    struct Case {
        CameraState state;
        std::vector<bool> active;
    };
    const Case cases[] = {
        {CameraState::Gameplay, {false, true, false, false, false, false}},
        {CameraState::Draw, {false, false, true, false, false, false}},
        {CameraState::Battle, {false, false, false, true, false, false}},
        {CameraState::LevelWin, {false, false, false, false, true, false}},
        {CameraState::LevelFail, {false, false, false, false, false, true}},
        // Nothing sets Start; applied anyway it leaves every camera off.
        {CameraState::Start, {false, false, false, false, false, false}},
    };
    // One manager runs through the cases in order, so each case must also switch off the camera
    // that the case before it left on.
    for (const Case& c : cases) {
        m.camState = c.state;
        GameManagerProbe::UpdateCamera(m);
        EXPECT_EQ(CameraActivity(m), c.active) << int(c.state);
    }
}

TEST(Camera, ADragStartedBeforeTheSwitchLosesItsDrawCamera)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Simulate(1.0f);
    GameManager& m = ctx.Manager();
    // A finger down on the player's island, held.
    ctx.PointerDown(ctx.ScreenOf(m.playerIsland->transform.GetPosition() + glm::vec3(0.0f, 1.0f, 0.0f)));
    ctx.Step();
    ASSERT_EQ(m.camState, CameraState::Draw) << "the press did not start a drawing";
    ASSERT_TRUE(m.drawCam->ActiveSelf());
    // The finger is never lifted, so a tap's discard cannot be what ends Draw here; the time check
    // ties it to the switch.
    ASSERT_TRUE(ctx.StepUntil([&] { return m.camState != CameraState::Draw; }, 2.0f));
    EXPECT_NEAR(ctx.Time(), m.gamplayCameraSwitchTime, 0.5 * ctx.Dt());
    EXPECT_EQ(m.camState, CameraState::Gameplay);
    EXPECT_EQ(CameraActivity(m), (std::vector<bool>{false, true, false, false, false, false}));
}

}  // namespace
}  // namespace bf
