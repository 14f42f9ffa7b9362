// The real HUD with the start popup showing, at the screens the game is played on, and across a
// change of size: the two popup buttons reachable, nothing over the title or the coin counter, no
// text running off the screen or out of the card or button it sits on. Headless: the layout, the
// text measures of the font the renderer draws with, and the pointer, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/SceneRenderer.h"
#include "app/render/TextAtlas.h"
#include "flow/DataManager.h"
#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/log/Log.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"
#include "session/GameSession.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Screen {
    const char* name;
    glm::vec2 size;
    glm::vec4 insets;  // left, bottom, right, top
};

// The four screens, and a tall phone whose page keeps a notch and a home bar for itself.
const Screen kScreens[] = {
    {"360x640", {360, 640}, {0, 0, 0, 0}},
    {"540x960", {540, 960}, {0, 0, 0, 0}},
    {"1080x2400", {1080, 2400}, {0, 0, 0, 0}},
    {"1280x720", {1280, 720}, {0, 0, 0, 0}},
    {"1080x2400 notched", {1080, 2400}, {0, 63, 0, 132}},
};

// x, y of the bottom-left corner, width, height.
bool Overlap(glm::vec4 a, glm::vec4 b)
{
    return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

bool Inside(glm::vec4 inner, glm::vec4 outer, float slack = 0.5f)
{
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.z <= outer.x + outer.z + slack &&
           inner.y + inner.w <= outer.y + outer.w + slack;
}

std::string Show(glm::vec4 r)
{
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.z)) + " x " +
           std::to_string(int(r.w)) + ")";
}

class HudFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGameStatics();
        Log::SetEchoToStderr(false);
        ASSERT_TRUE(atlas.Load(BF_FONT_PATH, 48.0f));
    }
    void TearDown() override
    {
        Settings::Instance().OpenInMemory();
        (void)SdkRecorder::SetDataDir("");
    }
    void StartAt(const Screen& screen)
    {
        session.reset();  // before the next opens the one settings store
        ResetGameStatics();
        session = std::make_unique<GameSession>();
        dataDir = std::make_unique<fixture::TempDir>();
        SessionOptions s;
        s.contentPath = std::string(BF_CONTENT_DIR) + "/scene.json";
        s.dataDir = dataDir->Path();
        s.seed = 1;
        s.screenSize = screen.size;
        ASSERT_TRUE(session->Start(s));
        Resize(screen);
    }
    void Resize(const Screen& screen)
    {
        session->GetScene().screenSize = screen.size;
        session->GetScene().safeAreaInsets = screen.insets;
    }
    void Simulate(float seconds)
    {
        for (int i = 0; i < int(seconds / kDt + 0.5f); ++i) {
            session->Step(kDt);
        }
    }
    Object& Find(const char* path)
    {
        Object* o = session->GetScene().FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    glm::vec4 RectOf(const char* path) { return Find(path).GetComponent<UIRect>()->ScreenRect(); }
    glm::vec4 Safe() { return UiSystem::SafeRect(session->GetScene()); }

    // What a player can touch: a tap at the control's centre reaches this very button.
    void ExpectReachable(const char* path, const std::string& where)
    {
        const glm::vec4 r = RectOf(path);
        EXPECT_TRUE(Inside(r, Safe())) << path << " " << Show(r) << " off the safe screen " << Show(Safe()) << where;
        const glm::vec2 centre(r.x + r.z / 2, r.y + r.w / 2);
        EXPECT_EQ(UiSystem::ButtonAt(session->GetScene(), centre), Find(path).GetComponent<Button>())
            << path << " cannot be tapped" << where;
    }

    // Each shown text as the renderer draws it, with the image it sits on (a card, a button), if any.
    struct DrawnText {
        std::string text;
        glm::vec4 box;
        glm::vec4 backing{0.0f};
        bool backed = false;
    };
    std::vector<DrawnText> DrawnTexts()
    {
        Scene& scene = session->GetScene();
        const RenderFrame frame = sceneRenderer.Describe(scene, kDt);
        std::vector<DrawnText> out;
        for (const UiText& t : frame.texts) {
            const glm::vec2 m = atlas.Measure(t.text, t.fontSize);
            const float align = t.alignment == TextAlign::Left ? 0.0f : t.alignment == TextAlign::Right ? 1.0f : 0.5f;
            out.push_back({t.text, {t.position.x - align * m.x, t.position.y - m.y / 2, m.x, m.y}});
        }
        // The image under each (a card, a button): that of the text object the label was drawn for.
        for (DrawnText& d : out) {
            for (const auto& o : scene.Objects()) {
                const Text* text = o->GetComponent<Text>();
                const UIRect* own = o->GetComponent<UIRect>();
                if (!text || !own || text->text != d.text || !o->ActiveInHierarchy()) {
                    continue;
                }
                const glm::vec4 r = own->ScreenRect();
                if (std::abs(r.y + r.w / 2 - (d.box.y + d.box.w / 2)) > 1.0f) {
                    continue;
                }
                for (const Object* p = o->transform.GetParent(); p; p = p->transform.GetParent()) {
                    const UIRect* rect = p->GetComponent<UIRect>();
                    if (p->GetComponent<Image>() && rect && !rect->fullScreen) {
                        d.backing = rect->ScreenRect();
                        d.backed = true;
                        break;
                    }
                }
            }
        }
        return out;
    }

    void ExpectTheStartHudFits(const std::string& where)
    {
        const glm::vec2 size = session->GetScene().screenSize;
        const glm::vec4 screen(0.0f, 0.0f, size.x, size.y);
        ExpectReachable("/Canvas/PopupGameStart/BtnStart", where);
        ExpectReachable("/Canvas/PopupGameStart/BtnBuy", where);
        ExpectReachable("/Canvas/BtnSettings", where);

        const glm::vec4 popup = RectOf("/Canvas/PopupGameStart");
        const glm::vec4 coins = RectOf("/Canvas/CoinCounter");
        const glm::vec4 gear = RectOf("/Canvas/BtnSettings");
        EXPECT_TRUE(Inside(popup, Safe())) << "popup " << Show(popup) << where;
        EXPECT_TRUE(Inside(coins, Safe())) << "coin counter " << Show(coins) << where;
        EXPECT_FALSE(Overlap(popup, coins)) << where;

        const std::vector<DrawnText> texts = DrawnTexts();
        ASSERT_FALSE(texts.empty());
        bool titleSeen = false;
        for (const DrawnText& t : texts) {
            EXPECT_TRUE(Inside(t.box, screen)) << '"' << t.text << "\" " << Show(t.box) << " runs off the screen" << where;
            if (t.backed) {
                EXPECT_TRUE(Inside(t.box, t.backing, 1.0f))
                    << '"' << t.text << "\" " << Show(t.box) << " runs out of its card or button " << Show(t.backing)
                    << where;
            }
            const glm::vec4 title = RectOf("/Canvas/TxtLevel");
            if (t.text == Find("/Canvas/TxtLevel").GetComponent<Text>()->text &&
                std::abs(t.box.y + t.box.w / 2 - (title.y + title.w / 2)) < 1.0f) {
                titleSeen = true;
                EXPECT_FALSE(Overlap(t.box, coins)) << "the title runs into the coin counter" << where;
                EXPECT_FALSE(Overlap(t.box, gear)) << "the title runs into the gear" << where;
                EXPECT_FALSE(Overlap(t.box, popup)) << where;
            }
        }
        EXPECT_TRUE(titleSeen);
    }

    // A fresh game and data folder for each screen: a fresh install every time.
    std::unique_ptr<fixture::TempDir> dataDir;
    std::unique_ptr<GameSession> session;
    SceneRenderer sceneRenderer;
    TextAtlas atlas;
};

TEST_F(HudFit, TheStartPopupAndTheTopBarFitEveryScreen)
{
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        StartAt(screen);
        Simulate(1.2f);  // the popup has slid in
        ExpectTheStartHudFits(std::string(" at ") + screen.name);
        const glm::vec4 popup = RectOf("/Canvas/PopupGameStart");
        const glm::vec3 marker = Find("/Canvas/PopUpPosition").transform.GetPosition();
        EXPECT_NEAR(popup.x + popup.z / 2, marker.x, 1.0f);
        EXPECT_NEAR(popup.y + popup.w / 2, marker.y, 1.0f);
    }
}

// A window turned or resized while the popup shows, or while it slides in, still ends with the
// popup where it belongs at the new size, its buttons under the finger.
TEST_F(HudFit, ThePopupSurvivesAnyResize)
{
    struct Case {
        float resizeAt;  // seconds after the scene start
        const char* what;
    };
    for (const Case c : {Case{0.75f, "mid-slide"}, Case{1.5f, "at rest"}}) {
        for (const Screen& from : kScreens) {
            for (const Screen& to : kScreens) {
                if (&from == &to) {
                    continue;
                }
                const std::string where = std::string(" ") + c.what + " from " + from.name + " to " + to.name;
                StartAt(from);
                Simulate(c.resizeAt);
                Resize(to);
                Simulate(1.5f - (c.resizeAt < 1.5f ? c.resizeAt : 0.0f) + 0.1f);
                const glm::vec4 popup = RectOf("/Canvas/PopupGameStart");
                const glm::vec3 marker = Find("/Canvas/PopUpPosition").transform.GetPosition();
                EXPECT_NEAR(popup.x + popup.z / 2, marker.x, 1.0f) << where;
                EXPECT_NEAR(popup.y + popup.w / 2, marker.y, 1.0f) << where;
                ExpectTheStartHudFits(where);
            }
        }
    }
}

// The result panels at every screen: their buttons reachable, side by side without touching, their
// texts on the card; a resize while one shows keeps it so.
TEST_F(HudFit, TheResultPanelsFitEveryScreen)
{
    for (const bool won : {true, false}) {
        for (const Screen& screen : kScreens) {
            const std::string where = std::string(won ? " won" : " lost") + " at " + screen.name;
            StartAt(kScreens[1]);
            Simulate(0.5f);
            GameManager& m = *session->Manager();
            DataManager::coinInHand = 1000;  // so that the lost panel offers UPGRADE
            if (won) {
                m.CheckGameStatus();
            } else {
                m.LevelFailed();
            }
            Simulate(0.4f);
            Resize(screen);
            Simulate(1.5f);  // past the count-up
            const char* panel = won ? "/Canvas/PanelLevelSuccess" : "/Canvas/PanelLevelFail";
            ASSERT_TRUE(Find(panel).ActiveInHierarchy()) << where;
            const std::string card = std::string(panel) + "/Card";
            const std::string restart = card + "/BtnRestart";
            EXPECT_TRUE(Inside(RectOf(card.c_str()), Safe())) << where;
            ExpectReachable(restart.c_str(), where);
            if (!won) {
                const std::string upgrade = card + "/Upgrade/BtnUpgrade";
                ASSERT_TRUE(Find(upgrade.c_str()).ActiveInHierarchy()) << where;
                ExpectReachable(upgrade.c_str(), where);
                EXPECT_FALSE(Overlap(RectOf(upgrade.c_str()), RectOf(restart.c_str()))) << where;
            }
            const glm::vec2 size = session->GetScene().screenSize;
            for (const DrawnText& t : DrawnTexts()) {
                EXPECT_TRUE(Inside(t.box, {0.0f, 0.0f, size.x, size.y})) << '"' << t.text << '"' << where;
                if (t.backed) {
                    EXPECT_TRUE(Inside(t.box, t.backing, 1.0f))
                        << '"' << t.text << "\" " << Show(t.box) << " runs out of " << Show(t.backing) << where;
                }
            }
        }
    }
}

// Tapping PLAY after a resize starts the game, as it does before one.
TEST_F(HudFit, PlayAfterAResizeHidesThePopup)
{
    StartAt(kScreens[1]);
    Simulate(1.2f);
    Resize(kScreens[0]);
    Simulate(0.1f);
    const glm::vec4 r = RectOf("/Canvas/PopupGameStart/BtnStart");
    const glm::vec2 centre(r.x + r.z / 2, r.y + r.w / 2);
    session->GetScene().input.Feed({PointerAction::Down, centre});
    session->Step(kDt);
    session->GetScene().input.Feed({PointerAction::Up, centre});
    session->Step(kDt);
    Object* manager = session->GetScene().FindWithTag(GameManager::kTag);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->GetComponent<GameManager>()->isGameStarted);
    EXPECT_FALSE(Find("/Canvas/PopupGameStart").ActiveSelf());
}

}  // namespace
}  // namespace bf
