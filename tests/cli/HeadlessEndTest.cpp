#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/storage/Settings.h"
#include "support/Fixtures.h"
#include "support/RunBinary.h"

namespace {
namespace fs = std::filesystem;

// A headless run that is done ends the process without freeing what it built; what outlives the
// process must still be whole: every line of output through a pipe, the analytics log, and the
// settings closed (no write-ahead log left beside them) with the run's progress in them.
TEST(HeadlessEnd, ARunLeavesItsOutputAndDataComplete)
{
    struct Case {
        const char* args;
        const char* lastLine;  // "" where the run prints nothing
        int level;             // the stored level afterwards
    };
    const Case cases[] = {
        {"--frames 1", "", 0},
        {"--autoplay --levels 2 --seed 1", "autoplay: 2 won, 0 lost\n", 2},
    };
    for (const Case& c : cases) {
        const bf::fixture::TempDir data;
        const bf::RunResult r = bf::RunBinary("--headless " + std::string(c.args) + " --data-dir " + data.Path() +
                                              " --content " + BF_CONTENT_DIR + "/scene.json");
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.output;
        const std::string last = r.output.substr(r.output.rfind('\n', r.output.size() - 2) + 1);
        if (*c.lastLine) {
            EXPECT_EQ(last, c.lastLine) << c.args;
        }
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(data.Path())) {
            files.insert(entry.path().filename().string());
        }
        EXPECT_EQ(files, (std::set<std::string>{"settings.db", "analytics.jsonl"})) << c.args;
        bf::Settings& settings = bf::Settings::Instance();
        ASSERT_TRUE(settings.Open(data.Path())) << c.args;
        EXPECT_EQ(settings.GetInt("level"), c.level) << c.args;
        settings.OpenInMemory();
    }
}

}  // namespace
