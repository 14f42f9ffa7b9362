#include <map>
#include <string>

#include <gtest/gtest.h>

#include "bot/Autoplay.h"
#include "flow/DataManager.h"
#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "support/Fixtures.h"
#include "support/SceneTestContext.h"

namespace bf {
namespace {

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";
constexpr double kMaxCampaignSeconds = 3600.0;

// A data folder holding stored progress, as an earlier run would have left it.
class StoredProgress : public fixture::TempDir {
public:
    explicit StoredProgress(const std::vector<std::pair<std::string, int32_t>>& values) { Store(values); }
};

// Steps the scene with the bot at the pointer until it is done or `until` holds.
template <class Until>
void Play(SceneTestContext& ctx, Autoplay& bot, Until until, double maxSeconds = kMaxCampaignSeconds)
{
    Scene& scene = ctx.GetScene();
    while (!bot.Done() && !until() && ctx.Time() < maxSeconds) {
        bot.BeforeFrame(scene);
        ctx.Step();
        bot.AfterFrame(scene);
    }
}

// The promise of the balance: from a fresh install the bot wins the first twelve levels, the first at
// its first attempt and none after more than five.
TEST(Autoplay, WinsTheFirstTwelveLevelsFromAFreshInstall)
{
    SceneTestContext ctx(kScene);
    AutoplayOptions options;
    options.levelsToWin = 12;
    options.attemptsPerLevel = 5;
    Autoplay bot(options);
    Play(ctx, bot, [] { return false; });

    ASSERT_TRUE(bot.Succeeded()) << "won " << bot.Won() << ", lost " << bot.Lost();
    std::map<int32_t, int32_t> attemptsToWin;
    int64_t marching = 0;
    int64_t offBridge = 0;
    for (const AttemptRecord& a : bot.Attempts()) {
        SCOPED_TRACE(a.Describe());
        marching += a.keeping.MarchingFrames();
        offBridge += a.keeping.OffBridgeFrames();
        EXPECT_FALSE(a.stuck);
        EXPECT_EQ(a.shownLevel + 1, a.level) << "the campaign shows its levels in order";
        if (a.won) {
            attemptsToWin[a.level] = a.attempt;
        }
    }
    ASSERT_EQ(attemptsToWin.size(), 12u);
    EXPECT_EQ(attemptsToWin[1], 1) << "level 1 is won at the first attempt";
    for (const auto& [level, attempts] : attemptsToWin) {
        EXPECT_LE(attempts, 5) << "level " << level;
    }
    EXPECT_EQ(ctx.Stored("level"), 12);
    EXPECT_EQ(ctx.Calls("publisher", "LevelComplete").size(), 12u);
    // Every stroke the bot planned kept to the draw area and held: none was washed away.
    EXPECT_EQ(ctx.CountLog("Drawing discarded"), 0u);
    // The armies keep to their bridges: under 1% of the marching unit-frames out on the water.
    ASSERT_GT(marching, 0);
    EXPECT_LT(double(offBridge), 0.01 * double(marching)) << offBridge << " of " << marching;
}

// A lost level: the bot waits for the fail panel, taps RETRY, and the same level comes back with the
// attempt raised, reported as a retry.
TEST(Autoplay, TapsRetryAfterALossAndTheSameLevelComesBack)
{
    StoredProgress progress({{"level", 10}, {"ArmyLevel", 0}, {"CoinInHand", 0}});
    SceneTestContext::Options options;
    options.dataDir = progress.Path();
    SceneTestContext ctx(kScene, options);
    AutoplayOptions botOptions;
    botOptions.levelsToWin = 1;
    botOptions.attemptsPerLevel = 2;
    Autoplay bot(botOptions);
    const int loadsBefore = ctx.GetScene().LoadCount();
    Play(ctx, bot, [&] { return ctx.GetScene().LoadCount() > loadsBefore; }, 120.0);

    ASSERT_EQ(bot.Attempts().size(), 1u);
    EXPECT_FALSE(bot.Attempts()[0].won) << "five soldiers cannot hold level 11";
    EXPECT_EQ(bot.Attempts()[0].level, 11);
    ASSERT_GT(ctx.GetScene().LoadCount(), loadsBefore) << "the restart reloaded the scene";
    ctx.Step();
    EXPECT_EQ(DataManager::attempt, 2);
    EXPECT_EQ(DataManager::activeLevel, 10);
    EXPECT_EQ(ctx.Calls("publisher", "LevelRestart").size(), 1u) << "the retry is reported";
}

// The window lost focus twice while the bot played, once mid-battle: each time it taps Resume on the
// pause panel, as a person would, and wins the level all the same.
TEST(Autoplay, ResumesAGamePausedUnderItAndStillWins)
{
    SceneTestContext ctx(kScene);
    AutoplayOptions botOptions;
    botOptions.levelsToWin = 1;
    Autoplay bot(botOptions);
    GameManager& m = ctx.Manager();
    int pauses = 0;
    Play(ctx, bot, [&] {
        const bool due = (pauses == 0 && ctx.Time() > 1.0) || (pauses == 1 && m.isEnemyStartedMoving && ctx.Time() > 1.5);
        if (due && !ctx.GetScene().IsPauseAsked()) {
            ctx.Session().Send(AppEvent::AppPaused);
            ++pauses;
        }
        return false;
    }, 120.0);
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(bot.Won(), 1);
    EXPECT_FALSE(ctx.GetScene().IsPauseAsked());
}

// Coins enough for an upgrade: the bot buys before it draws, and the bigger army marches.
TEST(Autoplay, BuysTheUpgradeItCanAffordBeforeDrawing)
{
    StoredProgress progress({{"CoinInHand", 60}});
    SceneTestContext::Options options;
    options.dataDir = progress.Path();
    SceneTestContext ctx(kScene, options);
    GameManager& m = ctx.Manager();
    Autoplay bot;
    Play(ctx, bot, [&] { return m.isEnemyStartedMoving; }, 60.0);

    ASSERT_TRUE(m.isEnemyStartedMoving);
    EXPECT_EQ(ctx.Stored("ArmyLevel"), 1);
    EXPECT_EQ(ctx.Stored("CoinInHand"), 10);
    EXPECT_EQ(m.playerArray.size(), size_t(DataManager::soldiersInArmyLevel[1]));
    EXPECT_FALSE(m.popupGameStart->ActiveSelf()) << "PLAY was tapped";
}

}  // namespace
}  // namespace bf
