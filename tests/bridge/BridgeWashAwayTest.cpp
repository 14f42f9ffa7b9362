#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/BridgeTestScene.h"
#include "platform/ui/Image.h"

namespace bf {
namespace {

using bridgetest::BridgeScene;
using bridgetest::Line;

const glm::vec3 kPressOnPlayerIsland{0.0f, 0.0f, -4.0f};
const glm::vec3 kRight{1.0f, 0.0f, 0.0f};
const glm::vec3 kUp{0.0f, 0.0f, 1.0f};
// The rock (x 7 to 9, z 9 to 11) stands on the draw layer without being draw area: it is the obstacle.
const glm::vec3 kOnRock{8.0f, 1.0f, 10.0f};
const char* const kWashedAway = "Drawing discarded: it crossed water";

// Three points up to the rock's left side, the last at (6, 0, 10).
std::vector<glm::vec3> UpToTheRock() { return Line({3.0f, 0.0f, 10.0f}, kRight, 3); }

void ExpectWashedAway(BridgeScene& b)
{
    GameManager& m = b.M();
    EXPECT_FALSE(m.isMouseDown);
    EXPECT_TRUE(m.points.empty());
    EXPECT_TRUE(m.pointPrefabs.empty());
    EXPECT_EQ(m.camState, CameraState::Gameplay);
    EXPECT_TRUE(m.gameplayCam->ActiveSelf());
    EXPECT_FALSE(m.drawParticle->ActiveSelf());
    EXPECT_FALSE(m.isEnemyStartedMoving);
    EXPECT_EQ(b.ctx.CountLog(kWashedAway), 1u);
    b.ctx.Step();
    EXPECT_EQ(m.drawLengthBar->GetComponentInChildren<Image>()->GetFillAmount(), 1.0f);
}

TEST(BridgeWashAway, AFingerThatCrossesWaterWashesTheDrawingAway)
{
    struct Case {
        const char* name;
        std::vector<glm::vec3> path;
        std::vector<glm::vec2> moves;  // screen positions, one per frame, after the last point
    };
    BridgeScene probe;
    const Case cases[] = {
        {"resting on the rock", UpToTheRock(), {probe.Pixel(kOnRock)}},
        // Both ends of the frame's travel are draw area; the rock lies between them.
        {"jumping over the rock in one frame", UpToTheRock(), {probe.Pixel({10.5f, 0.0f, 10.0f})}},
        // Screen x 20 looks past the draw area's edge at x -10.
        {"leaving past the draw area's edge", Line({-6.0f, 0.0f, 10.0f}, -kRight, 3), {{20.0f, probe.Pixel({0, 0, 10}).y}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeScene b;
        b.DrawFrom(kPressOnPlayerIsland, c.path);
        ASSERT_EQ(b.M().points.size(), c.path.size());
        for (const glm::vec2 at : c.moves) {
            b.MoveTo(at);
        }
        ExpectWashedAway(b);
        // A new drawing may start at once.
        b.Press(b.Pixel(kPressOnPlayerIsland));
        EXPECT_TRUE(b.M().isMouseDown);
    }
}

// The finger goes round the rock while the spacing delay runs, so it never passes over it; the plank
// from the last point to the next would.
TEST(BridgeWashAway, APlankThatWouldSpanWaterWashesTheDrawingAway)
{
    struct Case {
        const char* name;
        glm::vec3 next;
        bool washed;
    };
    const Case cases[] = {
        {"across the rock", {10.5f, 0.0f, 10.5f}, true},
        {"beside the rock", {6.0f, 0.0f, 13.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeScene b;
        GameManager& m = b.M();
        m.delayTime = 1.0f;
        b.DrawFrom(kPressOnPlayerIsland, {{6.0f, 0.0f, 10.0f}});
        ASSERT_EQ(m.points.size(), 1u);
        for (const glm::vec3 around : {glm::vec3(6.0f, 0.0f, 12.5f), glm::vec3(10.5f, 0.0f, 12.5f), c.next}) {
            b.MoveTo(b.Pixel(around));
        }
        ASSERT_TRUE(m.isMouseDown) << "the finger kept to the draw area";
        ASSERT_EQ(m.points.size(), 1u) << "the delay still runs";
        b.ctx.Simulate(1.1f);
        if (c.washed) {
            ExpectWashedAway(b);
        } else {
            EXPECT_TRUE(m.isMouseDown);
            EXPECT_EQ(m.points.size(), 2u);
            EXPECT_EQ(b.ctx.CountLog("Drawing discarded"), 0u);
        }
    }
}

TEST(BridgeWashAway, AReleaseOnTheTargetAfterCrossingWaterDoesNotMarch)
{
    BridgeScene b;
    GameManager& m = b.M();
    // Twelve points up the draw area to just short of the rock, then the finger jumps across the rock
    // onto the enemy island and lets go there, all in one frame.
    b.DrawFrom(kPressOnPlayerIsland, Line({8.0f, 0.0f, -8.0f}, kUp, 12, 1.5f));
    ASSERT_EQ(m.points.size(), 12u);
    b.Release(b.Pixel({6.0f, 0.0f, 14.0f}));
    ExpectWashedAway(b);
}

TEST(BridgeWashAway, BeforeTheFirstPointTheFingerMayWander)
{
    BridgeScene b;
    GameManager& m = b.M();
    b.Press(b.Pixel(kPressOnPlayerIsland));
    b.MoveTo(b.Pixel(kOnRock));
    b.MoveTo(b.Pixel({10.5f, 0.0f, 10.0f}));
    EXPECT_TRUE(m.isMouseDown);
    EXPECT_EQ(m.points.size(), 1u) << "the first point comes down beyond the rock";
    EXPECT_EQ(b.ctx.CountLog("Drawing discarded"), 0u);
}

// The first plank runs from where the finger pressed: a first point laid beyond water washes away.
TEST(BridgeWashAway, TheFirstPlankMustReachThePressedIsland)
{
    BridgeScene b;
    GameManager& m = b.M();
    b.Press(b.Pixel({6.0f, 0.0f, 6.0f}));
    b.MoveTo(b.Pixel(kOnRock));                     // lays nothing
    b.MoveTo(b.Pixel({8.0f, 0.0f, 12.0f}));         // beyond the rock, as seen from the press
    ExpectWashedAway(b);
    EXPECT_EQ(m.points.size(), 0u);
}

// Each failed drawing says why in one log line; a release with no drawing in progress says nothing.
TEST(BridgeWashAway, EachFailedDrawingLogsItsReason)
{
    struct Case {
        const char* name;
        std::vector<glm::vec3> path;
        glm::vec3 release;
        int32_t budget;
        const char* line;  // "" for no line
    };
    const Case cases[] = {
        {"a tap on the island", {}, kPressOnPlayerIsland, 30, "Drawing discarded: it was let go on the island it began on, 0 points"},
        {"let go over the draw area", Line({0.0f, 0.0f, -2.2f}, kUp, 6), {0.0f, 0.0f, 9.0f}, 30,
         "Drawing discarded: it was let go off the islands, 6 points"},
        {"nine points", Line({0.0f, 0.0f, 4.0f}, kUp, 9), {0.0f, 0.0f, 17.0f}, 30,
         "Drawing discarded: it was too short, 9 points"},
        {"the last point far out", Line({0.0f, 0.0f, -1.5f}, kUp, 11), {0.0f, 0.0f, 16.0f}, 30,
         "Drawing discarded: it ended too far from the island's centre, 11 points"},
        {"out of budget short of the island", Line({0.0f, 0.0f, -2.2f}, kUp, 10), {0.0f, 0.0f, 14.0f}, 6,
         "Drawing discarded: the budget ran out before it got across, 5 points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeScene b;
        GameManager& m = b.M();
        m.drawLength = c.budget;
        b.Press(b.Pixel(kPressOnPlayerIsland));
        for (const glm::vec3& p : c.path) {
            b.HoldUntilPlaced(b.Pixel(p), 20);
        }
        b.Release(b.Pixel(c.release));
        EXPECT_FALSE(m.isEnemyStartedMoving);
        const std::vector<std::string> lines = b.ctx.LogLines();
        std::vector<std::string> discarded;
        for (const std::string& l : lines) {
            if (l.rfind("Drawing discarded", 0) == 0) {
                discarded.push_back(l);
            }
        }
        ASSERT_EQ(discarded.size(), 1u);
        EXPECT_EQ(discarded[0], c.line);
    }

    BridgeScene idle;
    idle.Release(idle.Pixel({0.0f, 0.0f, 10.0f}));
    EXPECT_EQ(idle.ctx.CountLog("Drawing discarded"), 0u);
}

}  // namespace
}  // namespace bf
