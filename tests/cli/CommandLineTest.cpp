/*
 * Runs the game's binary with different command lines and checks the exit status and the output,
 * which is how a caller learns what went wrong. Status 0 stands for success, and 2 for a flag
 * value or content file that was refused. Tests that write files do so in a TempDir of their own.
 */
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
    // The 3 stands where a boolean belongs. The report must name the file and then the path to the
    // value, counted from 0: first level, first object, first component.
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
    // Text that is not JSON and a file that does not exist end with the same status as a fault in
    // the content.
    EXPECT_EQ(RunBinary("--validate-content " + (dir / "junk.json").string()).status, 2);
    EXPECT_EQ(RunBinary("--validate-content " + (dir / "missing.json").string()).status, 2);
    fs::remove_all(dir);
}

// Every value a flag cannot take is refused before anything runs: exit status 2 and one short line
// that names the flag (never the 309 digits someone typed).
TEST(CommandLine, BadFlagValuesAreRefusedWithoutRunning)
{
    const bf::fixture::TempDir tmp;
    struct Case {
        const char* args;
        const char* flag;
    };
    // Some of these are values a lenient parser would take: 0x1p-6 is 0.015625 in hexadecimal
    // notation, and strtod skips a leading blank. Others sit just past an edge:
    // 18446744073709551616 is 2^64, one more than 64 bits hold, and with levels counted from 0 the
    // last of 24 is 23.
    const Case cases[] = {
        {"--frames -3", "--frames"},
        {"--frames banana", "--frames"},
        {"--frames 99999999999999999999", "--frames"},
        {"--frames 10000001", "--frames"},
        {"--frames ''", "--frames"},
        {"--dt 0", "--dt"},
        {"--dt nan", "--dt"},
        {"--dt inf", "--dt"},
        {"--dt -0.01", "--dt"},
        {"--dt 1e400", "--dt"},
        {"--dt 0x1p-6", "--dt"},
        {"--dt ' 0.01'", "--dt"},
        {"--seed -1", "--seed"},
        {"--seed ''", "--seed"},
        {"--seed 18446744073709551616", "--seed"},
        {"--seed 1e3", "--seed"},
        {"--level ''", "--level"},
        {"--level -1", "--level"},
        {"--level 99999999999", "--level"},
        {"--level 24", "--level 24"},  // not a level of the game's 24
        {"--levels 0", "--levels"},
        {"--width 10", "--width"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult r = RunBinary(std::string("--headless ") + c.args + " --data-dir " + (tmp / "data"));
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(std::string(c.flag) + ": "), std::string::npos) << r.output;
        // The first line break must also be the last character, so a second line, or a missing
        // break at the end, fails.
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
        EXPECT_LT(r.output.size(), 160u) << r.output;
    }
    EXPECT_FALSE(fs::exists(tmp / "data")) << "nothing ran";
    // The limits themselves are taken.
    const RunResult edge =
        RunBinary("--headless --frames 3 --dt 0.1 --seed 18446744073709551615 --level 11 --data-dir " + (tmp / "edge"));
    EXPECT_EQ(edge.status, 0) << edge.output;
}

}  // namespace
