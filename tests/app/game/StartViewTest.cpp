#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "app/SceneRenderer.h"
#include "app/Window.h"
#include "app/render/GlRenderer.h"
#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/storage/Settings.h"
#include "session/GameSession.h"
#include "support/Fixtures.h"

namespace bf {
namespace {
namespace fs = std::filesystem;

// The real scene in a real (hidden) window: what a player sees at the start of level 1.
class StartView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGameStatics();
        Log::SetEchoToStderr(false);
        WindowConfig config;
        config.hidden = true;
        config.vsync = false;
        config.size = {540, 960};
        const Result<void> opened = window.Open(config);
        ASSERT_TRUE(opened) << opened.ErrorText() << " (this test needs a display, e.g. Xvfb)";
        const Result<void> started = renderer.Init();
        ASSERT_TRUE(started) << started.ErrorText();
        SessionOptions s;
        s.contentPath = std::string(BF_CONTENT_DIR) + "/scene.json";
        s.dataDir = dataDir.Path();
        s.seed = 1;
        s.screenSize = glm::vec2(window.FramebufferSize());
        const Result<void> sessionStarted = session.Start(s);
        ASSERT_TRUE(sessionStarted) << sessionStarted.ErrorText();
    }
    void TearDown() override
    {
        Settings::Instance().OpenInMemory();
        (void)SdkRecorder::SetDataDir("");
    }
    std::vector<uint8_t> Render()
    {
        size = window.FramebufferSize();
        session.GetScene().screenSize = glm::vec2(size);
        renderer.Render(sceneRenderer.Describe(session.GetScene(), 1.0f / 60.0f), size);
        std::vector<uint8_t> pixels = renderer.ReadPixels(size);
        window.SwapBuffers();
        return pixels;
    }
    glm::vec3 At(const std::vector<uint8_t>& pixels, glm::vec2 p) const
    {
        const int x = std::clamp(int(p.x), 0, size.x - 1);
        const int row = std::clamp(size.y - 1 - int(p.y), 0, size.y - 1);  // top row first
        const uint8_t* px = &pixels[(size_t(row) * size_t(size.x) + size_t(x)) * 4];
        return glm::vec3(px[0], px[1], px[2]) / 255.0f;
    }

    fixture::TempDir dataDir;
    Window window;
    GlRenderer renderer;
    GameSession session;
    SceneRenderer sceneRenderer;
    glm::ivec2 size{0};
};

TEST_F(StartView, ShowsSkyWaterAndBothIslandsWhereTheCameraSaysTheyAre)
{
    for (int i = 0; i < 150; ++i) {  // past the gameplay-camera switch at 2 s
        session.Step(1.0f / 60.0f);
    }
    const std::vector<uint8_t> pixels = Render();
    Scene& scene = session.GetScene();
    const Camera* camera = Camera::Main(scene);
    ASSERT_NE(camera, nullptr);

    // Not blank: many distinct colours.
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4 * 97) {
        colours.insert(uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2]);
    }
    EXPECT_GT(colours.size(), 50u);

    // Water: blue dominates well below the horizon at the screen's side edge, away from the islands.
    const Environment* env = nullptr;
    for (const auto& o : scene.Objects()) {
        if (auto* e = o->GetComponent<Environment>(); e && o->ActiveInHierarchy()) {
            env = e;
            break;
        }
    }
    ASSERT_NE(env, nullptr) << "the scene sets its sky and water";
    ASSERT_TRUE(env->water);

    // Each island's centre is drawn as island, not as water or sky: its colour is not bluish.
    for (const char* tag : {"PlayerIsland", "EnemyIsland"}) {
        Object* island = scene.FindWithTag(tag);
        ASSERT_NE(island, nullptr) << tag;
        const glm::vec3 screen = camera->WorldToScreenPoint(island->transform.GetPosition());
        ASSERT_GT(screen.z, 0.0f) << tag << " is in front of the camera";
        ASSERT_GE(screen.x, 0.0f);
        ASSERT_LT(screen.x, float(size.x));
        ASSERT_GE(screen.y, 0.0f);
        ASSERT_LT(screen.y, float(size.y));
        const glm::vec3 c = At(pixels, glm::vec2(screen));
        EXPECT_FALSE(c.z > c.y && c.z > c.x + 0.1f) << tag << " centre looks like water: " << c.x << " " << c.y << " " << c.z;
    }

    // Somewhere between the bottom of the sky and the islands the water shows: scan the left edge.
    int waterPixels = 0;
    for (int y = 0; y < size.y; y += 8) {
        const glm::vec3 c = At(pixels, glm::vec2(4.0f, float(y)));
        waterPixels += c.z > c.x + 0.15f && c.z > 0.35f;
    }
    EXPECT_GT(waterPixels, 5) << "water along the edge of the view";
}

TEST_F(StartView, ResizingKeepsTheHudInsideTheWindow)
{
    for (int i = 0; i < 30; ++i) {
        session.Step(1.0f / 60.0f);
    }
    for (glm::vec2 screen : {glm::vec2(720, 1280), glm::vec2(400, 900)}) {
        Scene& scene = session.GetScene();
        scene.screenSize = screen;
        session.Step(1.0f / 60.0f);
        const GameManager* manager = session.Manager();
        ASSERT_NE(manager, nullptr);
        for (const Ref<Text>& label : {manager->txtLevel, manager->txtCoinInHand}) {
            const glm::vec3 p = label->GetTransform().GetPosition();
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LE(p.x, screen.x);
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LE(p.y, screen.y);
        }
    }
}

// A phone held upright has many more pixels than the 540x960 window the HUD is authored for: the HUD
// grows with them, keeping its proportions, rather than shrinking to a third of the screen.
TEST_F(StartView, OnAPhonesPixelsTheHudKeepsItsProportions)
{
    for (int i = 0; i < 60; ++i) {
        session.Step(1.0f / 60.0f);
    }
    Scene& scene = session.GetScene();
    const auto describeAt = [&](glm::vec2 screen) {
        scene.screenSize = screen;
        session.Step(1.0f / 60.0f);
        return sceneRenderer.Describe(scene, 1.0f / 60.0f);
    };
    const RenderFrame window = describeAt({540, 960});
    const RenderFrame phone = describeAt({1170, 2532});
    const float scale = 1170.0f / 540.0f;
    ASSERT_EQ(window.texts.size(), phone.texts.size());
    ASSERT_FALSE(window.texts.empty());
    for (size_t i = 0; i < window.texts.size(); ++i) {
        EXPECT_NEAR(phone.texts[i].fontSize, window.texts[i].fontSize * scale, 1e-3f) << window.texts[i].text;
    }
    ASSERT_EQ(window.images.size(), phone.images.size());
    for (size_t i = 0; i < window.images.size(); ++i) {
        EXPECT_NEAR(phone.images[i].size.x, window.images[i].size.x * scale, 1e-2f) << i;
    }
}

}  // namespace
}  // namespace bf
