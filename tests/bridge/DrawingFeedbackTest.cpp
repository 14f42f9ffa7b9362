/*
 * Draws strokes on the reef level of the real scene file and checks what the player sees
 * meanwhile: the glow and label at the finger, the wreck of a washed-away bridge, and the pulsing
 * budget bar. Each test builds its own RealLevel, which starts the scene and waits for the
 * gameplay camera, then feeds pointer events through it. An event takes a Step before its effect
 * is read from the GameManager or the DrawingFeedback found in the scene.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bot/StrokePlanner.h"
#include "bridge/DrawingFeedback.h"
#include "bridge/RealStrokes.h"
#include "flow/GameManager.h"
#include "platform/render/DrawnView.h"
#include "platform/render/Environment.h"
#include "platform/render/ParticleEffect.h"
#include "platform/ui/Image.h"
#include "support/SceneTestContext.h"

namespace bf {
namespace {

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";
constexpr int kReefLevel = 2;  // the third: a long reef across the middle, one way round it

// Takes the first Environment in the scene's object order; a scene without one gives 0.
float WaterHeight(const Scene& scene)
{
    for (const auto& o : scene.Objects()) {
        if (const Environment* env = o->GetComponent<Environment>()) {
            return env->waterHeight;
        }
    }
    return 0.0f;
}

// A level brought to the point where a player may draw. The accessors look things up anew on each
// call and keep no pointers across steps.
class RealLevel {
public:
    RealLevel() : ctx(kScene, Options())
    {
        GameManager& m = ctx.Manager();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return from the function and do not
        // compile in a constructor. After a failure here the test body still runs.
        EXPECT_TRUE(ctx.StepUntil([&] { return m.camState == CameraState::Gameplay; }, 5.0f));
        ctx.Simulate(0.8f);
    }
    static SceneTestContext::Options Options()
    {
        SceneTestContext::Options o;
        o.level = kReefLevel;
        return o;
    }

    SceneTestContext ctx;
    GameManager& M() { return ctx.Manager(); }
    DrawingFeedback& Feedback() { return *DrawingFeedback::Find(ctx.GetScene()); }
    Object& Tip() { return *Feedback().fingertip; }
    Text& Label() { return *Feedback().txtLengthLeft; }

    // Counts live splash effects only: templates, and objects destroyed but still listed, are
    // passed over.
    size_t Splashes()
    {
        size_t n = 0;
        for (const auto& o : ctx.GetScene().Objects()) {
            const ParticleEffect* e = o->GetComponent<ParticleEffect>();
            n += (!o->IsTemplate() && !o->IsDestroyed() && e && e->preset == "splash") ? 1 : 0;
        }
        return n;
    }
};

TEST(DrawingFeedback, TheFingertipGlowsOnTheGroundUnderTheFingerWithTheLengthLeft)
{
    RealLevel r;
    GameManager& m = r.M();
    ASSERT_FALSE(r.Tip().ActiveSelf());
    ASSERT_FALSE(r.Label().GetObject().ActiveSelf());
    const std::vector<glm::vec3> way = realstrokes::PlannedWay(r.ctx);
    r.ctx.PointerDown(r.ctx.ScreenOf(way.front()));
    r.ctx.Step();
    int checked = 0;
    for (int k = 1; k < 60; ++k) {
        const glm::vec2 finger = r.ctx.ScreenOf(realstrokes::Along(way, float(k) / 120.0f));
        // Read before the step, since the finger is aimed at the picture already shown; the step
        // may move the view, and the tip would then project elsewhere.
        const CameraParams seen = *DrawnView::Current(r.ctx.GetScene());
        r.ctx.PointerMove(finger);
        r.ctx.Step();
        ASSERT_TRUE(m.isMouseDown);
        ASSERT_TRUE(r.Tip().ActiveSelf());
        const glm::vec3 tip = r.Tip().transform.GetPosition();
        // Under the finger on the picture the player saw, and on the ground: the island's top or the draw
        // area's.
        EXPECT_LT(glm::distance(glm::vec2(WorldToScreenPoint(seen, r.ctx.GetScene().screenSize, tip)), finger), 1.5f);
        EXPECT_TRUE(std::abs(tip.y - 0.06f) < 0.02f || std::abs(tip.y - (-0.3f + 0.06f)) < 0.02f) << tip.y;
        ASSERT_TRUE(r.Label().GetObject().ActiveSelf());
        EXPECT_EQ(r.Label().text, std::to_string(m.drawLength - m.GetDrawnLength()) + " m");
        EXPECT_LT(glm::distance(glm::vec2(r.Label().GetObject().transform.GetPosition()), finger), 100.0f);
        ++checked;
    }
    EXPECT_GT(m.GetDrawnLength(), 3) << "the length left went down as the bridge grew";
    r.ctx.PointerUp(r.ctx.ScreenOf(way.front()));  // back on the island it began on: discarded
    r.ctx.Step();
    EXPECT_FALSE(r.Tip().ActiveSelf());
    EXPECT_FALSE(r.Label().GetObject().ActiveSelf());
    EXPECT_EQ(checked, 59);
}

TEST(DrawingFeedback, AWashedAwayDeckCrumblesAndSinksWithSplashes)
{
    RealLevel r;
    GameManager& m = r.M();
    std::optional<StrokePlanner> planner = StrokePlanner::Survey(r.ctx.GetScene(), m);
    ASSERT_TRUE(planner);
    const std::vector<StrokePlanner::Stroke> crossings = planner->CrossingStrokes();
    ASSERT_FALSE(crossings.empty());
    const std::vector<glm::vec3>& way = crossings.front().path;
    r.ctx.PointerDown(r.ctx.ScreenOf(way.front()));
    r.ctx.Step();
    size_t laid = 0;
    for (int k = 1; k < 120 && m.isMouseDown; ++k) {
        // Counted before the move, because the step that washes the bridge away also empties
        // pointPrefabs; laid keeps the count from just before it.
        laid = m.pointPrefabs.size();
        r.ctx.PointerMove(r.ctx.ScreenOf(realstrokes::Along(way, float(k) / 120.0f)));
        r.ctx.Step();
    }
    ASSERT_FALSE(m.isMouseDown) << "washed away at the reef";
    ASSERT_GT(laid, 2u);
    EXPECT_TRUE(m.pointPrefabs.empty());
    EXPECT_EQ(r.Feedback().SinkingPieces(), laid) << "one piece for each point laid";
    Object* wreck = r.ctx.GetScene().FindByPath("/BridgeWreck");
    ASSERT_NE(wreck, nullptr);

    // The pieces go down one after another, splashing as they meet the water, and then are gone.
    size_t mostSplashes = 0;
    float lowest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        r.ctx.Step();
        // Splashes may end while others begin, so the peak is kept and not the last count. The
        // bound laid / 2 rounds down: 7 points ask for 3 splashes at once.
        mostSplashes = std::max(mostSplashes, r.Splashes());
        for (const Ref<Object>& piece : wreck->transform.Children()) {
            lowest = std::min(lowest, piece->transform.GetPosition().y);
        }
    }
    EXPECT_GE(mostSplashes, laid / 2);
    EXPECT_LT(lowest, WaterHeight(r.ctx.GetScene()) - 0.3f) << "under the water within a second";
    // The 60 frames above already count towards this time, so the wait runs past the end of the
    // wreck. It is then looked up afresh, as the old pointer may no longer be valid.
    r.ctx.Simulate(DrawingFeedback().crumbleSeconds + DrawingFeedback().wreckSeconds);
    EXPECT_EQ(r.ctx.GetScene().FindByPath("/BridgeWreck"), nullptr);
    EXPECT_EQ(r.Feedback().SinkingPieces(), 0u);
    // The player may draw at once, wreck or no wreck.
    r.ctx.PointerDown(r.ctx.ScreenOf(way.front()));
    r.ctx.Step();
    EXPECT_TRUE(m.isMouseDown);
}

TEST(DrawingFeedback, TheBudgetBarPulsesWhenTheBudgetRunsOutAndAgainWhenThatFailsTheDrawing)
{
    RealLevel r;
    GameManager& m = r.M();
    const std::vector<glm::vec3> way = realstrokes::PlannedWay(r.ctx);  // planned within the real budget
    ASSERT_GE(way.size(), 2u);
    // Shortened only after planning, so that the way still leads to the enemy island but the
    // budget runs out early on it.
    m.drawLength = 4;
    Object& container = *m.progressBarContainer;
    Image& fill = *m.drawLengthBar->GetComponentInChildren<Image>();
    const glm::vec3 scale = container.transform.localScale;
    const glm::vec4 color = fill.color;
    r.ctx.PointerDown(r.ctx.ScreenOf(way.front()));
    r.ctx.Step();
    int k = 1;
    // k goes up once more after the pass in which the budget runs out, so the release below lies
    // one step further on: if it ran out at k = 20, the finger lets go at 21 / 120 of the way.
    for (; k < 120 && !m.MaxLengthReached; ++k) {
        r.ctx.PointerMove(r.ctx.ScreenOf(realstrokes::Along(way, float(k) / 120.0f)));
        r.ctx.Step();
        EXPECT_EQ(r.Feedback().IsPulsing(), m.MaxLengthReached) << "from the frame the budget runs out";
    }
    ASSERT_TRUE(m.MaxLengthReached);
    r.ctx.Step(3);
    EXPECT_TRUE(r.Feedback().IsPulsing()) << "while the finger is still down";
    EXPECT_NE(container.transform.localScale, scale);
    // Three frames have already gone, so a full pulseSeconds carries the pulse past its end. It
    // must be over here, or the check after the release could not tell a second pulse from the
    // first.
    r.ctx.Simulate(r.Feedback().pulseSeconds);
    EXPECT_FALSE(r.Feedback().IsPulsing());
    EXPECT_EQ(container.transform.localScale, scale);
    EXPECT_EQ(fill.color, color);

    // Let go short of the island: the drawing fails for want of budget, and the bar says so again.
    r.ctx.PointerUp(r.ctx.ScreenOf(realstrokes::Along(way, float(k) / 120.0f)));
    r.ctx.Step();
    EXPECT_EQ(r.ctx.CountLog("Drawing discarded: the budget ran out"), 1u);
    EXPECT_TRUE(r.Feedback().IsPulsing());
    r.ctx.Simulate(r.Feedback().pulseSeconds);
    EXPECT_EQ(container.transform.localScale, scale);
    EXPECT_EQ(fill.color, color);
}

}  // namespace
}  // namespace bf
