// The HUD's gear and the pause and settings panels as drawn, at the phone sizes the game is made for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/Png.h"
#include "app/SceneRenderer.h"
#include "app/Window.h"
#include "app/render/GlRenderer.h"
#include "flow/GameComponents.h"
#include "flow/PauseMenu.h"
#include "platform/input/Haptics.h"
#include "platform/log/Log.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIRect.h"
#include "session/GameSession.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

// Drives a real game session in a hidden window and checks the panels from two sides: layout
// rectangles, and pixels read back from the drawn frame. Each test starts from a session already
// stepped past its opening, finds controls by the action bound to them, and taps them through the
// scene's input, so layout, hit testing and menu logic run together. Render must come before any
// bounds or pixel check, because it records the framebuffer size those checks measure against.
// Settings and SDK recording are process-wide, so they are detached from the data folder after
// each test.
class PanelView : public ::testing::TestWithParam<glm::ivec2> {
protected:
    void SetUp() override
    {
        ResetGameStatics();
        Log::SetEchoToStderr(false);
        WindowConfig config;
        config.hidden = true;
        config.vsync = false;
        config.size = GetParam();
        const Result<void> opened = window.Open(config);
        ASSERT_TRUE(opened) << opened.ErrorText() << " (this test needs a display, e.g. Xvfb)";
        ASSERT_TRUE(renderer.Init());
        SessionOptions s;
        s.contentPath = std::string(BF_CONTENT_DIR) + "/scene.json";
        s.dataDir = dataDir.Path();
        s.seed = 1;
        // Taken from the framebuffer, not the requested size, so that layout and the pixels read
        // back share one scale.
        s.screenSize = glm::vec2(window.FramebufferSize());
        const Result<void> started = session.Start(s);
        ASSERT_TRUE(started) << started.ErrorText();
        // 150 steps of 1/60 s make 2.5 s of game time before a test looks at anything.
        for (int i = 0; i < 150; ++i) {
            session.Step(1.0f / 60.0f);
        }
    }
    void TearDown() override
    {
        // Runs while the session and its folder still exist, since members are destroyed only
        // after TearDown.
        Settings::Instance().OpenInMemory();
        (void)SdkRecorder::SetDataDir("");
    }
    Scene& GetScene() { return session.GetScene(); }

    // Draws the frame; with BF_SHOTS set, also writes it there as NAME-WxH.png to look at.
    std::vector<uint8_t> Render(const std::string& name)
    {
        // Kept in the fixture for ExpectInsideTheScreen and At; it is zero until the first Render.
        size = window.FramebufferSize();
        GetScene().screenSize = glm::vec2(size);
        renderer.Render(sceneRenderer.Describe(GetScene(), 1.0f / 60.0f), size);
        // Read before the swap, after which the back buffer's contents are no longer defined.
        std::vector<uint8_t> pixels = renderer.ReadPixels(size);
        window.SwapBuffers();
        if (const char* dir = std::getenv("BF_SHOTS")) {
            const std::string file =
                std::string(dir) + "/" + name + "-" + std::to_string(size.x) + "x" + std::to_string(size.y) + ".png";
            EXPECT_TRUE(WritePng(file, size.x, size.y, pixels));
        }
        return pixels;
    }
    // The shown, interactable control bound to `action` (inside `under`, when given).
    const UIRect* Control(const std::string& action, const Object* under = nullptr)
    {
        for (const auto& o : GetScene().Objects()) {
            const auto* button = o->GetComponent<Button>();
            // Hidden objects and templates can carry the same action, so they are passed over; the
            // first match in scene order wins.
            if (!button || button->onClick != action || !o->ActiveInHierarchy() || o->IsTemplate()) {
                continue;
            }
            // Without a parent given, this starts true and the walk is skipped. Otherwise the walk
            // climbs from the object itself, so the given object counts as inside itself.
            bool inside = !under;
            for (const Object* p = o.get(); p && !inside; p = p->transform.GetParent()) {
                inside = p == under;
            }
            if (inside) {
                return o->GetComponent<UIRect>();
            }
        }
        return nullptr;
    }
    // Down, up, and the frame after, in which a pause or resume the tap asked for has begun.
    void Tap(const UIRect& control)
    {
        const glm::vec4 r = control.ScreenRect();
        const glm::vec2 centre(r.x + r.z / 2, r.y + r.w / 2);
        // Press and release go into separate steps, so the button sees a press in one frame and
        // its release in a later one.
        GetScene().input.Feed({PointerAction::Down, centre});
        session.Step(1.0f / 60.0f);
        GetScene().input.Feed({PointerAction::Up, centre});
        session.Step(1.0f / 60.0f);
        session.Step(1.0f / 60.0f);
    }
    void ExpectInsideTheScreen(const UIRect& rect, const char* what)
    {
        const glm::vec4 r = rect.ScreenRect();
        EXPECT_GE(r.x, 0.0f) << what;
        EXPECT_GE(r.y, 0.0f) << what;
        EXPECT_LE(r.x + r.z, float(size.x)) << what;
        EXPECT_LE(r.y + r.w, float(size.y)) << what;
    }
    glm::vec3 At(const std::vector<uint8_t>& pixels, glm::vec2 p) const
    {
        const int x = std::clamp(int(p.x), 0, size.x - 1);
        // Screen y grows upward while rows are stored from the top: at height 960, y = 10 reads
        // row 949. The clamp keeps a point on or past the edge within the buffer.
        const int row = std::clamp(size.y - 1 - int(p.y), 0, size.y - 1);  // top row first
        const uint8_t* px = &pixels[(size_t(row) * size_t(size.x) + size_t(x)) * 4];
        return glm::vec3(px[0], px[1], px[2]) / 255.0f;
    }

    // Destroyed in reverse order: the session ends before its folder goes, and the renderer is
    // released while the window still lives.
    fixture::TempDir dataDir;
    Window window;
    GlRenderer renderer;
    GameSession session;
    SceneRenderer sceneRenderer;
    glm::ivec2 size{0};
};

TEST_P(PanelView, GearOpensTheSettingsPanelWithItsRowsStackedOnScreen)
{
    Render("hud");
    const UIRect* gear = Control("PauseMenu.OpenSettings");
    ASSERT_NE(gear, nullptr) << "the HUD shows its gear";
    ExpectInsideTheScreen(*gear, "gear");
    Tap(*gear);
    ASSERT_TRUE(GetScene().IsPaused());
    PauseMenu* menu = PauseMenu::Find(GetScene());
    ASSERT_NE(menu, nullptr);
    const std::vector<uint8_t> pixels = Render("settings");

    // The rows this device has, one under the other, none over another, all on the screen and on
    // the card; no vibration row on the desktop.
    std::vector<glm::vec4> rows;
    // The list is expected to run from top to bottom; hidden rows are skipped, so each remaining
    // row is compared with the visible one before it.
    for (const Ref<Object>& row : menu->settingRows) {
        if (row->ActiveInHierarchy()) {
            const UIRect& r = *row->GetComponent<UIRect>();
            ExpectInsideTheScreen(r, row->name.c_str());
            rows.push_back(r.ScreenRect());
        }
    }
    ASSERT_EQ(rows.size(), 4u) << "sound effects, music, the frame rate and reduced motion";
    for (size_t i = 1; i < rows.size(); ++i) {
        // A rectangle's y is its bottom edge. A row at y 440 with height 60 tops out at 500, which
        // passes under a row starting at 500: touching is allowed, overlap is not.
        EXPECT_LE(rows[i].y + rows[i].w, rows[i - 1].y) << "row " << i << " lies below the one before";
    }
    const UIRect* done = Control("PauseMenu.CloseSettings");
    ASSERT_NE(done, nullptr);
    ExpectInsideTheScreen(*done, "done");
    EXPECT_LE(done->ScreenRect().y + done->ScreenRect().w, rows.back().y) << "the button under the rows";
    // The card is drawn: white behind the first row's label.
    const glm::vec3 card = At(pixels, {rows[0].x + 40.0f, rows[0].y + rows[0].w - 6.0f});
    // The three channels add up to 3.0 for pure white, so 2.6 asks for an average near 0.87.
    EXPECT_GT(card.x + card.y + card.z, 2.6f) << "white card behind the rows";

    Tap(*done);
    EXPECT_FALSE(GetScene().IsPaused()) << "from the gear, done goes back to the game";
}

TEST_P(PanelView, EscapeShowsThePausePanelWhoseButtonsFitTheScreen)
{
    session.Send(AppEvent::PauseKey);
    session.Step(1.0f / 60.0f);
    ASSERT_TRUE(GetScene().IsPaused());
    const std::vector<uint8_t> pixels = Render("pause");
    const UIRect* resume = Control("PauseMenu.Resume");
    ASSERT_NE(resume, nullptr);
    PauseMenu* menu = PauseMenu::Find(GetScene());
    // The HUD's gear is bound to the same action, so the search is confined to the pause panel.
    const UIRect* settings = Control("PauseMenu.OpenSettings", menu->panelPause.Get());
    ASSERT_NE(settings, nullptr);
    ExpectInsideTheScreen(*resume, "resume");
    ExpectInsideTheScreen(*settings, "settings");
    const glm::vec4 a = resume->ScreenRect();
    const glm::vec4 b = settings->ScreenRect();
    // Passes with either button on top, but they must be apart vertically; side by side at one
    // height would fail.
    EXPECT_TRUE(a.y >= b.y + b.w || b.y >= a.y + a.w) << "the two buttons do not overlap";
    // The game behind is dimmed: the backdrop darkens a corner that the HUD leaves to the scene.
    const glm::vec3 corner = At(pixels, {4.0f, float(size.y) * 0.3f});
    EXPECT_LT(corner.x + corner.y + corner.z, 2.0f);

    // Settings from the pause panel, and back to it.
    Tap(*settings);
    EXPECT_TRUE(menu->panelSettings->ActiveSelf());
    Tap(*Control("PauseMenu.CloseSettings"));
    EXPECT_TRUE(menu->panelPause->ActiveSelf()) << "back where it came from";
    EXPECT_TRUE(GetScene().IsPaused());
    Tap(*Control("PauseMenu.Resume"));
    EXPECT_FALSE(GetScene().IsPaused());
    // The pixels are not checked here; the call draws a frame after resuming and saves it when
    // BF_SHOTS is set.
    Render("resumed");
}

TEST_P(PanelView, WithAVibrationMotorItsRowShowsAndTheFiveRowsStillFit)
{
    // An output that does nothing is enough to make the vibration row show. It is set before the
    // panel opens.
    Haptics::SetOutput([](std::span<const int32_t>) {});
    PauseMenu* menu = PauseMenu::Find(GetScene());
    ASSERT_NE(menu, nullptr);
    menu->OpenSettings();
    session.Step(1.0f / 60.0f);
    Render("settings-vibration");
    // The output is static and would carry over into later tests. It is cleared ahead of the
    // assertions, because a failed ASSERT returns from the test at once.
    Haptics::SetOutput({});
    std::vector<glm::vec4> rows;
    for (const Ref<Object>& row : menu->settingRows) {
        ASSERT_TRUE(row->ActiveInHierarchy()) << row->name;
        ExpectInsideTheScreen(*row->GetComponent<UIRect>(), row->name.c_str());
        rows.push_back(row->GetComponent<UIRect>()->ScreenRect());
    }
    ASSERT_EQ(rows.size(), 5u);
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_LE(rows[i].y + rows[i].w, rows[i - 1].y) << "row " << i;
    }
    const glm::vec4 done = Control("PauseMenu.CloseSettings")->ScreenRect();
    EXPECT_LE(done.y + done.w, rows.back().y) << "the last row clears the done button";
}

// Every test above runs once per size, and the generator names the runs, such as 540x960.
INSTANTIATE_TEST_SUITE_P(Sizes, PanelView, ::testing::Values(glm::ivec2(540, 960), glm::ivec2(360, 640)),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace bf
