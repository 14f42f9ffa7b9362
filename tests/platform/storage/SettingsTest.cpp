#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include "platform/log/Log.h"
#include "platform/storage/Settings.h"
#include "support/Fixtures.h"

namespace bf {
namespace {
namespace fs = std::filesystem;

using Values = std::map<std::string, int64_t>;

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs SQL on DIR/settings.db as another program would.
void Raw(const fs::path& dir, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / Settings::kFileName).c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// The settings table as a second program reads it from the disk.
Values OnDisk(const fs::path& dir)
{
    Values out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir / Settings::kFileName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "no file on the disk";
        return out;
    }
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &rows, nullptr);
    while (rows && sqlite3_step(rows) == SQLITE_ROW) {
        out[reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))] = sqlite3_column_int64(rows, 1);
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return out;
}

int CountLines(const std::string& part)
{
    int n = 0;
    for (const auto& line : Log::Lines()) {
        n += line.find(part) != std::string::npos;
    }
    return n;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEchoToStderr(false); }
    void TearDown() override
    {
        Settings::Instance().SetCommitListener(nullptr);
        Settings::Instance().SetJournalMode(Settings::kJournalMode);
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

// A process killed right after a save keeps it: the next start finds the value and a sound file, with
// whatever the kill left of the log to recover from.
TEST_F(SettingsTest, ASaveOutlivesAProcessKilledRightAfterIt)
{
    for (int saves : {0, 1, 2000}) {
        SCOPED_TRACE(saves);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Settings& s = Settings::Instance();
            if (!s.Open(dir.string())) {
                _exit(3);
            }
            for (int i = 1; i <= saves; ++i) {
                s.SetInt("CoinInHand", i);
            }
            raise(SIGKILL);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child could not open the store";
        Settings& s = Settings::Instance();
        ASSERT_TRUE(s.Open(dir.string()));
        EXPECT_FALSE(s.MovedAside().has_value());
        EXPECT_EQ(s.GetInt("CoinInHand"), saves);
        s.Close();
        EXPECT_EQ(OnDisk(dir), (saves ? Values{{"CoinInHand", saves}} : Values{}));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / Settings::kFileName).c_str(), &db), SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        sqlite3_close(db);
    }
}

// The journal the file keeps, as another program opening it reads from its header (a reader only: the
// last writer to close would fold the log in).
std::string JournalOnDisk(const fs::path& dir)
{
    sqlite3* db = nullptr;
    std::string mode;
    if (sqlite3_open_v2((dir / Settings::kFileName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &read, nullptr);
        if (read && sqlite3_step(read) == SQLITE_ROW) {
            mode = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
        }
        sqlite3_finalize(read);
    }
    sqlite3_close(db);
    return mode;
}

// SQLite's own file system, counting the rollback journals it opens: the one made default here is
// what the store opens its files with.
class JournalCounter {
public:
    explicit JournalCounter(const char* base) : previous(sqlite3_vfs_find(nullptr))
    {
        below = sqlite3_vfs_find(base);
        vfs = *below;
        vfs.pNext = nullptr;
        vfs.zName = "journal-counter";
        vfs.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
            journals += (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
            return below->xOpen(below, name, file, flags, outFlags);
        };
        journals = 0;
        sqlite3_vfs_register(&vfs, 1);
    }
    ~JournalCounter()
    {
        sqlite3_vfs_register(previous, 1);
        sqlite3_vfs_unregister(&vfs);
    }
    int Opened() const { return journals; }

private:
    static inline sqlite3_vfs* below = nullptr;
    static inline int journals = 0;
    sqlite3_vfs* previous;
    sqlite3_vfs vfs{};
};

// However the file begins, it ends in the mode asked for with what it held, a rollback journal
// guarding every write to a file that held something, and what a close leaves (a small log is not
// folded into the file) is all there at the next open.
TEST_F(SettingsTest, EveryWayAFileBeginsEndsInTheAskedJournalKeepingWhatItHeld)
{
    struct Case {
        const char* name;
        const char* journal;
        const char* fileSystem;  // "unix-dotfile" has no shared memory, so it cannot keep the log
        std::function<void(const fs::path&)> before;
        Values held;
        const char* expectedMode;
        bool journalled;  // through the opening and the first save
    };
    const Case cases[] = {
        {"no file", Settings::kJournalMode, "unix", [](const fs::path&) {}, {}, "wal", false},
        {"an empty file", Settings::kJournalMode, "unix",
         [](const fs::path& folder) { std::ofstream(folder / Settings::kFileName, std::ios::binary); }, {}, "wal",
         false},
        {"a rollback-journal file with a value", Settings::kJournalMode, "unix",
         [](const fs::path& folder) {
             Raw(folder, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                         "INSERT INTO settings VALUES('level', 9);");
         },
         {{"level", 9}}, "wal", true},
        {"no file, the browser's journal", "MEMORY", "unix", [](const fs::path&) {}, {}, "delete", false},
        {"no file, where the log cannot be kept", Settings::kJournalMode, "unix-dotfile", [](const fs::path&) {},
         {}, "delete", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / c.name;
        fs::create_directories(folder);
        c.before(folder);
        Settings& s = Settings::Instance();
        s.SetJournalMode(c.journal);
        {
            const JournalCounter counter(c.fileSystem);
            ASSERT_TRUE(s.Open(folder.string()));
            EXPECT_TRUE(s.IsSaving());
            s.SetInt("CoinInHand", 5);
            EXPECT_EQ(counter.Opened() > 0, c.journalled);
            s.Close();
        }
        EXPECT_EQ(JournalOnDisk(folder), c.expectedMode);
        EXPECT_FALSE(fs::exists(folder / (std::string(Settings::kFileName) + "-journal")));
        Values expected = c.held;
        expected["CoinInHand"] = 5;
        EXPECT_EQ(OnDisk(folder), expected);
        ASSERT_TRUE(s.Open(folder.string()));
        EXPECT_FALSE(s.MovedAside().has_value());
        EXPECT_EQ(s.GetInt("CoinInHand"), 5);
        s.SetInt("CoinInHand", 6);
        s.Close();
        expected["CoinInHand"] = 6;
        EXPECT_EQ(OnDisk(folder), expected);
    }
}

// A close folds the log into the file, however little it holds: after a clean exit the progress is in
// settings.db alone, which is what a copy of the file, or a file put back by hand, relies on.
TEST_F(SettingsTest, ACloseFoldsTheLogIntoTheFile)
{
    for (int saves : {1, 2000}) {
        SCOPED_TRACE(saves);
        const fs::path folder = dir / std::to_string(saves);
        Settings& s = Settings::Instance();
        ASSERT_TRUE(s.Open(folder.string()));
        for (int i = 1; i <= saves; ++i) {
            s.SetInt("CoinInHand", i);
        }
        s.Close();
        const fs::path log = folder / (std::string(Settings::kFileName) + "-wal");
        EXPECT_FALSE(fs::exists(log));
        EXPECT_EQ(OnDisk(folder), (Values{{"CoinInHand", saves}}));
    }
}

// What a store that must copy its file out to last (the browser's) relies on: it hears of every set
// once, and by then the value is in the file, whichever journal the file keeps.
TEST_F(SettingsTest, EveryCommittedSetIsHeardOnceWithItsValueAlreadyInTheFile)
{
    for (const char* journal : {Settings::kJournalMode, "MEMORY"}) {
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
    const std::string garbage = "this is not a database, just some bytes that a crash left behind";
    {
        std::ofstream bad(dir / Settings::kFileName, std::ios::binary);
        bad << garbage;
    }
    Log::ClearLines();
    Settings& s = Settings::Instance();
    ASSERT_TRUE(s.Open(dir.string()));
    ASSERT_TRUE(s.MovedAside().has_value());
    EXPECT_TRUE(fs::exists(*s.MovedAside())) << "never deleted";
    EXPECT_EQ(ReadWhole(*s.MovedAside()), garbage) << "kept as it was";
    EXPECT_FALSE(s.HasKey("level"));
    EXPECT_TRUE(s.IsSaving());
    s.SetInt("level", 2);
    EXPECT_EQ(CountLines("moved it to"), 1);
    // The new file, not a store in memory: a second program reads the value from the disk, and so
    // does the store opened again.
    EXPECT_EQ(OnDisk(dir), (Values{{"level", 2}}));
    s.Close();
    ASSERT_TRUE(s.Open(dir.string()));
    EXPECT_FALSE(s.MovedAside().has_value());
    EXPECT_EQ(s.GetInt("level"), 2);
}

// A settings table that takes no saves, or a schema that is not the game's, is damaged like a broken
// file: moved aside, and every whole-number value that could be read comes along into a sound file.
TEST_F(SettingsTest, ASchemaThatTakesNoSavesIsReplacedKeepingWhatCouldBeRead)
{
    struct Case {
        const char* what;
        const char* sql;
        Values carried;
    };
    const Case cases[] = {
        {"a table without a unique key",
         "CREATE TABLE settings(key TEXT, value INTEGER);"
         "INSERT INTO settings VALUES('level', 6), ('level', 7), ('CoinInHand', 120), ('ArmyLevel', 'abc');",
         {{"CoinInHand", 120}, {"level", 7}}},
        {"a view", "CREATE VIEW settings AS SELECT 'level' AS key, 4 AS value UNION ALL SELECT 'ArmyLevel', 2;",
         {{"ArmyLevel", 2}, {"level", 4}}},
        {"a view of a query that never ends",
         "CREATE VIEW settings AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
         "SELECT 'level', x FROM n ORDER BY x DESC;",
         {}},
        {"a trigger that undoes every save",
         "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
         "INSERT INTO settings VALUES('level', 3);"
         "CREATE TRIGGER undo AFTER INSERT ON settings BEGIN DELETE FROM settings; END;",
         {{"level", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        Raw(dir, c.sql);
        Log::ClearLines();
        Settings& s = Settings::Instance();
        ASSERT_TRUE(s.Open(dir.string()));
        ASSERT_TRUE(s.MovedAside().has_value());
        EXPECT_TRUE(fs::exists(*s.MovedAside()));
        EXPECT_EQ(CountLines("moved it to"), 1);
        EXPECT_TRUE(s.Notice().empty());
        for (const auto& [key, value] : c.carried) {
            EXPECT_EQ(s.GetInt(key), value) << key;
        }
        s.SetInt("CoinInHand", 55);
        Values expected = c.carried;
        expected["CoinInHand"] = 55;
        EXPECT_EQ(OnDisk(dir), expected) << "every save lands in the sound file";
        s.OpenInMemory();
    }
}

// Text where a number belongs (a hand edited the file) is no value: the default applies, and the key
// is named once, however often it is read.
TEST_F(SettingsTest, AStoredValueThatIsNoWholeNumberCountsAsAbsentWithOneWarning)
{
    Raw(dir, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
             "INSERT INTO settings VALUES('CoinInHand', 'abc'), ('ArmyLevel', 2.5), ('level', 4);");
    Log::ClearLines();
    Settings& s = Settings::Instance();
    ASSERT_TRUE(s.Open(dir.string()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(s.HasKey("CoinInHand"));
        EXPECT_EQ(s.GetInt("CoinInHand", 10), 10);
        EXPECT_FALSE(s.HasKey("ArmyLevel"));
    }
    EXPECT_EQ(s.GetInt("level"), 4);
    EXPECT_EQ(CountLines("the stored CoinInHand is not a whole number"), 1);
    EXPECT_EQ(CountLines("the stored ArmyLevel is not a whole number"), 1);
    EXPECT_FALSE(s.MovedAside().has_value()) << "the file itself is sound";
}

// Another copy of the game holds the file: it is waited for, then the game plays on in memory from
// what it could read, says so, and leaves the file exactly as the other copy has it.
TEST_F(SettingsTest, ABusyFileIsWaitedForThenLeftAloneWhileTheGamePlaysOn)
{
    for (const char* lock : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(lock);
        fs::remove_all(dir);
        fs::create_directories(dir);
        Raw(dir, "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                 "INSERT INTO settings VALUES('level', 6), ('CoinInHand', 300);");
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((dir / Settings::kFileName).c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, lock, nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "UPDATE settings SET value = 9 WHERE key = 'level'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        Log::ClearLines();
        Settings& s = Settings::Instance();
        ASSERT_TRUE(s.Open(dir.string()));
        int heard = 0;
        s.SetCommitListener([&] { ++heard; });
        s.SetInt("CoinInHand", 301);
        s.SetInt("level", 7);
        EXPECT_EQ(heard, 0) << "nothing reached a file to copy out";
        EXPECT_FALSE(s.MovedAside().has_value());
        EXPECT_EQ(s.Notice(), "Progress is not being saved: the save file is in use");
        EXPECT_FALSE(s.IsSaving());
        EXPECT_EQ(s.GetInt("CoinInHand"), 301) << "the run goes on with its own values";
        EXPECT_EQ(s.GetInt("level"), 7);
        EXPECT_EQ(CountLines("playing on without saving progress"), 1);
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        EXPECT_EQ(OnDisk(dir), (Values{{"CoinInHand", 300}, {"level", 9}})) << "the other copy's file as it left it";
        for (const auto& entry : fs::directory_iterator(dir)) {
            EXPECT_EQ(entry.path().filename(), Settings::kFileName) << "nothing moved aside or left over";
        }
        s.OpenInMemory();
    }
}

// Damage the checks at the start do not see (found by fuzzing: a file whose pages read well but break
// on the first write) is met by a save: the file goes aside then, and the save lands in a sound one
// with everything else the run knew.
TEST_F(SettingsTest, DamageThatOnlyAWriteMeetsReplacesTheFileAndKeepsTheSave)
{
    fs::copy_file(std::string(BF_TEST_FIXTURES) + "/storage/write-meets-damage.db", dir / Settings::kFileName);
    Log::ClearLines();
    Settings& s = Settings::Instance();
    ASSERT_TRUE(s.Open(dir.string()));
    ASSERT_FALSE(s.MovedAside().has_value()) << "the start finds nothing wrong";
    int heard = 0;
    s.SetCommitListener([&] { ++heard; });
    s.SetInt("level", 3);
    EXPECT_EQ(heard, 1) << "the save is in the sound file, to be copied out";
    ASSERT_TRUE(s.MovedAside().has_value());
    EXPECT_TRUE(fs::exists(*s.MovedAside()));
    EXPECT_TRUE(s.IsSaving());
    EXPECT_EQ(s.GetInt("level"), 3);
    // What a scan of the damaged file still found came along (its index had lost the way to them).
    EXPECT_EQ(OnDisk(dir), (Values{{"ArmyLevel", -3}, {"CoinInHand", 2147483647}, {"level", 3}}));
    EXPECT_EQ(CountLines("moved it to"), 1);
}

// A folder that cannot hold the file is the caller's to judge: Open says so and keeps nothing open.
TEST_F(SettingsTest, AFolderThatCannotHoldTheFileFailsToOpen)
{
    std::ofstream(dir / "plain") << "x";
    const std::string cases[] = {(dir / "plain" / "sub").string(), (dir / std::string(300, 'n')).string(), "/proc/self"};
    for (const std::string& folder : cases) {
        SCOPED_TRACE(folder);
        Settings& s = Settings::Instance();
        const Result<void> opened = s.Open(folder);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.ErrorText().find('\n'), opened.ErrorText().size() - 1) << "one line";
        EXPECT_FALSE(s.IsSaving());
        s.SetInt("level", 1);  // harmless: a store in memory
    }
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
