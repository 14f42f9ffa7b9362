/*
 * Checks where anchored UI rectangles land on screens of several sizes and which button action a
 * pointer press ends up running. Each test builds a scene from inline JSON, runs frames on it and
 * reads screen rectangles back by object path. Clicks take the same route as play: pointer events
 * are fed to the scene's input at a button's computed centre, and a frame is run after each one.
 * Actions are bound by name, so a test registers a callback under the onClick name in its JSON
 * before it clicks.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRect.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

// Anchors are fractions of the parent measured from its bottom left, and the offset goes from the
// anchor to the rectangle's centre. A stretched size is added to the parent's, so in a 540x960
// window Panel is 460x560 and spans y 200 to 760. Restart hangs from Panel's bottom edge, with its
// centre at y 280.
const char* kHud = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "objects": [
    {"name": "Top", "components": [{"type": "UIRect", "anchor": [0.5, 1], "offset": [0, -60], "size": [300, 60]}]},
    {"name": "Coins", "components": [{"type": "UIRect", "anchor": [1, 1], "offset": [-90, -60], "size": [160, 56]}]},
    {"name": "Panel", "components": [{"type": "UIRect", "anchor": [0.5, 0.5], "size": [-80, -400], "stretch": true}],
     "objects": [{"name": "Restart", "components": [{"type": "UIRect", "anchor": [0.5, 0], "offset": [0, 80], "size": [240, 80]},
                                                    {"type": "Button", "onClick": "Test.Restart"}]}]}
  ]}]})";

class Layout : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a scene
    // that did not build.
    void SetUp() override { ASSERT_TRUE(hud.Built()); }
    // The result holds x, y, width and height, with y growing upwards. The path must name an
    // object that has a UIRect, as both lookups are dereferenced directly.
    glm::vec4 RectOf(const char* path) { return scene.FindByPath(path)->GetComponent<UIRect>()->ScreenRect(); }
    // Must stay declared before scene, which is a reference into it.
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
        // The centre lies 90 left of the edge and half the width is 80, which leaves 10.
        // Vertically, 60 less half of 56 leaves 32. This canvas has no reference size, so the
        // margins are the same at every window size.
        EXPECT_NEAR(coins.x + coins.z, size.x - 10.0f, 1e-3f);
        EXPECT_NEAR(coins.y + coins.w, size.y - 32.0f, 1e-3f);
    }
}

TEST_F(Layout, ClickOnAButtonRunsItsBoundOperationOnce)
{
    int clicks = 0;
    // The scene was built before this call, so the name in onClick need not be registered when the
    // button is created.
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
    // The button is 80 high, so its edge is 40 from the centre and 300 is well clear of it.
    scene.input.Feed({PointerAction::Up, centre + glm::vec2(0, 300)});
    scene.RunFrame(0.02f);
    EXPECT_EQ(clicks, 1);
}

// The HUD authored for a 540x960 window, on screens of other sizes: sizes and offsets scale with the
// reference fitted inside the screen, anchors stay where they are, and clicks land where it is drawn.
TEST(LayoutWithReferenceSize, ScalesSizesAndOffsetsByTheFittedReference)
{
    const char* hud = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "referenceSize": [540, 960]}],
      "objects": [
        {"name": "Coins", "components": [{"type": "UIRect", "anchor": [1, 1], "offset": [-90, -60], "size": [160, 56]}]},
        {"name": "Panel", "components": [{"type": "UIRect", "anchor": [0.5, 0.5], "size": [-80, -400], "stretch": true}],
         "objects": [{"name": "Play", "components": [{"type": "UIRect", "anchor": [0.5, 0], "offset": [0, 80], "size": [240, 80]},
                                                    {"type": "Button", "onClick": "Test.Play"}]}]}]}]})";
    ContentScene content{hud};
    ASSERT_TRUE(content.Built());
    Scene& scene = content.scene;
    const struct {
        glm::vec2 screen;
        // This is the smaller of width / 540 and height / 960. For 1170x2532 the ratios are about
        // 2.167 and 2.638, so the first is taken; for 877x1170 they are about 1.624 and 1.219, so
        // the second is.
        float scale;  // the reference fitted inside the screen
    } cases[] = {
        {{540, 960}, 1.0f},     // the reference itself: pixels as authored
        {{1080, 1920}, 2.0f},
        {{1170, 2532}, 1170.0f / 540.0f},  // a phone held upright: the width decides
        {{877, 1170}, 1170.0f / 960.0f},   // its portrait column when turned: the height decides
    };
    int plays = 0;
    Button::RegisterAction("Test.Play", [&](Scene&) { ++plays; });
    for (const auto& c : cases) {
        scene.screenSize = c.screen;
        scene.RunFrame(0.02f);
        const glm::vec4 coins = scene.FindByPath("/Canvas/Coins")->GetComponent<UIRect>()->ScreenRect();
        EXPECT_NEAR(coins.z, 160.0f * c.scale, 1e-3f) << c.screen.x;
        EXPECT_NEAR(coins.w, 56.0f * c.scale, 1e-3f) << c.screen.x;
        EXPECT_NEAR(coins.x + coins.z / 2, c.screen.x - 90.0f * c.scale, 1e-2f) << c.screen.x;
        EXPECT_NEAR(coins.y + coins.w / 2, c.screen.y - 60.0f * c.scale, 1e-2f) << c.screen.x;
        // A stretched panel keeps its margins in authored pixels, scaled; its button sits inside it.
        const glm::vec4 panel = scene.FindByPath("/Canvas/Panel")->GetComponent<UIRect>()->ScreenRect();
        // Only the authored -80 is scaled, not the parent's width: at 1080 wide and scale 2 the
        // panel is 1080 - 160 = 920.
        EXPECT_NEAR(panel.z, c.screen.x - 80.0f * c.scale, 1e-2f) << c.screen.x;
        const glm::vec4 play = scene.FindByPath("/Canvas/Panel/Play")->GetComponent<UIRect>()->ScreenRect();
        EXPECT_NEAR(play.z, 240.0f * c.scale, 1e-3f) << c.screen.x;
        EXPECT_NEAR(play.y + play.w / 2, panel.y + 80.0f * c.scale, 1e-2f) << c.screen.x;

        const glm::vec2 centre(play.x + play.z / 2, play.y + play.w / 2);
        // One counter serves all the cases, so each click is measured against the count just
        // before it.
        const int before = plays;
        scene.input.Feed({PointerAction::Down, centre});
        scene.RunFrame(0.02f);
        scene.input.Feed({PointerAction::Up, centre});
        scene.RunFrame(0.02f);
        EXPECT_EQ(plays, before + 1) << c.screen.x;
    }
}

TEST_F(Layout, AControlActionLearnsWhichOfItsButtonsWasPressed)
{
    // Both buttons share one action name, so only the control passed to the callback can tell them
    // apart. Their centres are 0.4 of the height apart and each is 80 high, so they do not overlap
    // on a screen taller than 200.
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
    // B is pressed first, against the authored order, so a result that merely followed the scene's
    // order would fail.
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
