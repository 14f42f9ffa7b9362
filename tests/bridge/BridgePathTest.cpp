/*
 * Checks the rules for a drawn path: how its ends are trimmed at the islands, when it counts as
 * having reached the far one, and how its length uses up the draw budget. The first four tests
 * write the manager's fields directly, which keeps pointer handling out of the numbers; the last
 * one drags a pointer across the scene. The fill bar and the limit flag are brought up to date by
 * the per-frame handler, so the budget tests run frames before reading them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/BridgeTestScene.h"
#include "platform/ui/Image.h"

namespace bf {
namespace {

using bridgetest::BridgeScene;
using bridgetest::Line;

std::vector<glm::vec3> AlongZ(const std::vector<float>& zs)
{
    std::vector<glm::vec3> out;
    for (float z : zs) {
        out.push_back({0.0f, 0.0f, z});
    }
    return out;
}

// The path starts with a point at the origin, so n lengths give n + 1 points and an empty list
// gives a single point, a path of length 0.
std::vector<glm::vec3> Segments(const std::vector<float>& lengths)
{
    std::vector<glm::vec3> out{glm::vec3(0.0f)};
    for (float l : lengths) {
        out.push_back(out.back() + glm::vec3(0.0f, 0.0f, l));
    }
    return out;
}

float Fill(GameManager& m) { return m.drawLengthBar->GetComponentInChildren<Image>()->GetFillAmount(); }

// Islands at z 0 (player) and z 20 (enemy); with radius 6 a point closer than 4 to a centre goes.
TEST(BridgePath, TrimmingStopsAtTheFirstPointFarEnoughFromEachEnd)
{
    struct Case {
        const char* name;
        std::string startedLand;
        float islandRadius;
        std::vector<float> drawn;
        std::vector<float> kept;
    };
    const Case cases[] = {
        {"from the player's island", "PlayerIsland", 6.0f, {1, 3.99f, 4, 2, 10, 15, 16, 17, 19.5f}, {4, 2, 10, 15, 16}},
        {"from the enemy island", "EnemyIsland", 6.0f, {19.5f, 16, 10, 4, 3}, {16, 10, 4}},
        {"after a discarded drawing the start counts as the player's", "", 6.0f, {1, 4, 16, 19}, {4, 16}},
        {"both ends meet", "PlayerIsland", 6.0f, {1, 2, 18, 19}, {}},
        {"the threshold follows the radius", "PlayerIsland", 8.0f, {5.5f, 6, 13, 14.5f}, {6, 13}},
        {"nothing drawn", "PlayerIsland", 6.0f, {}, {}},
    };
    BridgeScene b;
    GameManager& m = b.M();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.startedLand = c.startedLand;
        m.islandRadius = c.islandRadius;
        m.points = AlongZ(c.drawn);
        // With radius 6 the first case loses 1 and 3.99 at the start and stops at 4, so the 2
        // behind it stays although it is close to the island. From the other end 19.5 and 17 go,
        // and 16, exactly 4 away, stays. Radius 8 moves the limit to 6.
        m.AdjustBridgePoints();
        EXPECT_EQ(m.points, AlongZ(c.kept));
    }
}

TEST(BridgePath, TheEndCheckWantsTenPointsAndTheLastStrictlyWithinTheRadius)
{
    struct Case {
        std::string land;
        int count;
        glm::vec3 last;
        bool reached;
    };
    const Case cases[] = {
        {"EnemyIsland", 9, {0, 0, 19}, false},
        {"EnemyIsland", 10, {0, 0, 19}, true},
        {"EnemyIsland", 10, {0, 0, 14}, false},          // exactly 6.0
        {"EnemyIsland", 10, {3, 0, 16}, true},           // 5, across x and z
        {"EnemyIsland", 10, {0, 6, 20}, false},          // 6 straight above: height counts
        {"PlayerIsland", 10, {0, 0, 5.99f}, true},
        {"PlayerIsland", 10, {0, 0, 6}, false},
        {"PlayerIsland", 10, {0, 0, 19}, false},         // near the other island only
        {"Enemy", 10, {0, 0, 19}, false},                // not an island tag
        {"DrawArea", 10, {0, 0, 19}, false},
    };
    BridgeScene b;
    GameManager& m = b.M();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.land + " with " + std::to_string(c.count) + " points");
        // The filler points lie at z 10, at least 10 from either centre, so only the last point
        // can satisfy the distance check.
        m.points = Line({0, 0, 10}, {1, 0, 0}, c.count - 1);
        m.points.push_back(c.last);
        EXPECT_EQ(m.CheckBridgeEndReachedTargetIsland(c.land), c.reached);
    }
}

// The per-frame handler refreshes the bar from whatever the path holds.
TEST(BridgeBudget, FillAndLimitFollowTheTruncatedLength)
{
    struct Case {
        int32_t budget;
        std::vector<glm::vec3> path;
        int32_t length;
        float fill;
        bool reached;
    };
    const Case cases[] = {
        {30, {}, 0, 1.0f, false},
        {30, Segments({}), 0, 1.0f, false},
        {30, Segments({29.9f}), 29, 0.04f, false},          // pct 96
        {30, Segments({10, 10, 9.99f}), 29, 0.04f, false},
        {30, Segments({30}), 30, 0.0f, true},               // pct 100
        {30, Segments({14.5f, 15.5f}), 30, 0.0f, true},
        {30, Segments({45}), 45, 0.0f, true},               // 1 - 1.5 is held at 0
        {30, {{0, 0, 0}, {3, 0, 4}, {3, 12, 9}}, 18, 0.4f, false},  // 5 + 13, in 3D
        {7, Segments({5.5f}), 5, 0.29f, false},             // 500 / 7 is 71 in whole numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("budget " + std::to_string(c.budget) + ", length " + std::to_string(c.length));
        BridgeScene b;
        GameManager& m = b.M();
        m.drawLength = c.budget;
        m.points = c.path;
        // The segments are summed before the fraction is dropped: 14.5 + 15.5 gives 30, where
        // cutting each first would give 29. The bar works in whole percent: length 29 of 30 is
        // 2900 / 30 = 96, which leaves 0.04.
        EXPECT_EQ(m.GetDrawnLength(), c.length);
        b.ctx.Step();
        EXPECT_NEAR(Fill(m), c.fill, 1e-6f);
        EXPECT_EQ(m.MaxLengthReached, c.reached);
    }
}

TEST(BridgeBudget, OnlyDestroyBridgeClearsTheLimit)
{
    BridgeScene b;
    GameManager& m = b.M();
    m.points = Segments({30});
    b.ctx.Step();
    ASSERT_TRUE(m.MaxLengthReached);
    m.points = Segments({});
    // One point has no length, so the bar fills up again, but the flag keeps its value through
    // these frames.
    b.ctx.Step(3);
    EXPECT_EQ(Fill(m), 1.0f);
    EXPECT_TRUE(m.MaxLengthReached);
    m.DestroyBridge();
    EXPECT_FALSE(m.MaxLengthReached);
    b.ctx.Step();
    EXPECT_FALSE(m.MaxLengthReached);
}

// Budget 6 with points 1.6 apart: the fifth point brings the length to 6.4, truncated 6, and from the
// next frame on nothing more is laid; the bridge overshoots the budget by the segment that crossed it.
TEST(BridgeBudget, AUsedUpBudgetStopsPlacementButNotTheDrag)
{
    BridgeScene b;
    GameManager& m = b.M();
    m.drawLength = 6;
    const std::vector<glm::vec3> path = Line({0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 1.0f}, 9, 1.6f);
    b.Press(b.Pixel({0.0f, 0.0f, -5.0f}));
    std::vector<bool> placed;
    for (const glm::vec3& p : path) {
        // At four points the length is 4.8, cut to 4 and still under 6, so the fifth is accepted.
        // After that the calls report false while the pointer stays down.
        placed.push_back(b.HoldUntilPlaced(b.Pixel(p)));
    }
    EXPECT_EQ(placed, std::vector<bool>({true, true, true, true, true, false, false, false, false}));
    EXPECT_EQ(m.points.size(), 5u);
    EXPECT_EQ(m.GetDrawnLength(), 6);
    EXPECT_EQ(Fill(m), 0.0f);
    EXPECT_TRUE(m.MaxLengthReached);
    EXPECT_TRUE(m.isMouseDown);
}

}  // namespace
}  // namespace bf
