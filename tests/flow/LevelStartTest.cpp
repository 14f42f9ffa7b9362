/*
 * Runs a small three-level scene frame by frame and checks what a level start leaves behind: the
 * level shown and its label, the stored values, the islands and soldiers, and the report to
 * analytics. A test builds a SceneTestContext, moves its scene clock on with Step, Simulate or
 * StepUntil, and then reads the GameManager's fields, DataManager's static values and the recorded
 * publisher calls. Saved progress goes into a TempDataDir before the context is built, because the
 * level has been picked by the end of the first frame. Level indices count from 0, while object
 * names and the label count from 1.
 */
#include <set>

#include <gtest/gtest.h>

#include "flow/DataManager.h"
#include "flow/FlowTestSupport.h"
#include "flow/PlayerIsland.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"
#include "support/GameManagerProbe.h"

namespace bf {
namespace {

using namespace flowtest;

// True from the first recorded call on, so it serves as a StepUntil condition and keeps a test
// from indexing an empty call list.
bool Recorded(SceneTestContext& ctx, const char* sdk, const char* call) { return !ctx.Calls(sdk, call).empty(); }

TEST(LevelStart, FirstStartOfAFreshInstall)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Step();
    GameManager& m = ctx.Manager();
    EXPECT_EQ(LevelShown(m), "Level1");
    EXPECT_EQ(m.txtLevel->text, "Level 1");
    EXPECT_EQ(m.drawLength, 30);
    EXPECT_EQ(DataManager::attempt, 1);
    EXPECT_EQ(DataManager::activeLevel, 0);
    // The defaults are in the store after a single frame, before the player has done anything.
    EXPECT_EQ(ctx.Stored("level"), 0);
    EXPECT_EQ(ctx.Stored("ArmyLevel"), 0);
    EXPECT_EQ(ctx.Stored("CoinInHand"), 10);
    EXPECT_EQ(ctx.GetScene().time.targetFrameRate, 300);
    ASSERT_TRUE(m.bridgeContainer);
    EXPECT_EQ(m.bridgeContainer->name, "BridgeContainer");
    EXPECT_TRUE(m.frontFaceMesh && m.backFaceMesh);
    // The check above would also pass if both fields held one and the same mesh.
    EXPECT_NE(m.frontFaceMesh, m.backFaceMesh);

    // The report comes some frames after the start, so the test steps on until it is recorded. The
    // ASSERT ends the test if a second passes without it.
    ASSERT_TRUE(ctx.StepUntil([&] { return Recorded(ctx, "publisher", "LevelStart"); }, 1.0f));
    // Half a step either way accepts just the frame nearest to 0.4 s. With steps of 1/60 s that is
    // about 0.008 s.
    EXPECT_NEAR(ctx.Time(), 0.4, 0.5 * ctx.Dt());
    const auto start = ctx.Calls("publisher", "LevelStart");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(Arg(start[0], "level"), 0);
    EXPECT_EQ(Arg(start[0], "attempt"), 1);
    EXPECT_EQ(Arg(start[0], "score"), 10);
}

TEST(LevelStart, OtherLevelsAreGoneAfterTheFirstFrame)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Step();
    for (const char* path : {"/Level2", "/Level3"}) {
        EXPECT_EQ(ctx.GetScene().FindByPath(path), nullptr) << path;
    }
    ASSERT_NE(ctx.GetScene().FindByPath("/Level1"), nullptr);
    EXPECT_TRUE(ctx.GetScene().FindByPath("/Level1")->ActiveSelf());
}

TEST(LevelStart, TimelineOfIslandsSoldiersAndReport)
{
    SceneTestContext ctx(kThreeLevels);
    GameManager* m = nullptr;
    // Frame by frame, the moment each thing first happens.
    double enemyFound = -1, playerFound = -1, soldiersSpawned = -1, reported = -1;
    // A time of -1 means not seen yet, and each condition sets its time once, on the first frame
    // it holds. Something that never happens keeps -1 and fails its check below. The loop runs to
    // 1 s, well past the last expected moment of 0.4 s.
    while (ctx.Time() < 1.0) {
        ctx.Step();
        m = &ctx.Manager();
        const double t = ctx.Time();
        if (enemyFound < 0 && m->enemyIsland) {
            enemyFound = t;
        }
        if (playerFound < 0 && m->playerIsland) {
            playerFound = t;
        }
        if (soldiersSpawned < 0 && !Soldiers(ctx.GetScene()).empty()) {
            soldiersSpawned = t;
        }
        if (reported < 0 && Recorded(ctx, "publisher", "LevelStart")) {
            reported = t;
        }
    }
    const double half = 0.5 * ctx.Dt();
    EXPECT_NEAR(enemyFound, 0.2, half);
    EXPECT_NEAR(playerFound, 0.4, half);
    // Same moment as the player island: the soldiers must be there on the frame that finds it, not
    // a frame later.
    EXPECT_NEAR(soldiersSpawned, 0.4, half);
    EXPECT_NEAR(reported, 0.4, half);
    // Each search found the shown level's island.
    EXPECT_EQ(m->enemyIsland->transform.GetParent()->name, "Level1");
    EXPECT_EQ(m->playerIsland->transform.GetParent()->name, "Level1");
    // Nothing is stored, so the army level is 0 and the first entry of the table applies.
    EXPECT_EQ(Soldiers(ctx.GetScene()).size(), size_t(DataManager::soldiersInArmyLevel[0]));
}

TEST(LevelStart, StoredLevelPicksTheLevelAndTheLabelCountsFromOne)
{
    TempDataDir dir;
    dir.Store({{"level", 2}});
    SceneTestContext ctx(kThreeLevels, With().Data(dir.Path()));
    ctx.Step();
    GameManager& m = ctx.Manager();
    EXPECT_EQ(LevelShown(m), "Level3");
    EXPECT_EQ(m.txtLevel->text, "Level 3");
    // The draw length goes with the shown level: 40 here, 30 for Level1 in the first test.
    EXPECT_EQ(m.drawLength, 40);
    EXPECT_EQ(DataManager::level, 2);
}

TEST(LevelStart, StoredLevelPastTheLastShowsARandomLevelWhileTheLabelCountsOn)
{
    std::set<std::string> shown;
    // Index 3 is one past the last of the levels 0 to 2. The seeds are fixed, so the outcome
    // repeats from run to run, and each seed gets its own directory so that no run starts from
    // what another stored.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        TempDataDir dir;
        dir.Store({{"level", 3}});
        SceneTestContext ctx(kThreeLevels, With().Seed(seed).Data(dir.Path()));
        ctx.Step();
        GameManager& m = ctx.Manager();
        shown.insert(LevelShown(m));
        EXPECT_EQ(m.txtLevel->text, "Level 4");
        EXPECT_EQ(DataManager::level, 3);
        EXPECT_EQ(ctx.Stored("level"), 3);
        // Only the drawn level remains.
        int remaining = 0;
        for (const char* path : {"/Level1", "/Level2", "/Level3"}) {
            remaining += ctx.GetScene().FindByPath(path) ? 1 : 0;
        }
        EXPECT_EQ(remaining, 1);
    }
    // Two different levels out of three are enough. If the draw were even, twelve equal draws
    // would have a chance of 1 in 3^11, or 1 in 177147.
    EXPECT_GE(shown.size(), 2u) << "twelve seeds all drew the same level";
}

TEST(LevelStart, MoreSoldiersThanSpawnPositions)
{
    SceneTestContext ctx(kThreeLevels);
    // Past 0.4 s, when the player island is found and the first five soldiers stand on it.
    ctx.Simulate(0.5f);
    GameManager& m = ctx.Manager();
    auto* island = m.playerIsland->GetComponent<PlayerIsland>();
    ASSERT_NE(island, nullptr);
    std::vector<glm::vec3> spawns;
    for (const auto& s : island->soldierSpawnPos) {
        spawns.push_back(s->transform.GetPosition());
    }
    ASSERT_EQ(spawns.size(), 3u);
    // Five at the level start, then many more in one call, so that the exact-then-continue branch
    // is taken several times.
    island->SpawnSoldiers(20);
    const auto soldiers = Soldiers(ctx.GetScene());
    ASSERT_EQ(soldiers.size(), 25u);
    const auto positions = Positions(soldiers);
    // The checker answers with text, and an empty answer means that the sequence holds.
    EXPECT_EQ(CheckSpawnSequence(positions, spawns), "");
    // The first ones take the positions in order, each scattered.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(positions[size_t(i)], spawns[size_t(i)]) << "soldier " << i << " was not scattered";
    }
    // Every soldier looks at the enemy island, a full look-at.
    const glm::vec3 target = m.enemyIsland->transform.GetPosition();
    for (size_t i = 0; i < soldiers.size(); ++i) {
        // Both vectors have length 1, so their dot product is the cosine of the angle between
        // them; 0.9999 allows about 0.8 degrees.
        const glm::vec3 toTarget = glm::normalize(target - positions[i]);
        EXPECT_GT(glm::dot(soldiers[i]->transform.Forward(), toTarget), 0.9999f) << "soldier " << i;
    }
}

TEST(LevelStart, SpawningNoneOrFewerDoesNothing)
{
    SceneTestContext ctx(kThreeLevels);
    ctx.Simulate(0.5f);
    auto* island = ctx.Manager().playerIsland->GetComponent<PlayerIsland>();
    // Compared along with the soldier count, because a call could add nobody and still move the
    // index.
    const int32_t indexBefore = island->spawnPosIndex;
    for (int count : {0, -1, -30}) {
        island->SpawnSoldiers(count);
        EXPECT_EQ(Soldiers(ctx.GetScene()).size(), 5u) << count;
        EXPECT_EQ(island->spawnPosIndex, indexBefore) << count;
    }
}

TEST(LevelStart, CommandLineLevelShowsThatLevelAndLeavesTheProgressAlone)
{
    TempDataDir dir;
    dir.Store({{"level", 1}});
    SceneTestContext ctx(kThreeLevels, With().Level(2).Data(dir.Path()));
    ctx.Step();
    GameManager& m = ctx.Manager();
    EXPECT_FALSE(m.isLoadLevel);
    EXPECT_EQ(LevelShown(m), "Level3");
    EXPECT_EQ(DataManager::activeLevel, 2);
    // The stored counter is neither read nor written on this path: the label shows the fresh
    // process's counter.
    EXPECT_EQ(DataManager::level, 0);
    EXPECT_EQ(m.txtLevel->text, "Level 1");
    EXPECT_EQ(ctx.Stored("level"), 1);
    ASSERT_TRUE(ctx.StepUntil([&] { return Recorded(ctx, "publisher", "LevelStart"); }, 1.0f));
    EXPECT_EQ(Arg(ctx.Calls("publisher", "LevelStart")[0], "attempt"), 1);
}

TEST(LevelStart, CommandLineLevelOutsideTheSceneStopsBeforeTheSceneStarts)
{
    // The valid indices are 0 to 2, so 3 and -1 are the nearest ones outside on either side.
    for (int32_t bad : {3, -1, 100}) {
        try {
            SceneTestContext ctx(kThreeLevels, With().Level(bad));
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << "--level " << bad << " was accepted";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("--level " + std::to_string(bad) + ": not a level of"), std::string::npos) << message;
            EXPECT_NE(message.find("0 to 2"), std::string::npos) << message;
        }
        EXPECT_TRUE(SdkRecorder::Calls().empty()) << "a refused run reported to analytics";
    }
}

TEST(LevelStart, AuthoredLevelToLoadThatIsNoIndexFallsBackToTheStoredProgress)
{
    struct Case {
        const char* levelToLoad;
        const char* expectedLevel;
    };
    // "1x" and " 1" matter most here: a lenient parser such as atoi reads both as 1 and would show
    // Level2.
    const Case cases[] = {
        {"1", "Level2"}, {"2", "Level3"},            // well formed: shown as asked
        {"abc", "Level1"}, {"", "Level1"}, {"3", "Level1"}, {"-1", "Level1"}, {"1x", "Level1"}, {" 1", "Level1"},
    };
    for (const Case& c : cases) {
        nlohmann::json doc = LoadFixture();
        // With this off the scene's own levelToLoad is used instead of the stored progress.
        ControllerEntry(doc)["isLoadLevel"] = false;
        ControllerEntry(doc)["levelToLoad"] = c.levelToLoad;
        SceneTestContext ctx(doc.dump());
        ctx.Step();
        EXPECT_EQ(LevelShown(ctx.Manager()), c.expectedLevel) << '"' << c.levelToLoad << '"';
        // Works because no well-formed row asks for Level1. A row with "0" would show Level1
        // without falling back and would need a flag of its own.
        const bool fellBack = std::string(c.expectedLevel) == "Level1";
        EXPECT_EQ(ctx.CountLog("GameManager: levelToLoad"), fellBack ? 1u : 0u) << '"' << c.levelToLoad << '"';
        // The fallback is the stored-progress path, which stores the counter on a fresh install.
        EXPECT_EQ(ctx.Stored("level").has_value(), fellBack) << '"' << c.levelToLoad << '"';
    }
}

}  // namespace
}  // namespace bf
