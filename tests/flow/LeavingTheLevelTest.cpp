#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "flow/Coin.h"
#include "flow/DataManager.h"
#include "flow/FlowTestSupport.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UIRect.h"
#include "units/Enemy.h"

namespace bf {
namespace {

using namespace flowtest;

// The armies' fixture: two enemies on the enemy island at z +12, the soldiers at z -12; a stroke
// straight across wins it.
constexpr const char* kArmies = "units/armies.json";

void Win(SceneTestContext& ctx)
{
    ctx.Simulate(2.1f);  // past the switch to the gameplay camera
    std::vector<glm::vec3> path;
    for (float z = -10.0f; z <= 10.01f; z += 1.5f) {
        path.push_back({0.0f, 1.0f, z});
    }
    ctx.DrawStroke(path, 13);
    GameManager& m = ctx.Manager();
    ASSERT_TRUE(m.isEnemyStartedMoving) << "the drawing did not start the march";
    ASSERT_TRUE(ctx.StepUntil([&] { return m.isGameOver; }, 40.0f));
    ASSERT_FALSE(DataManager::isLevelRestarting) << "the level was lost";
}

size_t LyingCoins(Scene& scene)
{
    size_t n = 0;
    for (const auto& o : scene.Objects()) {
        n += o->GetComponent<Coin>() && !o->IsTemplate() && !o->IsDestroyed();
    }
    return n;
}

size_t FlyingCoins(Scene& scene)
{
    size_t n = 0;
    for (const auto& o : scene.Objects()) {
        n += o->name == "CoinUI" && !o->IsTemplate() && !o->IsDestroyed();
    }
    return n;
}

// What a second program reads from the disk.
std::optional<int64_t> OnDisk(const std::string& dataDir, const std::string& key)
{
    std::optional<int64_t> value;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dataDir + "/" + Settings::kFileName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            value = sqlite3_column_int64(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

void Tap(SceneTestContext& ctx, const Object& button)
{
    const glm::vec4 r = button.GetComponent<UIRect>()->ScreenRect();
    const glm::vec2 middle(r.x + 0.5f * r.z, r.y + 0.5f * r.w);
    ctx.PointerDown(middle);
    ctx.Step();
    ctx.PointerUp(middle);
    ctx.Step();
}

// A player who taps NEXT as soon as it shows moves on while the level's coins still lie on the water
// or fly to the counter. Every one of them was earned: each is counted and stored before the next
// level is built, and only once.
TEST(LeavingTheLevel, CoinsStillInPlayCountWhenNextIsTappedEarly)
{
    SceneTestContext ctx(kArmies);
    Win(ctx);
    ctx.Simulate(0.3f);
    GameManager& m = ctx.Manager();
    ASSERT_TRUE(m.panelLevelSuccess->ActiveSelf());
    const size_t inPlay = LyingCoins(ctx.GetScene()) + FlyingCoins(ctx.GetScene());
    ASSERT_GT(inPlay, 0u) << "no coin was left in play to lose";
    const int32_t expected = DataManager::coinInHand + int32_t(inPlay);
    const int loadsBefore = ctx.GetScene().LoadCount();
    Tap(ctx, *m.panelLevelSuccess->transform.Find("BtnNext"));
    ASSERT_EQ(ctx.GetScene().LoadCount(), loadsBefore + 1) << "NEXT did not restart";
    EXPECT_EQ(DataManager::coinInHand, expected);
    EXPECT_EQ(OnDisk(ctx.DataDir(), "CoinInHand"), expected) << "stored before the reload";
    ctx.Simulate(3.0f);
    EXPECT_EQ(DataManager::coinInHand, expected) << "counted once";
    EXPECT_EQ(OnDisk(ctx.DataDir(), "CoinInHand"), expected);
    EXPECT_EQ(ctx.Manager().txtCoinInHand->text, std::to_string(expected));
}

// The app is hidden (the page goes to the background, the window closes) while coins are in play:
// they are counted and stored at once, and when the game comes back their flights end on the counter
// without counting them again. Coins dropped after that count as ever.
TEST(LeavingTheLevel, CoinsInPlayCountOnceWhenTheAppIsHidden)
{
    struct Case {
        const char* when;
        bool flying;  // pause while coins fly, or while they still lie
    };
    for (const Case c : {Case{"while the coins lie", false}, Case{"while the coins fly", true}}) {
        SCOPED_TRACE(c.when);
        SceneTestContext ctx(kArmies);
        Scene& scene = ctx.GetScene();
        ctx.Step();
        int32_t dropped = 0;
        for (const auto& e : scene.FindAllWithTag("Enemy")) {
            dropped += e->GetComponent<Enemy>()->coinsToGenerate;
        }
        const int32_t atStart = DataManager::coinInHand;
        Win(ctx);
        ASSERT_TRUE(ctx.StepUntil([&] { return c.flying ? FlyingCoins(scene) > 0 : LyingCoins(scene) > 0; }, 3.0f));
        const int32_t atPause = DataManager::coinInHand + int32_t(LyingCoins(scene) + FlyingCoins(scene));
        scene.SetApplicationPaused(true);
        EXPECT_EQ(DataManager::coinInHand, atPause);
        EXPECT_EQ(OnDisk(ctx.DataDir(), "CoinInHand"), atPause);
        scene.SetApplicationPaused(false);
        ctx.Simulate(4.0f);  // every enemy down, every coin landed
        ASSERT_EQ(LyingCoins(scene) + FlyingCoins(scene), 0u);
        EXPECT_EQ(DataManager::coinInHand, atStart + dropped) << "a coin counted twice, or not at all";
        EXPECT_EQ(OnDisk(ctx.DataDir(), "CoinInHand"), atStart + dropped);
        EXPECT_EQ(DataManager::coinsInLevel, 0);
    }
}

// A level shown by choice (the command line's --level) plays as it always did, its label and reports
// counting from the fresh process's counter, but its win never takes the player's stored progress back.
TEST(LeavingTheLevel, AChosenLevelNeverLowersTheStoredProgress)
{
    TempDataDir dir;
    dir.Store({{"level", 7}, {"ArmyLevel", 5}, {"CoinInHand", 400}});
    {
        SceneTestContext ctx(kArmies, With().Level(0).Data(dir.Path()));
        ctx.Step();
        EXPECT_EQ(ctx.Manager().txtLevel->text, "Level 1");
        Win(ctx);
        ctx.Simulate(0.3f);
        EXPECT_EQ(DataManager::level, 1);
        const auto complete = ctx.Calls("publisher", "LevelComplete");
        ASSERT_EQ(complete.size(), 1u);
        EXPECT_EQ(Arg(complete[0], "level"), 1);
        EXPECT_EQ(OnDisk(dir.Path(), "level"), 7);
        EXPECT_EQ(OnDisk(dir.Path(), "ArmyLevel"), 5);
    }
    // The stored progress is the player's again in the next ordinary run.
    SceneTestContext next(kArmies, With().Data(dir.Path()));
    next.Step();
    EXPECT_EQ(next.Manager().txtLevel->text, "Level 8");
    EXPECT_EQ(DataManager::armyLevel, 5);
}

// Stored values are taken as read while they are in their ranges; outside them (a damaged or edited
// store) they are brought in, and the counters stop at the top instead of wrapping round.
TEST(LeavingTheLevel, StoredValuesStayInTheirRangesThroughAWin)
{
    struct Case {
        const char* what;
        int32_t level;
        int32_t coins;
        const char* label;        // before the win
        int32_t levelAfter;       // stored after the win
        bool coinsAtTop;          // the balance ends at its top
        int32_t coinsShown;       // the counter at the start
    };
    const Case cases[] = {
        {"the last level counter", 2147483647, 10, "Level 2147483647", 2147483646, false, 10},
        {"one below it", 2147483646, 10, "Level 2147483647", 2147483646, false, 10},
        {"a negative counter", -5, 10, "Level 1", 1, false, 10},
        {"a counter in range", 5, 123, "Level 6", 6, false, 123},
        {"a full balance", 0, 2147483647, "Level 1", 1, true, 2147483647},
        {"a balance a few coins from full", 0, 2147483640, "Level 1", 1, true, 2147483640},
        {"a negative balance", 0, -20, "Level 1", 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataDir dir;
        dir.Store({{"level", c.level}, {"CoinInHand", c.coins}});
        SceneTestContext ctx(kArmies, With().Data(dir.Path()));
        ctx.Step();
        GameManager& m = ctx.Manager();
        EXPECT_EQ(m.txtLevel->text, c.label);
        EXPECT_EQ(m.txtCoinInHand->text, std::to_string(c.coinsShown));
        const int32_t coinsBefore = DataManager::coinInHand;
        Win(ctx);
        EXPECT_EQ(OnDisk(dir.Path(), "level"), c.levelAfter);
        ASSERT_TRUE(ctx.StepUntil([&] { return LyingCoins(ctx.GetScene()) + FlyingCoins(ctx.GetScene()) == 0; }, 5.0f));
        ctx.Step();
        EXPECT_GE(DataManager::coinInHand, coinsBefore) << "the balance wrapped round";
        if (c.coinsAtTop) {
            EXPECT_EQ(DataManager::coinInHand, 2147483647);
        }
        EXPECT_EQ(OnDisk(dir.Path(), "CoinInHand"), DataManager::coinInHand);
        EXPECT_GE(DataManager::level, 0);
    }
}

// A restart builds the new scene at the end of the frame that asked for it; its behaviours start in
// the next one. Drawn in between, it would show its HUD as authored over an empty sea, so the app
// draws a scene only once it has started.
TEST(LeavingTheLevel, TheNextSceneIsNotDrawnBeforeItHasStarted)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Simulate(0.5f);
    EXPECT_TRUE(ctx.Session().ReadyToDraw());
    ctx.Manager().RestartGame();
    ctx.Step();
    ASSERT_EQ(ctx.GetScene().LoadCount(), 2);
    EXPECT_FALSE(ctx.Session().ReadyToDraw());
    GameManager& fresh = ctx.Manager();
    EXPECT_EQ(fresh.currentLevel.Get(), nullptr) << "not started: no level shown yet";
    ctx.Step();
    EXPECT_TRUE(ctx.Session().ReadyToDraw());
    ASSERT_NE(fresh.currentLevel.Get(), nullptr);
    EXPECT_TRUE(fresh.currentLevel->ActiveInHierarchy());
}

}  // namespace
}  // namespace bf
