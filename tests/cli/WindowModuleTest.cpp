#include <gtest/gtest.h>

#include "support/Fixtures.h"
#include "support/RunBinary.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;
using bf::RunCommand;
using bf::RunResult;

const std::string kContent = std::string(" --content ") + BF_CONTENT_DIR + "/scene.json";

// The dynamic loader names every file it opens; a headless run must open none of the window's.
TEST(WindowModule, HeadlessRunLoadsNoWindowLibraries)
{
    const bf::fixture::TempDir data;
    const RunResult r =
        RunCommand("LD_DEBUG=files " + std::string(BF_BINARY) + " --headless --frames 1 --data-dir " + data.Path() + kContent);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("libBulletDynamics"), std::string::npos) << "the loader's report was not seen";
    for (const char* library : {"bridgefront-window", "libSDL2", "libepoxy", "libGL", "libX11", "libasound"}) {
        EXPECT_EQ(r.output.find(library), std::string::npos) << library;
    }
}

// A copy of the program in a folder of its own, beside a module that is missing, damaged or not one:
// a run that wants a window says so in one line and fails; a headless run never notices.
TEST(WindowModule, MissingOrDamagedModuleIsOneClearLine)
{
    struct Case {
        const char* name;
        std::string module;  // what bridgefront-window.so holds; empty: there is none
        const char* says;
    };
    const std::string notAModule = "not a shared object, just text";
    const Case cases[] = {
        {"missing", "", "No such file"},
        {"damaged", notAModule, "bridgefront-window.so"},
        {"the program itself", "<program>", "bridgefront-window.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bf::fixture::TempDir dir;
        const fs::path program = fs::path(dir.Path()) / "bridgefront";
        fs::copy_file(BF_BINARY, program);
        if (c.module == "<program>") {
            fs::copy_file(BF_BINARY, dir / "bridgefront-window.so");
        } else if (!c.module.empty()) {
            std::ofstream(dir / "bridgefront-window.so") << c.module;
        }
        const bf::fixture::TempDir data;
        const RunResult windowed = RunCommand(program.string() + " --frames 1 --data-dir " + data.Path() + kContent);
        EXPECT_EQ(windowed.status, 1) << windowed.output;
        EXPECT_EQ(windowed.output.rfind("bridgefront: cannot open the window module", 0), 0u) << windowed.output;
        EXPECT_NE(windowed.output.find(c.says), std::string::npos) << windowed.output;
        EXPECT_EQ(windowed.output.find('\n'), windowed.output.size() - 1) << windowed.output;

        const RunResult bench = RunCommand(program.string() + " --bench-render --data-dir " + data.Path() + kContent);
        EXPECT_EQ(bench.status, 1) << bench.output;

        const bf::fixture::TempDir headlessData;
        const RunResult headless =
            RunCommand(program.string() + " --headless --frames 1 --data-dir " + headlessData.Path() + kContent);
        EXPECT_EQ(headless.status, 0) << headless.output;
    }
}

}  // namespace
