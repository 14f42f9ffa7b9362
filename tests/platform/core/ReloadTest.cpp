/*
 * Runs whole frames on small scenes to check two things that span them: reloading a scene, which
 * replaces its built content but keeps marked objects and static state, and tweens, which move an
 * object over time and report their end once.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/core/Tweens.h"

namespace bf {
namespace {

class Counter final : public BehaviourOf<Counter> {
public:
    static constexpr const char* kTypeName = "Counter";
    static inline int starts = 0;  // static state survives scene loads
    void Start() override { ++starts; }
};

TEST(SceneReload, RebuildsContentKeepsSurvivorsAndStatics)
{
    Counter::starts = 0;
    Scene scene;
    int builds = 0;
    // The load calls this builder again, so the captured count tells how often content was built.
    // Any index but 0 is refused.
    scene.SetBuilder([&](Scene& s, int index) {
        if (index != 0) {
            return false;
        }
        ++builds;
        s.CreateObject("level")->AddComponent<Counter>();
        return true;
    });
    ASSERT_TRUE(scene.Build(0));
    Object* survivor = scene.CreateObject("survivor");
    scene.DontDestroyOnLoad(survivor);
    Ref<Object> survivorRef = survivor;
    Ref<Object> level = scene.FindByPath("/level");
    scene.RunFrame(0.02f);
    EXPECT_EQ(Counter::starts, 1);

    // The old level lives until the end of the next frame. The rebuilt Counter gets its Start only
    // in the frame after that, which is why two frames pass before the count is 2.
    scene.LoadScene(0);
    EXPECT_TRUE(level) << "the load finishes at the end of the frame";
    scene.RunFrame(0.02f);
    EXPECT_FALSE(level);
    EXPECT_TRUE(survivorRef);
    EXPECT_EQ(builds, 2);
    ASSERT_NE(scene.FindByPath("/level"), nullptr);
    scene.RunFrame(0.02f);
    EXPECT_EQ(Counter::starts, 2);
}

TEST(Tweens, MovesOverDurationWithEasingAndCallsBackOnce)
{
    Scene scene;
    Object* o = scene.CreateObject("o");
    int completions = 0;
    scene.RunFrame(0.1f);
    scene.tweens.Move(*o, {10, 0, 0}, 0.5f, Ease::Linear, [&] { ++completions; });
    scene.RunFrame(0.1f);
    // One frame of 0.1 s is a fifth of the 0.5 s duration, so linear easing has covered 2 of 10
    // units. Four more frames complete it.
    EXPECT_NEAR(o->transform.GetPosition().x, 2.0f, 1e-4f);
    for (int i = 0; i < 4; ++i) {
        scene.RunFrame(0.1f);
    }
    EXPECT_NEAR(o->transform.GetPosition().x, 10.0f, 1e-4f);
    EXPECT_EQ(completions, 1);
    scene.RunFrame(0.1f);
    EXPECT_EQ(completions, 1);
    // OutQuad at one half is 1 - (1 - 0.5)^2 = 0.75.
    EXPECT_NEAR(Tweens::Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
}

TEST(Tweens, StopSilentlyWhenTheirObjectIsGone)
{
    Scene scene;
    Object* o = scene.CreateObject("o");
    bool called = false;
    scene.tweens.Move(*o, {1, 0, 0}, 0.2f, Ease::OutQuad, [&] { called = true; });
    scene.Destroy(o);
    // One second in all, five times the tween's duration, so a completion that outlived the object
    // would have fired by now.
    for (int i = 0; i < 20; ++i) {
        scene.RunFrame(0.05f);
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(scene.tweens.Count(), 0u);
}

}  // namespace
}  // namespace bf
