#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "flow/GameComponents.h"
#include "platform/content/SceneContent.h"
#include "platform/content/SceneSetup.h"
#include "session/GameSession.h"
#include "session/Replay.h"
#include "support/Fixtures.h"
#include "support/RunBinary.h"
#include "support/SceneTestContext.h"

namespace bf {
namespace {
namespace fs = std::filesystem;

// Points the temporary folder of this process and of the programs it runs at a fresh folder for as
// long as it lives, so that what a run leaves behind there can be counted.
class PrivateTemp {
public:
    PrivateTemp()
    {
        const char* old = std::getenv("TMPDIR");
        saved = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TMPDIR", outer.Path().c_str(), 1);
    }
    ~PrivateTemp()
    {
        if (saved) {
            setenv("TMPDIR", saved->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    size_t Left() const { return size_t(std::distance(fs::directory_iterator(outer.Path()), fs::directory_iterator())); }
    std::string Path() const { return outer.Path(); }

private:
    fixture::TempDir outer;  // made before TMPDIR moves: under the real temporary folder
    std::optional<std::string> saved;
};

// A scene that fails to start takes the folders made for it along: a test whose fixture is broken,
// and a replay whose scene no longer loads, leave nothing in the temporary folder.
TEST(FailedStart, ASceneThatFailsToStartLeavesNoTemporaryFolder)
{
    nlohmann::json noController = fixture::Read("flow/three_levels.json");
    noController["objects"].erase(0);
    const std::string scenes[] = {"{ not json", "{\"levels\": []}", noController.dump()};
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene.substr(0, 20));
        PrivateTemp temp;
        EXPECT_THROW(SceneTestContext ctx(scene), std::runtime_error);
        EXPECT_EQ(temp.Left(), 0u);
    }

    // A recording of a scene file that has since been broken in a way its fingerprint cannot tell:
    // the recording names this very file.
    PrivateTemp temp;
    const fixture::TempDir files;  // under the private folder, made and removed by the test itself
    const std::string scene = files / "scene.json";
    std::ofstream(scene) << noController.dump();
    const auto fingerprint = Replay::ContentFingerprint(scene);
    ASSERT_TRUE(fingerprint);
    std::ofstream(files / "run.replay")
        << R"({"replay":"bridgefront","version":1,"seed":1,"dt":0.0166666675,"screen":[540,960],"level":null,)"
        << "\"content\":\"" << scene << "\",\"contentHash\":\"" << *fingerprint << "\",\"settings\":{}}\n"
        << "{\"end\":10}\n";
    const RunResult run = RunBinary("--replay " + (files / "run.replay"));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(temp.Left(), 1u) << "only the test's own folder";
}

// The objects of the scene file are checked by the session's first build, not by a build of their
// own: a fault there is still reported with its place before anything of the game runs or is stored.
TEST(FailedStart, FaultyObjectsAreReportedBeforeTheDataFolderIsTouched)
{
    nlohmann::json doc = fixture::Read("flow/three_levels.json");
    doc["objects"][0]["layer"] = "NoSuchLayer";
    const fixture::TempDir files;
    const std::string scene = files / "scene.json";
    std::ofstream(scene) << doc.dump();
    RegisterPlatformComponents();  // as the session registers them, so that the trial knows the game's
    RegisterGameComponents();
    const auto trial = SceneContent::Load(scene);
    ASSERT_FALSE(trial) << "the fault must be one the trial build finds";

    const fixture::TempDir data;
    GameSession session;
    SessionOptions options;
    options.contentPath = scene;
    options.dataDir = data.Path();
    const Result<void> started = session.Start(options);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.ErrorText(), trial.ErrorText());
    EXPECT_EQ(std::distance(fs::directory_iterator(data.Path()), fs::directory_iterator()), 0)
        << "nothing stored for a scene that never ran";
}

}  // namespace
}  // namespace bf
