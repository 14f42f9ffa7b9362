// The window's start as a person sees it from a shell: the session is built on a thread of its own
// while the window opens, and whichever fails, the run says that one thing and leaves with its status.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/Fixtures.h"
#include "support/RunBinary.h"

namespace bf {
namespace {

TEST(WindowedStart, AFailedStartSaysOneThingWithItsStatus)
{
    const fixture::TempDir dir;
    {
        std::ofstream(dir / "broken.json") << "{ this is not a scene";
    }
    const std::string good = std::string(BF_CONTENT_DIR) + "/scene.json";
    const std::string broken = dir / "broken.json";
    const struct {
        const char* name;
        const char* environment;
        std::string scene;
        int status;
        const char* says;
        const char* neverSays;
    } cases[] = {
        // The window opens and the scene does not: the scene's fault alone, and no frame.
        {"broken-scene", "", broken, 2, "broken.json", "cannot open a window"},
        // No window: the scene built beside it is dropped without a word.
        {"no-window", "SDL_VIDEODRIVER=none-such ", good, 1, "bridgefront: cannot open a window", "Level ="},
        // Both: the window's failure is the one told, as when nothing was built before the window.
        {"both", "SDL_VIDEODRIVER=none-such ", broken, 1, "bridgefront: cannot open a window", "broken.json"},
    };
    for (const auto& c : cases) {
        const RunResult r = RunCommand(std::string(c.environment) + BF_BINARY + " --frames 1 --screenshot " +
                                       (dir / "shot.png") + " --content " + c.scene + " --data-dir " +
                                       (dir / c.name));
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
        EXPECT_EQ(r.output.find(c.neverSays), std::string::npos) << c.name << ": " << r.output;
    }
}

}  // namespace
}  // namespace bf
