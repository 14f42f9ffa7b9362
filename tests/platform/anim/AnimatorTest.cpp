#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "platform/core/Scene.h"

namespace bf {
namespace {

class AnimatorRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPlatformComponents();
        std::vector<std::string> errors;
        content = SceneContent::Parse("rig.json", R"({"objects": [{"name": "Unit",
            "components": [{"type": "Animator", "controller": "unit", "crossFadeSeconds": 0.2}],
            "objects": [{"name": "Body", "objects": [{"name": "Torso", "position": [0, 0.5, 0]},
                        {"name": "LegL", "position": [-0.1, 0.5, 0]}, {"name": "LegR", "position": [0.1, 0.5, 0]},
                        {"name": "ArmR", "position": [0.2, 0.9, 0]}]}]}]})", errors, false);
        ASSERT_TRUE(content) << errors.front();
        InstallSceneSystems(scene);
        scene.SetBuilder([this](Scene& s, int) { return content->Instantiate(s); });
        ASSERT_TRUE(scene.Build(0));
        animator = scene.FindByPath("/Unit")->GetComponent<Animator>();
    }
    float Swing(const char* part)
    {
        const glm::quat q = scene.FindByPath(std::string("/Unit/Body/") + part)->transform.localRotation;
        return glm::degrees(glm::angle(q));
    }
    std::shared_ptr<SceneContent> content;
    Scene scene;
    Animator* animator = nullptr;
};

TEST_F(AnimatorRig, ValuesPickClipsAndCrossFade)
{
    for (int i = 0; i < 30; ++i) {
        scene.RunFrame(0.02f);
    }
    EXPECT_LT(Swing("LegL"), 1.0f) << "standing: the legs stay still";
    animator->SetInteger("value", 1);
    scene.RunFrame(0.02f);
    EXPECT_EQ(animator->GetPlayback().clip, int(Clip::Walk));
    EXPECT_LT(animator->GetPlayback().fade, 0.2f) << "the walk fades in";
    float widest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        scene.RunFrame(0.02f);
        widest = std::max(widest, Swing("LegL"));
    }
    EXPECT_FLOAT_EQ(animator->GetPlayback().fade, 1.0f);
    EXPECT_GT(widest, 25.0f) << "walking swings the legs";
    animator->SetInteger("value", 6);
    for (int i = 0; i < 8; ++i) {
        scene.RunFrame(0.02f);
    }
    EXPECT_EQ(animator->GetPlayback().clip, int(Clip::Punch));
    EXPECT_GT(Swing("ArmR"), 40.0f) << "the punch throws the right arm forward";
    EXPECT_NEAR(scene.FindByPath("/Unit/Body/LegL")->transform.localPosition.x, -0.1f, 1e-6f) << "parts keep their rest place";
}

TEST(AnimatorClips, ControllersMapTheirValues)
{
    struct Case {
        const char* controller;
        int value;
        Clip clip;
    };
    for (const Case& c : {Case{"unit", 0, Clip::Stand}, Case{"unit", 1, Clip::Walk}, Case{"unit", 6, Clip::Punch},
                          Case{"unit", 3, Clip::Stand}, Case{"archer", 0, Clip::Ready}, Case{"archer", 1, Clip::Shoot},
                          Case{"archer", 5, Clip::Death}, Case{"wizard", 1, Clip::ThrowA}, Case{"wizard", 2, Clip::ThrowB},
                          Case{"wizard", 5, Clip::Death}}) {
        EXPECT_EQ(ClipFor(c.controller, c.value), c.clip) << c.controller << " " << c.value;
    }
}

}  // namespace
}  // namespace bf
