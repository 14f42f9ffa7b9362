#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "platform/log/Log.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Text.h"
#include "session/GameSession.h"
#include "support/Fixtures.h"
#include "support/RunBinary.h"
#include "support/SceneTestContext.h"

namespace bf {
namespace {
namespace fs = std::filesystem;

const std::string kScene = std::string(BF_TEST_FIXTURES) + "/flow/three_levels.json";

// The HUD line that says progress is not being saved, if the scene shows one.
std::optional<std::string> SaveWarning(Scene& scene)
{
    for (const auto& o : scene.Objects()) {
        if (o->name == "SaveWarning" && o->ActiveInHierarchy()) {
            if (const Text* text = o->GetComponent<Text>()) {
                return text->text;
            }
        }
    }
    return std::nullopt;
}

std::map<std::string, int64_t> OnDisk(const std::string& dir)
{
    std::map<std::string, int64_t> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir + "/" + Settings::kFileName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &rows, nullptr);
    while (rows && sqlite3_step(rows) == SQLITE_ROW) {
        out[reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))] = sqlite3_column_int64(rows, 1);
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return out;
}

// Another copy of the game holds the settings file: this one shows the stored progress it could read,
// plays on, and says on screen that progress is not being saved; the other copy's file is left as it
// was, never moved aside.
TEST(DataFolder, ABusySettingsFileIsLeftAloneAndThePlayerIsTold)
{
    fixture::TempDir dir;
    dir.Store({{"level", 1}, {"CoinInHand", 200}});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / Settings::kFileName).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE settings SET value = 5 WHERE key = 'level';", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    {
        SceneTestContext ctx("flow/three_levels.json", SceneTestContext::Options{1, std::nullopt, 1.0f / 60.0f, dir.Path()});
        ctx.Step();
        GameManager& m = ctx.Manager();
        EXPECT_EQ(m.txtLevel->text, "Level 2") << "the committed progress was read";
        EXPECT_EQ(m.txtCoinInHand->text, "200");
        EXPECT_EQ(SaveWarning(ctx.GetScene()), "Progress is not being saved: the save file is in use");
        ctx.Simulate(1.0f);
    }
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(OnDisk(dir.Path()), (std::map<std::string, int64_t>{{"CoinInHand", 200}, {"level", 5}}));
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".bad-"), std::string::npos) << entry.path();
    }
}

TEST(DataFolder, AStoreThatSavesShowsNoWarning)
{
    SceneTestContext ctx("flow/three_levels.json");
    ctx.Step();
    EXPECT_EQ(SaveWarning(ctx.GetScene()), std::nullopt);
}

// A folder given on the command line that cannot hold the data is an error before the game starts:
// one line naming the flag, exit status 2, no game played into nowhere.
TEST(DataFolder, AGivenFolderThatCannotHoldTheDataStopsTheRun)
{
    const fixture::TempDir tmp;
    std::ofstream(tmp / "plain") << "x";
    const std::string cases[] = {tmp / "plain/sub", tmp / std::string(300, 'n'), "/proc/self", "/sys/kernel"};
    for (const std::string& folder : cases) {
        SCOPED_TRACE(folder);
        const RunResult run = RunBinary("--headless --frames 5 --content " + kScene + " --data-dir " + folder);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(run.output.rfind("--data-dir " + folder + ": cannot hold the game's data: ", 0), 0u) << run.output;
        EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line: " << run.output;
    }
    EXPECT_FALSE(fs::exists(tmp / "plain/sub"));
}

// The default folder is the game's own choice: when it cannot be had, the game plays in memory and
// says so on screen and in the log.
TEST(DataFolder, TheDefaultFolderFallsBackToMemoryWithAWarning)
{
    const fixture::TempDir tmp;
    std::ofstream(tmp / "plain") << "x";
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", (tmp / "plain").c_str(), 1);
    {
        ResetGameStatics();
        Log::SetEchoToStderr(false);
        Log::ClearLines();
        GameSession session;
        SessionOptions s;
        s.contentPath = kScene;
        const Result<void> started = session.Start(s);
        ASSERT_TRUE(started) << started.ErrorText();
        session.Step(1.0f / 60.0f);
        EXPECT_EQ(SaveWarning(session.GetScene()), "Progress is not being saved: no folder to save in");
        const RunResult run = RunBinary("--headless --frames 5 --content " + kScene);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("playing without saving progress"), std::string::npos) << run.output;
        Settings::Instance().OpenInMemory();
        (void)SdkRecorder::SetDataDir("");
    }
    if (oldXdg) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace bf
