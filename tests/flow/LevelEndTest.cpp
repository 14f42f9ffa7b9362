/*
 * Ends levels by calling the controller's win and loss methods directly, without a battle, and
 * checks the flags, panels, cameras, stored counter and SDK calls that follow. Later tests restart
 * the scene or open a second context on the same data folder to see what survives. DataManager's
 * statics carry the level, the attempt and the pending replay across a reload, while only the
 * stored values reach a new process. A reload destroys the controller, so a GameManager reference
 * must be fetched again after Restart.
 */
#include <gtest/gtest.h>

#include "analytics/AnalyticsManager.h"
#include "flow/DataManager.h"
#include "flow/FlowTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/GameManagerProbe.h"

namespace bf {
namespace {

using namespace flowtest;

// Lets the level start finish: islands found, soldiers out, the start reported.
void PastLevelStart(SceneTestContext& ctx) { ctx.Simulate(0.5f); }

// Invokes the handler by the name a button would use. Both steps are needed: after the first the
// new scene exists but has not started, so its level, label and attempt can't be checked yet. A
// failed ASSERT here leaves only this helper, and the calling test goes on.
void Restart(SceneTestContext& ctx)
{
    ASSERT_TRUE(Button::Invoke(ctx.GetScene(), "GameManager.RestartGame"));
    ctx.Step();  // the reload happens at the end of this frame
    ctx.Step();  // the new scene's first frame: its scene start
}

// A win comes in two parts. The flags, the raised counter, its storing and the effect happen
// inside CheckGameStatus; the panel, the camera and the reports follow 0.2 s later. Storing first
// means that progress is kept even if the game goes away during that delay.
TEST(LevelEnd, WinRaisesAndStoresTheLevelBeforeTheSuccessPanel)
{
    SceneTestContext ctx(kThreeLevels);
    PastLevelStart(ctx);
    GameManager& m = ctx.Manager();
    // An empty enemy list is what CheckGameStatus takes for a win, so this level can be won with a
    // single call.
    ASSERT_TRUE(m.enemies.empty());
    m.CheckGameStatus();
    // At the moment of the win.
    EXPECT_TRUE(m.isGameOver);
    EXPECT_EQ(DataManager::level, 1);
    EXPECT_EQ(ctx.Stored("level"), 1);
    EXPECT_FALSE(DataManager::isLevelRestarting);
    EXPECT_TRUE(m.levelSuccessVFX->ActiveSelf());
    EXPECT_FALSE(m.panelLevelSuccess->ActiveSelf());
    EXPECT_TRUE(ctx.Calls("publisher", "LevelComplete").empty());
    const double wonAt = ctx.Time();

    ASSERT_TRUE(ctx.StepUntil([&] { return m.panelLevelSuccess->ActiveSelf(); }, 1.0f));
    // Half a frame of tolerance pins the panel to the frame nearest 0.2 s; one frame early or late
    // fails.
    EXPECT_NEAR(ctx.Time() - wonAt, 0.2, 0.5 * ctx.Dt());
    EXPECT_EQ(m.camState, CameraState::LevelWin);
    EXPECT_TRUE(m.levelWinCam->ActiveSelf());
    EXPECT_FALSE(m.startCam->ActiveSelf());
    const auto complete = ctx.Calls("publisher", "LevelComplete");
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_EQ(Arg(complete[0], "level"), 1) << "the completion carries the raised counter";
    EXPECT_EQ(Arg(complete[0], "attempt"), 1);
    EXPECT_EQ(Arg(complete[0], "score"), 10);
    const auto progression = ctx.Calls("game-analytics", "ProgressionEvent");
    ASSERT_FALSE(progression.empty());
    EXPECT_EQ(progression.back().args["status"], "complete");
    EXPECT_EQ(progression.back().args["parts"], nlohmann::json({"Level - 1", "Coins - 10"}));
}

// One entry left in the list blocks the win, so neither the flag nor the counter, in memory or
// stored, may move.
TEST(LevelEnd, AWinCheckWithEnemiesLeftDoesNothing)
{
    SceneTestContext ctx(kThreeLevels);
    PastLevelStart(ctx);
    GameManager& m = ctx.Manager();
    m.enemies.push_back(m.enemyIsland);  // any live object stands for a marching enemy
    m.CheckGameStatus();
    EXPECT_FALSE(m.isGameOver);
    EXPECT_EQ(DataManager::level, 0);
    EXPECT_EQ(ctx.Stored("level"), 0);
}

// The counter starts at zero: after one win it is 1, which shows the object "Level2" and the label
// "Level 2" but is reported as level 1. A restart after a win is no retry, hence attempt 1 and no
// LevelRestart call.
TEST(LevelEnd, WinThenRestartShowsTheNextLevelWithAFreshAttempt)
{
    SceneTestContext ctx(kThreeLevels);
    PastLevelStart(ctx);
    ctx.Manager().CheckGameStatus();
    // Past the 0.2 s delay, so the win's panel and reports are out before the scene is rebuilt.
    ctx.Simulate(0.3f);
    Restart(ctx);
    GameManager& m = ctx.Manager();
    EXPECT_EQ(LevelShown(m), "Level2");
    EXPECT_EQ(m.txtLevel->text, "Level 2");
    EXPECT_EQ(DataManager::attempt, 1);
    EXPECT_FALSE(m.isGameOver);
    EXPECT_TRUE(ctx.Calls("publisher", "LevelRestart").empty());
    ctx.Simulate(0.5f);
    const auto starts = ctx.Calls("publisher", "LevelStart");
    // The recorded calls outlast the reload: the first start belongs to the level just won, the
    // second to the one now shown.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(Arg(starts[1], "level"), 1);
    EXPECT_EQ(Arg(starts[1], "attempt"), 1);
}

// Unlike a win, a loss has no delay: panel, camera and both reports are checked without a frame in
// between. The counter stays at 0, and isLevelRestarting is raised for the restart to act on.
TEST(LevelEnd, LossShowsTheFailPanelAndReportsAtOnce)
{
    SceneTestContext ctx(kThreeLevels);
    PastLevelStart(ctx);
    GameManager& m = ctx.Manager();
    m.LevelFailed();
    EXPECT_TRUE(m.isGameOver);
    EXPECT_TRUE(DataManager::isLevelRestarting);
    EXPECT_EQ(m.camState, CameraState::LevelFail);
    EXPECT_TRUE(m.levelFailCam->ActiveSelf());
    EXPECT_TRUE(m.panelLevelFail->ActiveSelf());
    const auto fail = ctx.Calls("publisher", "LevelFail");
    ASSERT_EQ(fail.size(), 1u);
    EXPECT_EQ(Arg(fail[0], "level"), 0);
    EXPECT_EQ(Arg(fail[0], "attempt"), 1);
    EXPECT_EQ(ctx.Calls("game-analytics", "ProgressionEvent").back().args["status"], "fail");

    // Whichever end comes first holds.
    m.CheckGameStatus();
    m.LevelFailed();
    // Longer than the 0.2 s a win waits before showing its panel, so a win wrongly started by the
    // call above would be seen here.
    ctx.Simulate(0.5f);
    EXPECT_EQ(DataManager::level, 0);
    EXPECT_FALSE(m.panelLevelSuccess->ActiveSelf());
    EXPECT_EQ(ctx.Calls("publisher", "LevelFail").size(), 1u);
    EXPECT_TRUE(ctx.Calls("publisher", "LevelComplete").empty());
}

TEST(LevelEnd, LossWithoutAFailCameraKeepsTheCamera)
{
    nlohmann::json doc = LoadFixture();
    // Clears the controller's camera reference in the scene data before loading, so the missing
    // camera is met the way a scene without one would bring it.
    ControllerEntry(doc)["levelFailCam"] = nullptr;
    SceneTestContext ctx(doc.dump());
    // Waits for the switch to the gameplay camera, so that "keeps the camera" is checked against a
    // view other than the opening one.
    ctx.Simulate(2.5f);
    GameManager& m = ctx.Manager();
    ASSERT_EQ(m.camState, CameraState::Gameplay);
    m.LevelFailed();
    EXPECT_EQ(m.camState, CameraState::Gameplay);
    EXPECT_TRUE(m.gameplayCam->ActiveSelf());
    EXPECT_TRUE(m.panelLevelFail->ActiveSelf());
    EXPECT_EQ(ctx.Calls("publisher", "LevelFail").size(), 1u);
}

// The win comes first here and the loss second: once isGameOver is set, LevelFailed must not raise
// the replay flag, open its panel or send a report.
TEST(LevelEnd, WinAfterALossDoesNothing)
{
    SceneTestContext ctx(kThreeLevels);
    PastLevelStart(ctx);
    GameManager& m = ctx.Manager();
    m.CheckGameStatus();
    m.LevelFailed();
    EXPECT_FALSE(DataManager::isLevelRestarting);
    EXPECT_FALSE(m.panelLevelFail->ActiveSelf());
    EXPECT_TRUE(ctx.Calls("publisher", "LevelFail").empty());
}

// This handler ignores isGameOver, so it turns even a won level into a pending replay with the
// fail panel up. It leaves the camera alone and reports nothing.
TEST(LevelEnd, PlayerReachedTargetEndsAsALossWithoutReportOrCamera)
{
    SceneTestContext ctx(kThreeLevels);
    PastLevelStart(ctx);
    GameManager& m = ctx.Manager();
    m.CheckGameStatus();  // already won: it does not look
    ctx.Simulate(0.3f);
    ASSERT_EQ(m.camState, CameraState::LevelWin);
    // Counts the calls to every service together, taken after the win's delayed reports have gone
    // out, so that a rise could come only from the handler.
    const size_t callsBefore = ctx.Calls().size();
    ASSERT_TRUE(Button::Invoke(ctx.GetScene(), "GameManager.PlayerReachedTarget"));
    EXPECT_TRUE(m.isGameOver);
    EXPECT_TRUE(DataManager::isLevelRestarting);
    EXPECT_TRUE(m.panelLevelFail->ActiveSelf());
    EXPECT_EQ(m.camState, CameraState::LevelWin);
    EXPECT_EQ(ctx.Calls().size(), callsBefore);
}

TEST(LevelEnd, LossThenRestartReplaysTheSameLevelObjectWithTheAttemptRaised)
{
    // Past the last level the choice is random, so only the replay rule can bring the same one back.
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempDataDir dir;
        // With three levels in the scene, counter 7 lies past the last one. A single seed might
        // pick the lost level again by chance; four make that unlikely.
        dir.Store({{"level", 7}});
        SceneTestContext ctx(kThreeLevels, With().Seed(seed).Data(dir.Path()));
        PastLevelStart(ctx);
        // Copied as text because the level object and its manager are gone after the restart.
        const std::string lost = LevelShown(ctx.Manager());
        ctx.Manager().LevelFailed();
        ctx.Simulate(0.6f);

        Restart(ctx);
        GameManager& m = ctx.Manager();
        EXPECT_EQ(LevelShown(m), lost);
        EXPECT_EQ(m.txtLevel->text, "Level 8");
        EXPECT_EQ(DataManager::attempt, 2);
        EXPECT_FALSE(m.isGameOver);
        EXPECT_FALSE(m.panelLevelFail->ActiveSelf());
        // The retry is reported in the scene start, the level start 0.4 s later.
        const auto retry = ctx.Calls("publisher", "LevelRestart");
        ASSERT_EQ(retry.size(), 1u);
        EXPECT_EQ(Arg(retry[0], "level"), 7);
        EXPECT_EQ(Arg(retry[0], "attempt"), 2);
        EXPECT_EQ(Arg(retry[0], "score"), 10);
        // Restart has just run the new scene's first frame, so this is the moment of scene start
        // from which the 0.4 s are measured. The count of 2 includes the start reported before the
        // loss.
        const double restartedAt = ctx.Time();
        ASSERT_TRUE(ctx.StepUntil([&] { return ctx.Calls("publisher", "LevelStart").size() == 2; }, 1.0f));
        EXPECT_NEAR(ctx.Time() - restartedAt, 0.4, 0.5 * ctx.Dt());
        const auto start = ctx.Calls("publisher", "LevelStart").back();
        EXPECT_EQ(Arg(start, "level"), 7);
        EXPECT_EQ(Arg(start, "attempt"), 2);
    }
}

TEST(LevelEnd, RestartRebuildsTheSceneButKeepsTheAnalyticsInstance)
{
    SceneTestContext ctx(kThreeLevels);
    PastLevelStart(ctx);
    // A Ref tests false once its object is destroyed, which is how the old controller's end is
    // seen below. The analytics object must come through the same reload as the very same
    // instance.
    const Ref<GameManager> before = &ctx.Manager();
    const Ref<AnalyticsManager> analytics = AnalyticsManager::instance;
    ctx.Manager().LevelFailed();
    Restart(ctx);
    EXPECT_FALSE(before) << "the old controller outlived the reload";
    EXPECT_EQ(ctx.GetScene().LoadCount(), 2);
    EXPECT_EQ(AnalyticsManager::instance, analytics);
    ctx.Step();  // the copy the reloaded scene brought removes itself at the end of its first frame
    int analyticsManagers = 0;
    for (const auto& o : ctx.GetScene().Objects()) {
        analyticsManagers += o->GetComponent<AnalyticsManager>() ? 1 : 0;
    }
    EXPECT_EQ(analyticsManagers, 1);
    EXPECT_EQ(ctx.Calls("game-analytics", "Initialize").size(), 1u) << "services started again on reload";
}

// The replay flag and the raised attempt live only in memory. The first context is closed before
// the second opens the same folder, and FreshProcess stands for the program starting anew, so the
// loss leaves no trace: Level1, attempt 1, no retry reported.
TEST(LevelEnd, ANewProcessForgetsThePendingReplay)
{
    TempDataDir dir;
    {
        SceneTestContext first(kThreeLevels, With().Data(dir.Path()));
        PastLevelStart(first);
        first.Manager().LevelFailed();
        first.Step();
        ASSERT_TRUE(DataManager::isLevelRestarting);
    }
    SceneTestContext second(kThreeLevels, With().Data(dir.Path()).FreshProcess(true));
    second.Step();
    EXPECT_EQ(DataManager::attempt, 1);
    EXPECT_FALSE(DataManager::isLevelRestarting);
    EXPECT_EQ(LevelShown(second.Manager()), "Level1");
    EXPECT_TRUE(second.Calls("publisher", "LevelRestart").empty());
    second.Simulate(0.5f);
    const auto start = second.Calls("publisher", "LevelStart");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(Arg(start[0], "attempt"), 1);
}

// The counterpart for a win: the raised counter was stored, so the second context opens on Level2
// although the first was never restarted.
TEST(LevelEnd, ANewProcessKeepsTheStoredProgress)
{
    TempDataDir dir;
    {
        SceneTestContext first(kThreeLevels, With().Data(dir.Path()));
        PastLevelStart(first);
        first.Manager().CheckGameStatus();
        first.Step();
    }
    SceneTestContext second(kThreeLevels, With().Data(dir.Path()).FreshProcess(true));
    second.Step();
    EXPECT_EQ(DataManager::level, 1);
    EXPECT_EQ(LevelShown(second.Manager()), "Level2");
    EXPECT_EQ(second.Manager().txtLevel->text, "Level 2");
}

TEST(LevelEnd, StartGameHidesThePopup)
{
    SceneTestContext ctx(kThreeLevels);
    // The popup has finished sliding in by 1.0 s, so it is hidden from its shown place and not in
    // mid-slide.
    ctx.Simulate(1.2f);
    GameManager& m = ctx.Manager();
    ASSERT_TRUE(Button::Invoke(ctx.GetScene(), "GameManager.StartGame"));
    EXPECT_TRUE(m.isGameStarted);
    EXPECT_FALSE(m.popupGameStart->ActiveSelf());
}

}  // namespace
}  // namespace bf
