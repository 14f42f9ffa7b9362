#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/render/DrawnView.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Two cameras 10 units apart looking straight down; A is active. Blend times as given.
std::string TwoCameras(float aIn, float aOut, float bIn, float bOut)
{
    auto cam = [](const char* name, float x, bool active, float in, float out) {
        return std::string(R"({"name": ")") + name + R"(", "active": )" + (active ? "true" : "false") +
               R"(, "position": [)" + std::to_string(x) + R"(, 30, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera", "blendInSeconds": )" +
               std::to_string(in) + R"(, "blendOutSeconds": )" + std::to_string(out) + "}]}";
    };
    return R"({"objects": [)" + cam("A", 0.0f, true, aIn, aOut) + ", " + cam("B", 10.0f, false, bIn, bOut) + "]}";
}

struct Views {
    explicit Views(const std::string& json) : built(json) { built.scene.RunFrame(kDt); }

    ContentScene built;
    Scene& S() { return built.scene; }
    void Switch(const char* from, const char* to)
    {
        built.Find(std::string("/") + from)->SetActive(false);
        built.Find(std::string("/") + to)->SetActive(true);
    }
    float ViewX() { return DrawnView::Current(S())->position.x; }
    // Frames from the switch until the view stands on B, with the view's x after each.
    std::vector<float> RunBlend(int maxFrames = 600)
    {
        std::vector<float> xs;
        for (int i = 0; i < maxFrames; ++i) {
            S().RunFrame(kDt);
            xs.push_back(ViewX());
            if (!DrawnView::Of(S())->IsBlending()) {
                break;
            }
        }
        return xs;
    }
};

TEST(DrawnView, AChangeOfCameraBlendsEasedOverTheLongerOfItsTwoTimes)
{
    struct Case {
        float bIn;
        float aOut;
        int frames;  // until the view stands on B
    };
    const Case cases[] = {
        {0.5f, 0.0f, 30},
        {0.25f, 0.5f, 30},  // leaving A takes A's longer blend-out
        {0.0f, 0.0f, 1},    // neither blends: a cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("in " + std::to_string(c.bIn) + ", out " + std::to_string(c.aOut));
        Views v(TwoCameras(0.0f, c.aOut, c.bIn, 0.0f));
        ASSERT_EQ(v.ViewX(), 0.0f);
        v.Switch("A", "B");
        EXPECT_EQ(v.ViewX(), 0.0f) << "until the frame's end the screen still shows A";
        const std::vector<float> xs = v.RunBlend();
        ASSERT_EQ(int(xs.size()), c.frames);
        EXPECT_FLOAT_EQ(xs.back(), 10.0f);
        // Eased: slow at both ends, fastest in the middle, never back.
        float prev = 0.0f;
        float fastest = 0.0f;
        for (float x : xs) {
            EXPECT_GE(x, prev);
            fastest = std::max(fastest, x - prev);
            prev = x;
        }
        if (c.frames > 1) {
            EXPECT_LT(xs.front(), fastest * 0.2f);
            EXPECT_LT(xs.back() - xs[xs.size() - 2], fastest * 0.2f);
            EXPECT_NEAR(fastest, 1.5f * 10.0f / float(c.frames), 0.1f);
        }
    }
}

TEST(DrawnView, AChangeDuringABlendStartsFromTheViewOnScreenAndTakesNoLessThanWhatWasLeft)
{
    Views v(TwoCameras(0.6f, 0.0f, 1.0f, 0.0f));
    v.Switch("A", "B");
    for (int i = 0; i < 30; ++i) {
        v.S().RunFrame(kDt);
    }
    const float halfway = v.ViewX();
    ASSERT_NEAR(halfway, 5.0f, 0.2f);
    v.Switch("B", "A");  // back to A, whose own blend-in (0.6 s) outlasts the 0.5 s left of this one
    v.S().RunFrame(kDt);
    EXPECT_NEAR(v.ViewX(), halfway, 0.05f) << "no jump: the new blend starts where the screen was";
    const std::vector<float> xs = v.RunBlend();
    EXPECT_EQ(int(xs.size()) + 1, 36);  // 0.6 s, counting the frame of the change
    EXPECT_FLOAT_EQ(xs.back(), 0.0f);
}

TEST(DrawnView, AZeroTimeScaleCutsEveryChange)
{
    Views v(TwoCameras(0.0f, 0.0f, 1.0f, 0.0f));
    DrawnView::Of(v.S())->SetBlendTimeScale(0.0f);
    v.Switch("A", "B");
    v.S().RunFrame(kDt);
    EXPECT_FALSE(DrawnView::Of(v.S())->IsBlending());
    EXPECT_EQ(v.ViewX(), 10.0f);
}

// During a blend the screen shows neither camera; a pixel cast back through the view on screen meets
// the world point that was drawn there.
TEST(DrawnView, ScreenQueriesDuringABlendGoThroughTheViewOnScreen)
{
    Views v(TwoCameras(0.0f, 0.0f, 1.0f, 0.0f));
    v.Switch("A", "B");
    for (int i = 0; i < 20; ++i) {
        v.S().RunFrame(kDt);
    }
    ASSERT_TRUE(DrawnView::Of(v.S())->IsBlending());
    const glm::vec3 world(3.0f, 0.0f, 2.0f);
    const glm::vec3 screen = DrawnView::WorldToScreenPoint(v.S(), world);
    const Camera* b = Camera::Main(v.S());
    EXPECT_GT(glm::distance(glm::vec2(screen), glm::vec2(b->WorldToScreenPoint(world))), 50.0f);
    const Ray ray = DrawnView::ScreenPointToRay(v.S(), glm::vec2(screen));
    const float t = -ray.origin.y / ray.direction.y;
    EXPECT_LT(glm::distance(ray.origin + ray.direction * t, world), 1e-3f);
}

// Settled on its camera, the view is that camera as it stands, even moved in this very frame.
TEST(DrawnView, ASettledViewFollowsItsCameraAtOnce)
{
    Views v(TwoCameras(0.0f, 0.0f, 0.0f, 0.0f));
    v.built.Find("/A")->transform.SetPosition({4.0f, 30.0f, 0.0f});
    EXPECT_EQ(v.ViewX(), 4.0f);
}

TEST(DrawnView, ASceneLoadStartsOnItsOwnCameraWithoutABlend)
{
    Views v(TwoCameras(0.0f, 0.0f, 1.0f, 0.0f));
    v.Switch("A", "B");
    v.S().RunFrame(kDt);
    ASSERT_TRUE(DrawnView::Of(v.S())->IsBlending());
    v.S().LoadScene(0);
    v.S().RunFrame(kDt);  // the load happens at the end of this frame
    v.S().RunFrame(kDt);
    EXPECT_FALSE(DrawnView::Of(v.S())->IsBlending());
    EXPECT_EQ(v.ViewX(), 0.0f);
}

// A shake moves the picture, fading to nothing in its time, and the pointer's rays move with it: a
// point seen under the finger during a shake is the point the ray finds.
TEST(DrawnView, AShakeSwaysTheViewAndScreenQueriesFollowIt)
{
    Views v(TwoCameras(0.0f, 0.0f, 0.0f, 0.0f));
    DrawnView& view = *DrawnView::Of(v.S());
    const glm::vec3 world(3.0f, 0.0f, 2.0f);
    const glm::vec3 still = DrawnView::WorldToScreenPoint(v.S(), world);
    view.AddShake(0.3f, 0.3f);
    float largest = 0.0f;
    for (int i = 0; i < 10; ++i) {
        v.S().RunFrame(kDt);
        const glm::vec3 screen = DrawnView::WorldToScreenPoint(v.S(), world);
        largest = std::max(largest, glm::distance(glm::vec2(screen), glm::vec2(still)));
        EXPECT_LE(glm::length(view.ShakeOffset()), 0.3f + 1e-4f);
        const Ray ray = DrawnView::ScreenPointToRay(v.S(), glm::vec2(screen));
        const float t = -ray.origin.y / ray.direction.y;
        EXPECT_LT(glm::distance(ray.origin + ray.direction * t, world), 1e-3f);
    }
    EXPECT_GT(largest, 2.0f) << "the picture moved";
    for (int i = 0; i < 20; ++i) {
        v.S().RunFrame(kDt);
    }
    EXPECT_FALSE(view.IsShaking());
    EXPECT_EQ(DrawnView::WorldToScreenPoint(v.S(), world), still) << "and came back to rest";
    // Out-of-range requests are held to the bounds; a weaker shake does not cut a stronger one short.
    view.AddShake(1e9f, 1e9f);
    view.AddShake(0.01f, 0.1f);
    v.S().RunFrame(kDt);
    EXPECT_TRUE(view.IsShaking());
    EXPECT_LE(glm::length(view.ShakeOffset()), DrawnView::kMaxShakeStrength + 1e-4f);
    view.AddShake(std::nanf(""), 0.5f);
    EXPECT_TRUE(std::isfinite(view.ShakeOffset().x));
}

}  // namespace
}  // namespace bf
