#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRect.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

const char* kHud = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "objects": [
    {"name": "Top", "components": [{"type": "UIRect", "anchor": [0.5, 1], "offset": [0, -60], "size": [300, 60]}]},
    {"name": "Coins", "components": [{"type": "UIRect", "anchor": [1, 1], "offset": [-90, -60], "size": [160, 56]}]},
    {"name": "Panel", "components": [{"type": "UIRect", "anchor": [0.5, 0.5], "size": [-80, -400], "stretch": true}],
     "objects": [{"name": "Restart", "components": [{"type": "UIRect", "anchor": [0.5, 0], "offset": [0, 80], "size": [240, 80]},
                                                    {"type": "Button", "onClick": "Test.Restart"}]}]}
  ]}]})";

class Layout : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(hud.Built()); }
    glm::vec4 RectOf(const char* path) { return scene.FindByPath(path)->GetComponent<UIRect>()->ScreenRect(); }
    ContentScene hud{kHud};
    Scene& scene = hud.scene;
};

TEST_F(Layout, AnchoredHudStaysInsideTheWindowAtAnySize)
{
    for (glm::vec2 size : {glm::vec2(540, 960), glm::vec2(1080, 1920), glm::vec2(720, 1280), glm::vec2(600, 1300)}) {
        scene.screenSize = size;
        scene.RunFrame(0.02f);
        for (const char* path : {"/Canvas/Top", "/Canvas/Coins", "/Canvas/Panel", "/Canvas/Panel/Restart"}) {
            const glm::vec4 r = RectOf(path);
            EXPECT_GE(r.x, 0.0f) << path << " at " << size.x;
            EXPECT_GE(r.y, 0.0f) << path << " at " << size.x;
            EXPECT_LE(r.x + r.z, size.x) << path << " at " << size.x;
            EXPECT_LE(r.y + r.w, size.y) << path << " at " << size.x;
        }
        // Anchors hold: the coin counter keeps to the top right corner.
        const glm::vec4 coins = RectOf("/Canvas/Coins");
        EXPECT_NEAR(coins.x + coins.z, size.x - 10.0f, 1e-3f);
        EXPECT_NEAR(coins.y + coins.w, size.y - 32.0f, 1e-3f);
    }
}

TEST_F(Layout, ClickOnAButtonRunsItsBoundOperationOnce)
{
    int clicks = 0;
    Button::RegisterAction("Test.Restart", [&](Scene&) { ++clicks; });
    scene.RunFrame(0.02f);
    const glm::vec4 r = RectOf("/Canvas/Panel/Restart");
    const glm::vec2 centre(r.x + r.z / 2, r.y + r.w / 2);
    scene.input.Feed({PointerAction::Down, centre});
    scene.RunFrame(0.02f);
    EXPECT_EQ(clicks, 0) << "a click completes on release";
    scene.input.Feed({PointerAction::Up, centre});
    scene.RunFrame(0.02f);
    EXPECT_EQ(clicks, 1);
    // Pressed on the button, released off it: no click.
    scene.input.Feed({PointerAction::Down, centre});
    scene.RunFrame(0.02f);
    scene.input.Feed({PointerAction::Up, centre + glm::vec2(0, 300)});
    scene.RunFrame(0.02f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Layout, AControlActionLearnsWhichOfItsButtonsWasPressed)
{
    ContentScene rows(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "objects": [
        {"name": "A", "components": [{"type": "UIRect", "anchor": [0.5, 0.7], "size": [200, 80]},
                                     {"type": "Button", "onClick": "Test.Row"}]},
        {"name": "B", "components": [{"type": "UIRect", "anchor": [0.5, 0.3], "size": [200, 80]},
                                     {"type": "Button", "onClick": "Test.Row"}]}]}]})");
    ASSERT_TRUE(rows.Built());
    std::vector<std::string> pressed;
    Button::RegisterControlAction("Test.Row", [&](Button& b) { pressed.push_back(b.GetObject().name); });
    Scene& s = rows.scene;
    s.RunFrame(0.02f);
    for (const char* path : {"/Canvas/B", "/Canvas/A"}) {
        const glm::vec4 r = rows.Find(path)->GetComponent<UIRect>()->ScreenRect();
        const glm::vec2 centre(r.x + r.z / 2, r.y + r.w / 2);
        s.input.Feed({PointerAction::Down, centre});
        s.RunFrame(0.02f);
        s.input.Feed({PointerAction::Up, centre});
        s.RunFrame(0.02f);
    }
    EXPECT_EQ(pressed, (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(Button::Invoke(s, "Test.Row")) << "not without a control to name";
}

}  // namespace
}  // namespace bf
