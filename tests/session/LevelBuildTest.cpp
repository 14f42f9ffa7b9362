#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/DataManager.h"
#include "flow/FlowTestSupport.h"
#include "platform/content/ContentStamp.h"
#include "platform/core/RegularFile.h"
#include "platform/ui/Button.h"
#include "session/LevelBuildPlan.h"

namespace bf {
namespace {

using namespace flowtest;

std::vector<std::string> LevelsInScene(Scene& scene)
{
    std::vector<std::string> names;
    for (const char* path : {"/Level1", "/Level2", "/Level3"}) {
        if (scene.FindByPath(path)) {
            names.push_back(path + 1);
        }
    }
    return names;
}

// The first build is the file's check and holds every level; each rebuild holds the level its
// controller goes on to show and nothing of the others, which its list still counts as empty slots.
TEST(LevelBuild, ARebuildHoldsOnlyTheLevelItShows)
{
    struct Case {
        const char* name;
        std::function<void(TempDataDir&)> store;  // progress before the start
        std::optional<int32_t> level;             // the command line's
        std::function<void(GameManager&)> end;    // how the first level ends
        std::vector<std::string> rebuilt;         // the levels of the new scene before its first frame
        const char* shown;                        // "" for any one of the rebuilt
    };
    const auto win = [](GameManager& m) { m.CheckGameStatus(); };
    const auto loss = [](GameManager& m) { m.PlayerReachedTarget(); };
    const Case cases[] = {
        {"won the first", nullptr, std::nullopt, win, {"Level2"}, "Level2"},
        {"lost the first", nullptr, std::nullopt, loss, {"Level1"}, "Level1"},
        {"won the second", [](TempDataDir& d) { d.Store({{"level", 1}}); }, std::nullopt, win, {"Level3"}, "Level3"},
        {"lost the last", [](TempDataDir& d) { d.Store({{"level", 2}}); }, std::nullopt, loss, {"Level3"}, "Level3"},
        // Past the last level the level is drawn at random by the scene's start: all are built.
        {"won the last", [](TempDataDir& d) { d.Store({{"level", 2}}); }, std::nullopt, win,
         {"Level1", "Level2", "Level3"}, ""},
        {"a stored counter out of range", [](TempDataDir& d) { d.Store({{"level", -5}}); }, std::nullopt, loss,
         {"Level1"}, "Level1"},
        {"the command line's level, won", nullptr, 1, win, {"Level2"}, "Level2"},
        {"the command line's level, lost", nullptr, 2, loss, {"Level3"}, "Level3"},
    };
    for (const Case& c : cases) {
        TempDataDir dir;
        if (c.store) {
            c.store(dir);
        }
        With options = With().Data(dir.Path());
        if (c.level) {
            options.Level(*c.level);
        }
        SceneTestContext ctx(kThreeLevels, options);
        ctx.Simulate(0.5f);
        c.end(ctx.Manager());
        ctx.Simulate(0.3f);
        ASSERT_TRUE(Button::Invoke(ctx.GetScene(), "GameManager.RestartGame")) << c.name;
        ctx.Step();  // the reload happens at the end of this frame
        EXPECT_EQ(LevelsInScene(ctx.GetScene()), c.rebuilt) << c.name;
        ctx.Step();
        GameManager& m = ctx.Manager();
        const std::string shown = LevelShown(m);
        if (*c.shown) {
            EXPECT_EQ(shown, c.shown) << c.name;
        }
        EXPECT_EQ(LevelsInScene(ctx.GetScene()), std::vector<std::string>{shown}) << c.name;
        ASSERT_EQ(m.levels.size(), 3u) << c.name;
        EXPECT_EQ(m.levels[size_t(DataManager::activeLevel)].Get(), m.currentLevel.Get()) << c.name;
        ctx.Simulate(0.5f);
        EXPECT_TRUE(m.playerIsland && m.enemyIsland) << c.name;
    }
}

std::string FixtureBytes(const std::string& name)
{
    return *RegularFile::ReadAll(std::string(BF_TEST_FIXTURES) + "/" + name, 1 << 20);
}

// A file the build has checked needs no whole first build: the first scene holds the level its
// controller goes on to show, as a rebuild does, and plays on as ever. Any stamp that does not vouch
// for the file's very bytes and this program leaves the first build whole.
TEST(LevelBuild, AStampedFileBuildsOnlyTheShownLevelFirst)
{
    const std::string bytes = FixtureBytes(kThreeLevels);
    const std::string& id = ContentStamp::ProgramBuildId();
    ASSERT_FALSE(id.empty()) << "the test program has no build id";
    struct Case {
        const char* name;
        std::string stamp;                    // the stamp file's text; "" for no file
        int32_t stored;                       // the stored level, -1 for none
        std::optional<int32_t> level;         // the command line's
        std::vector<std::string> firstBuilt;  // the levels of the first scene
    };
    const std::string good = ContentStamp::Text(bytes, id);
    const Case cases[] = {
        {"fresh progress", good, -1, std::nullopt, {"Level1"}},
        {"stored progress", good, 1, std::nullopt, {"Level2"}},
        {"the command line's level", good, 1, 2, {"Level3"}},
        // Past the last level the start draws one at random: all are built.
        {"stored past the last", good, 5, std::nullopt, {"Level1", "Level2", "Level3"}},
        {"no stamp", "", 1, std::nullopt, {"Level1", "Level2", "Level3"}},
        {"a stamp of other bytes", ContentStamp::Text(bytes + " ", id), 1, std::nullopt,
         {"Level1", "Level2", "Level3"}},
        {"a stamp of another build", ContentStamp::Text(bytes, "0123456789abcdef"), 1, std::nullopt,
         {"Level1", "Level2", "Level3"}},
        {"a damaged stamp", good.substr(0, good.size() - 5), 1, std::nullopt, {"Level1", "Level2", "Level3"}},
    };
    for (const Case& c : cases) {
        TempDataDir dir;
        if (c.stored >= 0) {
            dir.Store({{"level", c.stored}});
        }
        const std::string stampPath = dir / ContentStamp::kFileName;
        if (!c.stamp.empty()) {
            std::ofstream(stampPath, std::ios::binary) << c.stamp;
        }
        With options = With().Data(dir.Path()).Stamp(stampPath);
        if (c.level) {
            options.Level(*c.level);
        }
        SceneTestContext ctx(kThreeLevels, options);
        EXPECT_EQ(LevelsInScene(ctx.GetScene()), c.firstBuilt) << c.name;
        ctx.Simulate(0.5f);
        GameManager& m = ctx.Manager();
        ASSERT_EQ(m.levels.size(), 3u) << c.name;
        EXPECT_EQ(m.levels[size_t(DataManager::activeLevel)].Get(), m.currentLevel.Get()) << c.name;
        if (c.firstBuilt.size() == 1) {
            EXPECT_EQ(LevelShown(m), c.firstBuilt.front()) << c.name;
        }
        // The next build leaves out as much as ever.
        m.CheckGameStatus();
        ctx.Simulate(0.3f);
        ASSERT_TRUE(Button::Invoke(ctx.GetScene(), "GameManager.RestartGame")) << c.name;
        ctx.Step(2);
        EXPECT_EQ(LevelsInScene(ctx.GetScene()), std::vector<std::string>{LevelShown(ctx.Manager())}) << c.name;
    }
}

// A faulty file is refused with the same faults whatever stamp lies beside it, unless the stamp
// vouches for its very bytes (which the build's check never writes for a faulty file).
TEST(LevelBuild, AFaultyFileIsCheckedInFullBesideAnotherFilesStamp)
{
    nlohmann::json doc = LoadFixture();
    ControllerEntry(doc)["levels"][1] = "/Level9";
    TempDataDir dir;
    const std::string scene = dir / "scene.json";
    std::ofstream(scene) << doc.dump();
    const std::string stampPath = dir / ContentStamp::kFileName;
    std::ofstream(stampPath) << ContentStamp::Text(FixtureBytes(kThreeLevels), ContentStamp::ProgramBuildId());
    std::string unstamped;
    for (const std::string& stamp : {std::string(), stampPath}) {
        TempDataDir data;
        GameSession session;
        SessionOptions s;
        s.contentPath = scene;
        s.dataDir = data.Path();
        s.contentStamp = stamp;
        const Result<void> started = session.Start(s);
        ASSERT_FALSE(started);
        EXPECT_NE(started.ErrorText().find("/objects/0/components/0/levels/1: no object at path \"/Level9\""),
                  std::string::npos)
            << started.ErrorText();
        if (stamp.empty()) {
            unstamped = started.ErrorText();
        } else {
            EXPECT_EQ(started.ErrorText(), unstamped);
        }
        // A file refused opens no data folder.
        EXPECT_TRUE(std::filesystem::is_empty(data.Path()));
    }
}

// The plan read from the file stands only where the build's controller confirms it slot by slot.
TEST(LevelBuild, TheFilesPlanMustAgreeWithTheBuild)
{
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> edit;  // of the file the plan is read from
        bool agrees;
    };
    const Case cases[] = {
        {"the same file", nullptr, true},
        {"levels in another order", [](nlohmann::json& d) { std::swap(ControllerEntry(d)["levels"][0], ControllerEntry(d)["levels"][1]); },
         false},
        {"another authored level", [](nlohmann::json& d) {
             ControllerEntry(d)["isLoadLevel"] = false;
             ControllerEntry(d)["levelToLoad"] = "2";
         },
         false},
        {"one level fewer", [](nlohmann::json& d) { ControllerEntry(d)["levels"].erase(2); }, false},
    };
    for (const Case& c : cases) {
        nlohmann::json doc = LoadFixture();
        nlohmann::json planned = doc;
        if (c.edit) {
            c.edit(planned);
        }
        const std::optional<LevelBuildPlan> plan = LevelBuildPlan::Authored(planned, std::nullopt);
        ASSERT_TRUE(plan) << c.name;
        TempDataDir dir;
        SceneTestContext ctx(kThreeLevels, With().Data(dir.Path()));
        EXPECT_EQ(plan->Agrees(ctx.Manager(), doc), c.agrees) << c.name;
    }
    // What the file does not state plainly gives no plan.
    for (const char* field : {"levels", "isLoadLevel", "levelToLoad"}) {
        nlohmann::json doc = LoadFixture();
        ControllerEntry(doc).erase(field);
        EXPECT_FALSE(LevelBuildPlan::Authored(doc, std::nullopt)) << field;
    }
}

}  // namespace
}  // namespace bf
