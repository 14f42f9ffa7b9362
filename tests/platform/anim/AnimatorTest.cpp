/*
 * Drives the animator and the clip registry with three small clips and a rig of named parts. The
 * controller maps an integer value to a clip, the animator cross-fades to that clip as frames run,
 * and the tests read the result from the parts' local rotations. The registry is static and shared
 * by the tests in the process, so the clips are registered before a rig is loaded, and a test that
 * replaces one puts it back.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/anim/ClipRegistry.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "platform/core/Scene.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

// Clips of the test's own, so that the engine is tried without the game's art.
Pose Rest(float) { return {}; }
// Swings the left leg about x by up to 30 degrees, one full swing taking 2*pi/10, about 0.63 s.
Pose Stride(float t)
{
    Pose p;
    p.angles[size_t(RigPart::LegL)] = {30.0f * std::sin(t * 10.0f), 0.0f, 0.0f};
    return p;
}
// Ignores the time, so it is a held pose: once faded in, the arm stays at the same angle.
Pose Jab(float)
{
    Pose p;
    p.angles[size_t(RigPart::ArmR)] = {-60.0f, 0.0f, 0.0f};
    return p;
}

void RegisterTestController()
{
    ClipRegistry::RegisterClip("TestRest", Rest);
    ClipRegistry::RegisterClip("TestStride", Stride);
    ClipRegistry::RegisterClip("TestJab", Jab);
    // Value 1 strides, value 6 jabs, and any other value falls back to the resting clip.
    ClipRegistry::RegisterController("test", {{1, "TestStride"}, {6, "TestJab"}}, "TestRest");
}

// The tests count on the 0.2 s cross-fade, on the part names matching the rig's parts, and on the
// left leg resting at x -0.1.
const char* kRig = R"({"objects": [{"name": "Unit",
    "components": [{"type": "Animator", "controller": "test", "crossFadeSeconds": 0.2}],
    "objects": [{"name": "Body", "objects": [{"name": "Torso", "position": [0, 0.5, 0]},
                {"name": "LegL", "position": [-0.1, 0.5, 0]}, {"name": "LegR", "position": [0.1, 0.5, 0]},
                {"name": "ArmR", "position": [0.2, 0.9, 0]}]}]}]})";

class AnimatorRig : public ::testing::Test {
protected:
    // Registers the controller first, because the scene text names it and an unknown name is a
    // content error.
    static std::unique_ptr<ContentScene> Load()
    {
        RegisterTestController();
        return std::make_unique<ContentScene>(kRig);
    }
    void SetUp() override
    {
        ASSERT_TRUE(rig->Built());
        animator = scene.FindByPath("/Unit")->GetComponent<Animator>();
    }
    float Swing(const char* part)
    {
        // The angle comes without its sign: the jab's -60 degrees reads as 60.
        const glm::quat q = scene.FindByPath(std::string("/Unit/Body/") + part)->transform.localRotation;
        return glm::degrees(glm::angle(q));
    }
    // Members are initialised in the order they are declared, so the rig has to stand before the
    // reference into it.
    std::unique_ptr<ContentScene> rig = Load();
    Scene& scene = rig->scene;
    Animator* animator = nullptr;
};

TEST_F(AnimatorRig, ValuesPickClipsAndCrossFade)
{
    // 0.6 s, three times the cross-fade, so the rest pose has settled.
    for (int i = 0; i < 30; ++i) {
        scene.RunFrame(0.02f);
    }
    EXPECT_LT(Swing("LegL"), 1.0f) << "resting: the legs stay still";
    animator->SetInteger("value", 1);
    // One frame is a tenth of the cross-fade: the new clip is already the current one, but hardly
    // shows yet.
    scene.RunFrame(0.02f);
    EXPECT_EQ(animator->GetPlayback().clip, ClipRegistry::FindClip("TestStride"));
    EXPECT_LT(animator->GetPlayback().fade, 0.2f) << "the stride fades in";
    float widest = 0.0f;
    // 1.2 s covers the fade and more than one full swing. The phase moves 0.2 rad a frame, so some
    // frame lands within 0.1 rad of the peak and shows nearly the whole 30 degrees.
    for (int i = 0; i < 60; ++i) {
        scene.RunFrame(0.02f);
        widest = std::max(widest, Swing("LegL"));
    }
    EXPECT_FLOAT_EQ(animator->GetPlayback().fade, 1.0f);
    EXPECT_GT(widest, 25.0f) << "striding swings the leg";
    animator->SetInteger("value", 6);
    for (int i = 0; i < 20; ++i) {
        scene.RunFrame(0.02f);
    }
    EXPECT_EQ(animator->GetPlayback().clip, ClipRegistry::FindClip("TestJab"));
    EXPECT_NEAR(Swing("ArmR"), 60.0f, 0.5f) << "the jab turns the right arm once faded in";
    EXPECT_NEAR(scene.FindByPath("/Unit/Body/LegL")->transform.localPosition.x, -0.1f, 1e-6f) << "parts keep their rest place";
}

// A held pose is not worked out again every frame; a part that other code turned in between (a
// look-at, a ragdoll's write-back) is still turned back to the pose on the next frame.
TEST_F(AnimatorRig, AHeldPoseWinsOverAPartTurnedElsewhere)
{
    animator->SetInteger("value", 6);
    // 0.4 s, twice the cross-fade, so the pose is held from here on and can be compared exactly.
    for (int i = 0; i < 20; ++i) {
        scene.RunFrame(0.02f);
    }
    Transform& arm = scene.FindByPath("/Unit/Body/ArmR")->transform;
    const glm::quat held = arm.localRotation;
    EXPECT_NEAR(Swing("ArmR"), 60.0f, 0.5f);
    scene.RunFrame(0.02f);
    EXPECT_EQ(arm.localRotation, held);
    arm.localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    scene.RunFrame(0.02f);
    EXPECT_EQ(arm.localRotation, held);
}

TEST(ClipRegistry, ValuesOutsideTheControllersTableAndUnknownNames)
{
    RegisterTestController();
    EXPECT_EQ(ClipRegistry::ClipFor("test", 3), ClipRegistry::FindClip("TestRest")) << "an unlisted value";
    EXPECT_EQ(ClipRegistry::ClipFor("test", -1), ClipRegistry::FindClip("TestRest"));
    EXPECT_EQ(ClipRegistry::ClipFor("no such controller", 1), ClipRegistry::kNoClip);
    EXPECT_EQ(ClipRegistry::FindClip("no such clip"), ClipRegistry::kNoClip);
    const int32_t id = ClipRegistry::FindClip("TestJab");
    EXPECT_EQ(ClipRegistry::RegisterClip("TestJab", Rest), id) << "registering again keeps the id";
    EXPECT_FLOAT_EQ(ClipRegistry::SampleClip(id, 0.0f).angles[size_t(RigPart::ArmR)].x, 0.0f) << "and takes the new clip";
    // Puts the real jab back, since the registry outlives this test.
    ClipRegistry::RegisterClip("TestJab", Jab);
}

TEST(ClipRegistry, AnAnimatorNamingAnUnknownControllerIsAContentError)
{
    RegisterPlatformComponents();
    RegisterTestController();
    std::string text = kRig;
    // Swaps the name with its quotes, six characters for six. The text then no longer holds
    // "test", so finding it in the message proves that the registered names are listed.
    text.replace(text.find("\"test\""), 6, "\"tset\"");
    const auto content = SceneContent::Parse("rig.json", text, false);
    ASSERT_FALSE(content);
    const std::string message = content.ErrorText();
    EXPECT_NE(message.find("rig.json: /objects/0/components/0/controller: no animator controller named \"tset\""),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("\"test\""), std::string::npos) << "the message lists the registered ones: " << message;
}

}  // namespace
}  // namespace bf
