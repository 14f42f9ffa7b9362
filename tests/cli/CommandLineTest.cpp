#include <gtest/gtest.h>

#include "support/Fixtures.h"
#include "support/RunBinary.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>

namespace {
namespace fs = std::filesystem;
using bf::RunBinary;
using bf::RunResult;

TEST(CommandLine, HelpListsTheFlags)
{
    const RunResult r = RunBinary("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* flag : {"--headless", "--frames", "--dt", "--seed", "--data-dir", "--level", "--autoplay",
                             "--record", "--replay", "--screenshot", "--validate-content"}) {
        EXPECT_NE(r.output.find(flag), std::string::npos) << flag;
    }
}

TEST(CommandLine, ValidateContentPrintsOkOrTheFaultsWithExitStatus2)
{
    const bf::fixture::TempDir tmp;
    const fs::path dir = tmp.Path();
    const fs::path bad = dir / "broken.json";
    std::ofstream(bad) << R"({"levels": [{"name": "L", "objects": [{"name": "E", "components": [{"type": "Renderer", "castsShadow": 3}]}]}]})";
    const RunResult broken = RunBinary("--validate-content " + bad.string());
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.output.find(bad.string() + ": /levels/0/objects/0/components/0/castsShadow: expected a boolean"),
              std::string::npos)
        << broken.output;

    const RunResult real = RunBinary("--validate-content " + std::string(BF_CONTENT_DIR) + "/scene.json");
    EXPECT_EQ(real.status, 0) << real.output;
    EXPECT_EQ(real.output, "ok\n");

    std::ofstream(dir / "junk.json") << "{ not json";
    EXPECT_EQ(RunBinary("--validate-content " + (dir / "junk.json").string()).status, 2);
    EXPECT_EQ(RunBinary("--validate-content " + (dir / "missing.json").string()).status, 2);
    fs::remove_all(dir);
}

TEST(CommandLine, BadFlagValuesAreRefusedWithoutRunning)
{
    EXPECT_NE(RunBinary("--headless --frames -3").status, 0);
    EXPECT_NE(RunBinary("--headless --dt 0").status, 0);
    EXPECT_NE(RunBinary("--headless --frames banana").status, 0);
}

}  // namespace
