#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/DataManager.h"
#include "flow/FlowTestSupport.h"
#include "platform/ui/Button.h"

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

}  // namespace
}  // namespace bf
