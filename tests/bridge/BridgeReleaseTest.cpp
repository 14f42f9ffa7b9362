#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/BridgeTestScene.h"
#include "platform/ui/Image.h"

namespace bf {
namespace {

using bridgetest::BridgeScene;
using bridgetest::kScreenCentre;
using bridgetest::kUnitsPerStep;
using bridgetest::Line;

const glm::vec3 kUp{0.0f, 0.0f, 1.0f};
const glm::vec3 kPressOnPlayerIsland{0.0f, 0.0f, -5.0f};

// Player's island to enemy island: 14 points from z -2.2 to 17.3, the last 2.7 from the enemy island;
// trimming keeps the eight from 5.3 to 15.8, none of them near the threshold.
std::vector<glm::vec3> AcrossToEnemy() { return Line({0.0f, 0.0f, -2.2f}, kUp, 14); }

bool IsRunOf(const std::vector<glm::vec3>& run, const std::vector<glm::vec3>& all)
{
    if (run.empty()) {
        return false;
    }
    auto start = std::find(all.begin(), all.end(), run.front());
    return start != all.end() && size_t(all.end() - start) >= run.size() && std::equal(run.begin(), run.end(), start);
}

// Everything a discarded drawing leaves behind, checked the frame after the release.
void ExpectDiscarded(GameManager& m, const std::vector<Ref<Object>>& oldObjects)
{
    EXPECT_TRUE(m.points.empty());
    EXPECT_TRUE(m.pointPrefabs.empty());
    EXPECT_TRUE(m.topBottomMeshList.empty());
    EXPECT_TRUE(m.leftRighMeshList.empty());
    for (const Ref<Object>& o : oldObjects) {
        EXPECT_FALSE(o) << "a discarded bridge object survived the frame";
    }
    ASSERT_TRUE(m.frontFaceMesh);
    ASSERT_TRUE(m.backFaceMesh);
    EXPECT_NE(m.frontFaceMesh, m.backFaceMesh);
    EXPECT_FALSE(bridgetest::MeshOf(m.frontFaceMesh).isDrawn);
    EXPECT_FALSE(bridgetest::MeshOf(m.backFaceMesh).isDrawn);
    EXPECT_EQ(m.frontFaceMesh->transform.GetParent(), nullptr);
    EXPECT_EQ(m.startedLand, "");
    EXPECT_FALSE(m.isMouseDown);
    EXPECT_FALSE(m.isDraw);
    EXPECT_FALSE(m.MaxLengthReached);
    EXPECT_EQ(m.camState, CameraState::Gameplay);
    EXPECT_TRUE(m.gameplayCam->ActiveSelf());
    EXPECT_FALSE(m.drawCam->ActiveSelf());
    EXPECT_FALSE(m.drawParticle->ActiveSelf());
    EXPECT_FALSE(m.isEnemyStartedMoving);
}

std::vector<Ref<Object>> BridgeObjects(const GameManager& m)
{
    std::vector<Ref<Object>> all{m.frontFaceMesh, m.backFaceMesh};
    for (const auto* list : {&m.pointPrefabs, &m.topBottomMeshList, &m.leftRighMeshList}) {
        all.insert(all.end(), list->begin(), list->end());
    }
    return all;
}

// The last point is laid through the screen centre, whose ray has an x of exactly 0; the target
// island's centre then sits `distance` along x from it, which makes the distance exact.
TEST(BridgeRelease, PointCountAndLastPointDistanceDecideTheMarch)
{
    struct Case {
        int points;
        float distance;
        bool marches;
    };
    const Case cases[] = {
        {9, 5.0f, false},
        {10, 5.0f, true},
        {10, 5.99f, true},
        {10, 6.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points, last " + std::to_string(c.distance) + " from the centre");
        BridgeScene b;
        GameManager& m = b.M();
        std::vector<glm::vec3> path = Line({0.0f, 0.0f, 10.0f - kUnitsPerStep * float(c.points - 1)}, kUp, c.points - 1);
        b.DrawFrom(kPressOnPlayerIsland, path);
        ASSERT_TRUE(b.HoldUntilPlaced(kScreenCentre));
        ASSERT_EQ(m.points.size(), size_t(c.points));
        const glm::vec3 last = m.points.back();
        ASSERT_EQ(last.x, 0.0f);
        b.MoveIsland(b.EnemyIsland(), {c.distance, last.y, last.z});
        ASSERT_EQ(glm::distance(last, b.EnemyIsland().transform.GetPosition()), c.distance);
        const std::vector<Ref<Object>> objects = BridgeObjects(m);

        b.Release(kScreenCentre);
        EXPECT_EQ(m.isEnemyStartedMoving, c.marches);
        if (c.marches) {
            EXPECT_EQ(m.camState, CameraState::Battle);
            EXPECT_FALSE(m.points.empty());
            EXPECT_EQ(m.pointPrefabs.size(), size_t(c.points));
            EXPECT_FALSE(m.isMouseDown);
        } else {
            ExpectDiscarded(m, objects);
        }
    }
}

TEST(BridgeRelease, EnemyEndComesFirstWhicheverWayTheBridgeWasDrawn)
{
    struct Case {
        const char* name;
        glm::vec3 press;
        std::vector<glm::vec3> path;
        bool reversed;
    };
    const Case cases[] = {
        {"player's island to enemy island", kPressOnPlayerIsland, AcrossToEnemy(), true},
        {"enemy island to player's island", {0.0f, 0.0f, 24.0f}, Line({0.0f, 0.0f, 22.0f}, -kUp, 14), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeScene b;
        GameManager& m = b.M();
        b.DrawFrom(c.press, c.path);
        const std::vector<glm::vec3> drawn = m.points;
        ASSERT_EQ(drawn.size(), c.path.size());
        b.Release(b.Pixel(c.path.back()));
        ASSERT_TRUE(m.isEnemyStartedMoving);

        std::vector<glm::vec3> run = m.points;
        if (c.reversed) {
            std::reverse(run.begin(), run.end());
        }
        EXPECT_TRUE(IsRunOf(run, drawn));
        EXPECT_LT(run.size(), drawn.size());  // trimmed near both islands
        const glm::vec3 enemy = b.EnemyIsland().transform.GetPosition();
        EXPECT_LT(glm::distance(m.points.front(), enemy), glm::distance(m.points.back(), enemy));
        // The bridge objects keep the drawing's order and length.
        ASSERT_EQ(m.pointPrefabs.size(), drawn.size());
        EXPECT_EQ(m.pointPrefabs.front()->transform.GetPosition(), drawn.front());
    }
}

TEST(BridgeRelease, FailedReleasesDiscardTheWholeDrawing)
{
    struct Case {
        const char* name;
        std::vector<glm::vec3> path;
        glm::vec3 release;
    };
    const Case cases[] = {
        {"over the draw area only", AcrossToEnemy(), {0.0f, 0.0f, 10.0f}},
        {"on the pier, not an island", AcrossToEnemy(), {-8.0f, 1.0f, 10.0f}},
        {"back on the island it started on", AcrossToEnemy(), {0.0f, 0.0f, -3.0f}},
        // Released on the enemy island, but the last point laid is 6.5 from its centre.
        {"on the target with the last point too far out", Line({0.0f, 0.0f, -1.5f}, kUp, 11), {0.0f, 0.0f, 16.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeScene b;
        GameManager& m = b.M();
        b.DrawFrom(kPressOnPlayerIsland, c.path);
        ASSERT_EQ(m.points.size(), c.path.size());
        b.ctx.Step();  // the segment meshes are built
        const std::vector<Ref<Object>> objects = BridgeObjects(m);
        b.Release(b.Pixel(c.release));
        ExpectDiscarded(m, objects);

        // The budget bar is full again, and a new drawing may start.
        b.ctx.Step();
        EXPECT_EQ(m.drawLengthBar->GetComponentInChildren<Image>()->GetFillAmount(), 1.0f);
        b.Press(b.Pixel(kPressOnPlayerIsland));
        EXPECT_TRUE(m.isMouseDown);
        EXPECT_EQ(m.camState, CameraState::Draw);
    }
}

TEST(BridgeRelease, ATapOnAnIslandIsBackInGameplayWithinItsFrame)
{
    for (const glm::vec3 island : {glm::vec3(0.0f, 0.0f, -3.0f), glm::vec3(0.0f, 0.0f, 23.0f)}) {
        SCOPED_TRACE(island.z);
        BridgeScene b;
        GameManager& m = b.M();
        const std::vector<Ref<Object>> objects = BridgeObjects(m);
        const glm::vec2 at = b.Pixel(island);
        b.ctx.PointerDown(at);
        b.ctx.PointerUp(at);
        b.ctx.Step();
        // The press was taken (it ended the tutorial) and the release on the same island undid it.
        EXPECT_TRUE(m.isDrawStarted);
        EXPECT_FALSE(m.panelTutorial->ActiveSelf());
        ExpectDiscarded(m, objects);
    }
}

TEST(BridgeRelease, AReleaseWithoutADrawingRunsDestroyBridge)
{
    struct Case {
        const char* name;
        glm::vec2 screen;
    };
    BridgeScene probe;
    const Case cases[] = {
        {"on the enemy island", probe.Pixel({0.0f, 0.0f, 23.0f})},
        {"on the player's island", probe.Pixel({0.0f, 0.0f, -3.0f})},
        {"over the draw area", kScreenCentre},
        {"over nothing", {30.0f, 480.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeScene b;
        GameManager& m = b.M();
        ASSERT_EQ(m.startedLand, "Enemy");  // as the scene starts
        m.camState = CameraState::Draw;     // so that the return to the gameplay view shows
        const std::vector<Ref<Object>> objects = BridgeObjects(m);
        b.Release(c.screen);
        ExpectDiscarded(m, objects);
        EXPECT_FALSE(m.isDrawStarted);
    }
}

// With islandRadius 10 the trimming takes everything within 8 of either centre: the first eight
// points (z -3.5 to 7) lie near the start, the last two (13 and 14.5) near the end.
TEST(BridgeRelease, ADrawingTrimmedToNothingIsDiscardedAndNobodyMarches)
{
    BridgeScene b;
    GameManager& m = b.M();
    m.islandRadius = 10.0f;
    std::vector<glm::vec3> path = Line({0.0f, 0.0f, -3.5f}, kUp, 8);
    path.push_back({0.0f, 0.0f, 13.0f});
    path.push_back({0.0f, 0.0f, 14.5f});
    b.DrawFrom(kPressOnPlayerIsland, path);
    ASSERT_EQ(m.points.size(), 10u);
    const std::vector<Ref<Object>> objects = BridgeObjects(m);
    b.Release(b.Pixel(path.back()));
    ExpectDiscarded(m, objects);
    b.ctx.Simulate(1.0f);
    EXPECT_FALSE(m.isEnemyStartedMoving);
    EXPECT_EQ(m.camState, CameraState::Gameplay);
}

TEST(BridgeRelease, OnceTheMarchHasBegunThePointerDoesNothing)
{
    BridgeScene b;
    GameManager& m = b.M();
    b.DrawFrom(kPressOnPlayerIsland, AcrossToEnemy());
    b.Release(b.Pixel(AcrossToEnemy().back()));
    ASSERT_TRUE(m.isEnemyStartedMoving);
    const std::vector<glm::vec3> path = m.points;
    const size_t placed = m.pointPrefabs.size();
    const Ref<Object> front = m.frontFaceMesh;

    const glm::vec2 onPlayer = b.Pixel({0.0f, 0.0f, -3.0f});
    const glm::vec2 onEnemy = b.Pixel({0.0f, 0.0f, 23.0f});
    b.Press(onPlayer);
    for (int i = 1; i <= 10; ++i) {
        b.ctx.Step(15);
        b.MoveTo(onPlayer + glm::vec2(0.0f, 40.0f * float(i)));
    }
    b.Release(onEnemy);
    b.ctx.PointerDown(onEnemy);
    b.ctx.PointerUp(onEnemy);
    b.ctx.Step();
    b.Release(kScreenCentre);

    EXPECT_EQ(m.camState, CameraState::Battle);
    EXPECT_FALSE(m.isMouseDown);
    EXPECT_EQ(m.startedLand, "PlayerIsland");
    EXPECT_EQ(m.points, path);
    EXPECT_EQ(m.pointPrefabs.size(), placed);
    EXPECT_EQ(m.frontFaceMesh, front);
    // The bar goes on showing the budget left, from the trimmed path: 10.5 of 30, pct 33.
    EXPECT_EQ(m.points.size(), 8u);
    EXPECT_EQ(m.GetDrawnLength(), 10);
    EXPECT_NEAR(m.drawLengthBar->GetComponentInChildren<Image>()->GetFillAmount(), 0.67f, 1e-6f);
}

// The level has no enemies, so the first win check ends it: whether the level is over after a frame
// tells whether the handler asked.
TEST(BridgeFrame, TheWinCheckRunsOnlyWhileTheMarchIsOnAndSoldiersRemain)
{
    struct Case {
        bool marching;
        bool soldiers;
        bool checked;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.marching ? "marching" : "before the march") + (c.soldiers ? ", soldiers" : ""));
        BridgeScene b;
        GameManager& m = b.M();
        ASSERT_TRUE(m.enemies.empty());
        m.isEnemyStartedMoving = c.marching;
        if (c.soldiers) {
            const std::vector<Ref<Object>> standing = b.S().FindAllWithTag("Player");
            ASSERT_FALSE(standing.empty());
            m.players.push_back(standing.front());
        }
        b.ctx.Step();
        EXPECT_EQ(m.isGameOver, c.checked);
    }
}

// The harness's own finger, over the whole stroke from the player's island to the enemy island.
TEST(BridgeRelease, AStrokeAcrossEndsInBattleWithTheEnemyEndFirst)
{
    SceneTestContext ctx(bridgetest::kFixture);
    ctx.Simulate(2.1f);
    std::vector<glm::vec3> stroke{kPressOnPlayerIsland};
    for (const glm::vec3& p : AcrossToEnemy()) {
        stroke.push_back(p);
    }
    ctx.DrawStroke(stroke, 15);
    GameManager& m = ctx.Manager();
    EXPECT_EQ(m.camState, CameraState::Battle);
    EXPECT_TRUE(m.isEnemyStartedMoving);
    ASSERT_FALSE(m.points.empty());
    const glm::vec3 enemy = m.enemyIsland->transform.GetPosition();
    const glm::vec3 player = m.playerIsland->transform.GetPosition();
    EXPECT_LT(glm::distance(m.points.front(), enemy), glm::distance(m.points.front(), player));
    EXPECT_LT(glm::distance(m.points.back(), player), glm::distance(m.points.back(), enemy));
}

}  // namespace
}  // namespace bf
