// The build's step that bakes the navigation mesh each level starts with and leaves the meshes beside
// the program (NavMeshBakeFile), so that a cold start copies its first mesh instead of baking it:
// bf_bake_nav_meshes PROGRAM SCENE OUT. Each level is started here exactly as the game starts it, in
// the same engine code the program is linked from, and every bake of its first frame is kept with the
// digest of its input; a start whose input differs in any byte finds no entry and bakes. A scene
// file that does not start leaves no file (every start then bakes); that is no failure of the build.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/ContentStamp.h"
#include "platform/content/SceneContent.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavMeshCache.h"
#include "session/GameSession.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;  // the headless run's frame

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: bf_bake_nav_meshes PROGRAM SCENE OUT\n";
        return 2;
    }
    const std::string program = argv[1], scene = argv[2], out = argv[3];
    // Old meshes must not outlive a build they were not baked for.
    std::remove(out.c_str());
    const std::string buildId = bf::ContentStamp::BuildIdOfProgramFile(program);
    if (buildId.empty()) {
        std::cerr << "bf_bake_nav_meshes: " << program << " has no build id; no baked meshes, every start bakes\n";
        return 0;
    }
    char folder[] = "/tmp/bf-bake-nav-XXXXXX";
    if (!mkdtemp(folder)) {
        std::cerr << "bf_bake_nav_meshes: cannot make a data folder\n";
        return 1;
    }
    bf::Log::SetEchoToStderr(false);
    std::vector<bf::NavMeshBakeFile::Entry> baked;
    bf::NavMeshCache::RecordBakes(&baked);
    // A start with no progress stored shows the first level; every level is then started by index.
    bool started = true;
    int32_t levelCount = 1;
    for (int32_t run = 0; started && run <= levelCount; ++run) {
        bf::GameSession session;
        bf::SessionOptions options;
        options.contentPath = scene;
        options.dataDir = std::string(folder) + "/" + std::to_string(run);
        if (run > 0) {
            options.level = run - 1;
        }
        options.audioHeard = false;
        std::filesystem::create_directories(options.dataDir);
        const bf::Result<void> start = session.Start(options);
        if (!start) {
            std::cerr << "bf_bake_nav_meshes: " << scene << " does not start; no baked meshes, every start bakes\n"
                      << start.ErrorText();
            started = false;
            break;
        }
        levelCount = session.Content().LevelCount();
        session.Step(kFrameSeconds);
    }
    bf::NavMeshCache::RecordBakes(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!started) {
        return 0;
    }
    // A level shown twice (the first level, with and without its index) is kept once.
    std::vector<bf::NavMeshBakeFile::Entry> entries;
    for (const auto& e : baked) {
        if (std::none_of(entries.begin(), entries.end(), [&](const auto& kept) { return kept.input == e.input; })) {
            entries.push_back(e);
        }
    }
    if (const bf::Result<void> written = bf::NavMeshBakeFile::Write(out, entries, buildId); !written) {
        std::cerr << "bf_bake_nav_meshes: " << written.ErrorText();
        return 1;
    }
    return 0;
}
