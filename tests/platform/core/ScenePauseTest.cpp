// A paused scene: the game's time stands still and loses nothing, the UI still answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRect.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

// Leaves a trace of every hook and routine step, with the frame and scene time it ran at.
class Tracer final : public BehaviourOf<Tracer> {
public:
    static constexpr const char* kTypeName = "Tracer";
    std::vector<std::string> trace;

    void Update() override { Note("Update"); }
    // Never ends by itself: each pass suspends in the wait, so the routine lasts as long as its
    // behaviour.
    Routine Ticks()
    {
        for (;;) {
            Note("tick");
            co_await Wait(0.1f);
        }
    }
    // Writes "what@frame/time" from the scene's own clock. Two scenes give equal traces only if
    // both frame number and time agree at each step.
    void Note(const std::string& what)
    {
        const Time& t = GetScene().time;
        trace.push_back(what + "@" + std::to_string(t.frameCount) + "/" + std::to_string(t.time));
    }
};

// Lists the phases a system is called in, in order. EndFrame comes in frozen frames as well, so it
// asks the scene which kind of frame it closes.
class PhaseSpy final : public SceneSystem {
public:
    std::vector<std::string> phases;
    void EarlyUpdate(Scene&) override { phases.push_back("early"); }
    void LateUpdate(Scene&, float) override { phases.push_back("late"); }
    void PausedUpdate(Scene&) override { phases.push_back("paused"); }
    void EndFrame(Scene& scene) override { phases.push_back(scene.IsPaused() ? "end(paused)" : "end"); }
};

TEST(ScenePause, FrozenFramesRunOnlyThePausedPhaseAndLeaveTheClockAlone)
{
    Scene scene;
    auto spy = std::make_unique<PhaseSpy>();
    // Taken before the scene becomes the owner, and valid as long as the scene keeps the system.
    PhaseSpy* phases = spy.get();
    scene.AddSystem(std::move(spy));
    scene.RunFrame(0.02f);
    // Drops the entries of the ordinary frame, so that the count below covers frozen frames alone.
    phases->phases.clear();

    scene.Pause();
    EXPECT_FALSE(scene.IsPaused()) << "not before the next frame begins";
    // A copy, not a reference: it has to keep the old values while the scene runs on.
    const Time before = scene.time;
    for (int i = 0; i < 5; ++i) {
        scene.RunFrame(0.02f);
    }
    EXPECT_TRUE(scene.IsPaused());
    EXPECT_EQ(scene.time.frameCount, before.frameCount);
    EXPECT_EQ(scene.time.time, before.time);
    // Five frozen frames with two entries each, "paused" and "end(paused)".
    EXPECT_EQ(phases->phases.size(), 10u);
    EXPECT_EQ(phases->phases.front(), "paused");
    EXPECT_EQ(phases->phases.back(), "end(paused)");

    phases->phases.clear();
    scene.Resume();
    // Like the pause, the resume takes hold when the next frame begins, and that frame is already
    // a full one.
    scene.RunFrame(0.02f);
    EXPECT_FALSE(scene.IsPaused());
    EXPECT_EQ(phases->phases, (std::vector<std::string>{"early", "late", "end"}));
    EXPECT_EQ(scene.time.frameCount, before.frameCount + 1);
}

TEST(ScenePause, ResumedGameRunsAsIfThePauseNeverHappened)
{
    // Two scenes with the same behaviour, routine, tween and delayed destruction; one pauses for a
    // while in the middle. Step for step outside the pause, the two agree.
    auto setUp = [](Scene& scene) {
        Object* o = scene.CreateObject("o");
        auto* tracer = o->AddComponent<Tracer>();
        tracer->StartRoutine(tracer->Ticks());
        scene.tweens.Move(*o, {10.0f, 0.0f, 0.0f}, 1.0f);
        // Half a second is about 30 frames and the tween's second about 60, so both are still
        // under way when the pause comes after the fourteenth frame.
        scene.Destroy(scene.CreateObject("doomed"), 0.5f);
        return tracer;
    };
    Scene plain;
    Scene paused;
    Tracer* a = setUp(plain);
    Tracer* b = setUp(paused);
    const int kPauseAt = 13;
    const int kPausedFrames = 40;
    for (int frame = 0; frame < 60; ++frame) {
        plain.RunFrame(1.0f / 60.0f);
        paused.RunFrame(1.0f / 60.0f);
        if (frame == kPauseAt) {
            paused.Pause();
            // Forty frames last about 0.67 s, longer than the whole 0.5 s delay. If any timer ran
            // on during the pause, the doomed object would vanish early and the comparison below
            // would fail.
            for (int i = 0; i < kPausedFrames; ++i) {
                paused.RunFrame(1.0f / 60.0f);
            }
            // Takes effect in the next pass, where both scenes again run one ordinary frame each.
            paused.Resume();
        }
        ASSERT_EQ(a->trace, b->trace) << "frame " << frame;
        // Compared exactly, without a tolerance: the pause may not even add a rounding error.
        ASSERT_EQ(a->GetTransform().GetPosition(), b->GetTransform().GetPosition()) << "frame " << frame;
        ASSERT_EQ(plain.FindByPath("/doomed") != nullptr, paused.FindByPath("/doomed") != nullptr) << "frame " << frame;
    }
    EXPECT_EQ(plain.FindByPath("/doomed"), nullptr) << "the delayed destruction fell due in both";
}

TEST(ScenePause, PanelButtonsTakeClicksWhilePausedAndPhysicsWaits)
{
    // The ball hangs at y = 10 with nothing below it, so any physics step shows in its height. The
    // button is anchored to the middle of the canvas.
    ContentScene content(R"({"objects": [
        {"name": "Ball", "position": [0, 10, 0], "components": [{"type": "SphereCollider", "radius": 0.5},
                                                                  {"type": "RigidBody", "mass": 1}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "objects": [
          {"name": "Resume", "components": [{"type": "UIRect", "anchor": [0.5, 0.5], "size": [200, 80]},
                                            {"type": "Button", "onClick": "Test.Resume"}]}]}]})");
    ASSERT_TRUE(content.Built());
    Scene& scene = content.scene;
    int clicks = 0;
    // The name has to match the button's onClick in the JSON. It is registered after the scene is
    // built, but before the click that needs it.
    Button::RegisterAction("Test.Resume", [&](Scene& s) {
        ++clicks;
        s.Resume();
    });
    scene.RunFrame(0.02f);
    scene.Pause();
    scene.RunFrame(0.02f);
    // Read after a frozen frame, so the fall of the first, ordinary frame is already part of it.
    const float height = content.Find("/Ball")->transform.GetPosition().y;
    const glm::vec2 centre(270.0f, 480.0f);
    // Press and release come in separate frames, both frozen, so the button has to keep its
    // pressed state from one paused frame to the next.
    scene.input.Feed({PointerAction::Down, centre});
    scene.RunFrame(0.02f);
    scene.input.Feed({PointerAction::Up, centre});
    scene.RunFrame(0.02f);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(scene.IsPaused()) << "the frame of the click is still a paused one";
    EXPECT_EQ(content.Find("/Ball")->transform.GetPosition().y, height) << "no physics step while paused";
    scene.RunFrame(0.02f);
    // The action called Resume during the previous frame, and this one is the first to run
    // unpaused.
    EXPECT_FALSE(scene.IsPaused());
    EXPECT_LT(content.Find("/Ball")->transform.GetPosition().y, height) << "falls again once resumed";
}

}  // namespace
}  // namespace bf
