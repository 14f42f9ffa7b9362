#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/ContentStamp.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/storage/Settings.h"
#include "session/GameSession.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

const std::string kScene = std::string(BF_CONTENT_DIR) + "/scene.json";

struct FirstFrame {
    int bakes = 0;
    int copiesFromFile = 0;
    std::vector<unsigned char> tile;
};

// A start of the game in a fresh data folder, to the end of its first frame.
FirstFrame Start(const std::string& bakes, uint64_t seed, std::optional<int32_t> level)
{
    const fixture::TempDir data;
    GameSession session;
    SessionOptions s;
    s.contentPath = kScene;
    s.dataDir = data.Path();
    s.seed = seed;
    s.level = level;
    s.audioHeard = false;
    s.navigationBakes = bakes;
    const Result<void> started = session.Start(s);
    EXPECT_TRUE(started) << started.ErrorText();
    FirstFrame frame;
    if (!started) {
        return frame;
    }
    session.Step(1.0f / 60.0f);
    const NavigationSystem* navigation = NavigationSystem::Of(session.GetScene());
    frame.bakes = navigation->BakeCount();
    frame.copiesFromFile = navigation->BakedFileCopyCount();
    if (navigation->Mesh()) {
        frame.tile = *navigation->Mesh()->GetTile().data;
    }
    Settings::Instance().OpenInMemory();
    return frame;
}

// The baker's way (tools/BakeNavMeshes.cpp) to the file, for this test program's build id: the
// first frame of a level's start, recorded.
TEST(NavigationBakes, AColdStartsFirstMeshIsTheBuildsWhateverTheSeed)
{
    if (ContentStamp::ProgramBuildId().empty()) {
        GTEST_SKIP() << "this test program has no build id";
    }
    Log::SetEchoToStderr(false);
    const fixture::TempDir dir;
    const std::string path = dir / NavMeshBakeFile::kFileName;
    std::vector<NavMeshBakeFile::Entry> recorded;
    NavMeshCache::RecordBakes(&recorded);
    const FirstFrame baked = Start("", 1, std::nullopt);
    NavMeshCache::RecordBakes(nullptr);
    ASSERT_EQ(baked.bakes, 1);
    ASSERT_EQ(recorded.size(), 1u);
    ASSERT_TRUE(NavMeshBakeFile::Write(path, recorded, ContentStamp::ProgramBuildId()));

    for (uint64_t seed : {1u, 2u, 77u}) {
        const FirstFrame copied = Start(path, seed, std::nullopt);
        EXPECT_EQ(copied.bakes, 1) << "seed " << seed;
        EXPECT_EQ(copied.copiesFromFile, 1) << "seed " << seed;
        EXPECT_EQ(copied.tile, baked.tile) << "seed " << seed;
    }
    // Another level's input is not in this file: baked, as ever.
    const FirstFrame other = Start(path, 1, 1);
    EXPECT_EQ(other.bakes, 1);
    EXPECT_EQ(other.copiesFromFile, 0);
    NavMeshCache::UseBakedFile("", "");
}

}  // namespace
}  // namespace bf
