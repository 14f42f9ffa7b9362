#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/sdk/SdkRecorder.h"
#include "support/Fixtures.h"

namespace bf {
namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

int CountWarnings()
{
    int n = 0;
    for (const auto& line : Log::Lines()) {
        n += line.rfind("warning: analytics:", 0) == 0 || line.find("analytics: ") != std::string::npos;
    }
    return n;
}

class AnalyticsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::SetEchoToStderr(false);
        Log::ClearLines();
        SdkRecorder::Clear();
    }
    void TearDown() override { (void)SdkRecorder::SetDataDir(""); }
    const fixture::TempDir tmp;
    const std::string file = tmp / SdkRecorder::kFileName;
};

// A kill or a full disk can leave the last record cut short; the next run mends the file before it
// appends, so that it never writes a record onto the end of a fragment.
TEST_F(AnalyticsFile, ATornLastLineIsCutOffBeforeAnythingIsAppended)
{
    const std::string whole = R"({"sdk":"publisher","call":"LevelStart","level":1})" "\n";
    struct Case {
        const char* what;
        std::string before;
        std::string kept;
        int warnings;
    };
    const Case cases[] = {
        {"a fragment after a whole line", whole + R"({"sdk":"soc)", whole, 1},
        {"nothing but a fragment", R"({"sdk":"publisher","ca)", "", 1},
        {"whole lines only", whole + whole, whole + whole, 0},
        {"no file yet", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        if (!c.before.empty()) {
            std::ofstream(file, std::ios::binary) << c.before;
        }
        Log::ClearLines();
        ASSERT_TRUE(SdkRecorder::SetDataDir(tmp.Path()).Ok());
        EXPECT_EQ(ReadWhole(file), c.kept);
        EXPECT_EQ(CountWarnings(), c.warnings);
        SdkRecorder::Record("social", "ActivateApp");
        EXPECT_EQ(ReadWhole(file), c.kept + R"({"sdk":"social","call":"ActivateApp"})" "\n");
    }
}

// The disk fills up in the middle of a run. A child process, whose files may not grow past a limit
// (with the signal for it ignored, the write fails as on a full disk), records more than fits: every
// line in the file is a whole record, and the failure is told once.
TEST_F(AnalyticsFile, AFullDiskNeverLeavesATornLine)
{
    const nlohmann::json args = {{"level", 1}, {"attempt", 1}, {"coins", 10}};
    const std::string first = SdkRecorder::Line({"publisher", "LevelStart", args}) + "\n";
    std::ofstream(file, std::ios::binary) << first;
    // Room for one more record and a half.
    const rlim_t limit = rlim_t(first.size() * 2 + first.size() / 2);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit fsize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fsize);
        Log::ClearLines();
        if (!SdkRecorder::SetDataDir(tmp.Path()).Ok()) {
            _exit(100);
        }
        for (int i = 0; i < 6; ++i) {
            SdkRecorder::Record("publisher", "LevelStart", args);
        }
        _exit(CountWarnings());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of its full disk";
    EXPECT_EQ(WEXITSTATUS(status), 1) << "warnings";
    const std::string text = ReadWhole(file);
    EXPECT_EQ(text, first + first) << "the one record that fitted, whole";
    for (const std::string& line : Lines(text)) {
        EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
    }
    // Once there is room again, the next run appends on a line of its own.
    ASSERT_TRUE(SdkRecorder::SetDataDir(tmp.Path()).Ok());
    SdkRecorder::Record("social", "ActivateApp");
    EXPECT_EQ(Lines(ReadWhole(file)).size(), 3u);
}

}  // namespace
}  // namespace bf
