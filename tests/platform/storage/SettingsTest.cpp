#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <sqlite3.h>

#include "platform/log/Log.h"
#include "platform/storage/Settings.h"
#include "support/Fixtures.h"

namespace bf {
namespace {
namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEchoToStderr(false); }
    void TearDown() override
    {
        Settings::Instance().SetCommitListener(nullptr);
        Settings::Instance().SetJournalMode("");
        Settings::Instance().OpenInMemory();
    }
    const fixture::TempDir tmp;
    const fs::path dir = tmp.Path();
};

TEST_F(SettingsTest, ValuesSurviveReopeningLikeANewProcess)
{
    Settings& s = Settings::Instance();
    ASSERT_TRUE(s.Open(dir.string()));
    EXPECT_FALSE(s.HasKey("level"));
    EXPECT_EQ(s.GetInt("level", 7), 7);
    s.SetInt("level", 3);
    s.SetInt("CoinInHand", 0);
    s.SetInt("level", 4);  // overwrites
    s.SetInt("it's \"quoted\"; DROP TABLE settings;--", 1);  // keys are bound, never spliced into SQL
    s.Close();
    ASSERT_TRUE(s.Open(dir.string()));
    EXPECT_EQ(s.GetInt("level"), 4);
    EXPECT_TRUE(s.HasKey("CoinInHand"));
    EXPECT_EQ(s.GetInt("CoinInHand", 10), 0);
    EXPECT_EQ(s.GetInt("it's \"quoted\"; DROP TABLE settings;--"), 1);
}

// What a store that must copy its file out to last (the browser's) relies on: it hears of every set
// once, and by then the value is in the file, whichever journal the file keeps.
TEST_F(SettingsTest, EveryCommittedSetIsHeardOnceWithItsValueAlreadyInTheFile)
{
    for (const char* journal : {"", "MEMORY"}) {
        Settings& s = Settings::Instance();
        s.SetJournalMode(journal);
        const fs::path folder = dir / (std::string("journal-") + journal);
        ASSERT_TRUE(s.Open(folder.string())) << journal;
        std::vector<int64_t> seen;  // the value of "CoinInHand" in the file, read anew at each call
        s.SetCommitListener([&] {
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open_v2(s.Path().c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            sqlite3_stmt* read = nullptr;
            sqlite3_prepare_v2(other, "SELECT value FROM settings WHERE key = 'CoinInHand'", -1, &read, nullptr);
            seen.push_back(sqlite3_step(read) == SQLITE_ROW ? sqlite3_column_int64(read, 0) : -1);
            sqlite3_finalize(read);
            sqlite3_close(other);
        });
        s.SetInt("CoinInHand", 12);
        s.SetInt("CoinInHand", 17);
        EXPECT_EQ(seen, (std::vector<int64_t>{12, 17})) << journal;
        EXPECT_FALSE(fs::exists(s.Path() + "-journal")) << journal << ": no journal is left behind";
        s.SetCommitListener(nullptr);
        s.Close();
    }
}

TEST_F(SettingsTest, CorruptFileIsMovedAsideAndDefaultsApply)
{
    {
        std::ofstream bad(dir / Settings::kFileName, std::ios::binary);
        bad << "this is not a database, just some bytes that a crash left behind";
    }
    Log::ClearLines();
    Settings& s = Settings::Instance();
    ASSERT_TRUE(s.Open(dir.string()));
    ASSERT_TRUE(s.MovedAside().has_value());
    EXPECT_TRUE(fs::exists(*s.MovedAside())) << "never deleted";
    EXPECT_FALSE(s.HasKey("level"));
    s.SetInt("level", 2);
    EXPECT_EQ(s.GetInt("level"), 2) << "the new file works";
    int warnings = 0;
    for (const auto& line : Log::Lines()) {
        warnings += line.find("moved it to") != std::string::npos;
    }
    EXPECT_EQ(warnings, 1);
}

TEST_F(SettingsTest, ValuesBeyond32BitsWrittenBySomethingElseSaturate)
{
    Settings& s = Settings::Instance();
    ASSERT_TRUE(s.Open(dir.string()));
    s.Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / Settings::kFileName).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO settings VALUES('CoinInHand', 99999999999), ('level', -99999999999)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(s.Open(dir.string()));
    EXPECT_EQ(s.GetInt("CoinInHand"), 2147483647);
    EXPECT_EQ(s.GetInt("level"), -2147483647 - 1);
}

}  // namespace
}  // namespace bf
