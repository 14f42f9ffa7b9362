#include "platform/storage/Settings.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>

#include <sqlite3.h>

#include "platform/log/Log.h"

namespace bf {
namespace fs = std::filesystem;
namespace {

constexpr const char* kInMemory = ":memory:";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// Short enough for one line of the HUD at the narrowest window.
constexpr const char* kBusyNotice = "Progress is not being saved: the save file is in use";
constexpr const char* kWriteNotice = "Progress is not being saved: the save file cannot be written";

bool IsBusy(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The folder or the disk, not the file: nothing to move aside, the store cannot live there.
bool IsCannotHold(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM ||
           primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_AUTH;
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// The file comes from outside the program: nothing in its schema may run with our rights.
void Harden(sqlite3* db)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

// Runs a statement for its first row's first column; returns the step's code (SQLITE_ROW on a row).
int Single(sqlite3* db, const std::string& sql, std::string& value)
{
    Statement stmt;
    int code = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt.stmt, nullptr);
    if (code != SQLITE_OK) {
        return code;
    }
    code = sqlite3_step(stmt.stmt);
    if (code == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt.stmt, 0);
        value = text ? reinterpret_cast<const char*>(text) : "";
    }
    return code;
}

// Reading what a damaged file still holds must end: its `settings` may be a view of any query.
constexpr int kReadBudgetSteps = 10000;  // progress callbacks, each after 1000 virtual machine steps
constexpr int kMaxRowsCarried = 10000;

int CountDown(void* left) { return --*static_cast<int*>(left) <= 0 ? 1 : 0; }

}  // namespace

Settings& Settings::Instance()
{
    static Settings settings;
    if (!settings.db) {
        settings.OpenInMemory();
    }
    return settings;
}

Settings::~Settings() { Close(); }

void Settings::Close()
{
    sqlite3_finalize(readStatement);
    readStatement = nullptr;
    readStatementDb = nullptr;
    if (db) {
        // The v2 form frees the connection even while a statement of the caller's is still open: it
        // goes when that statement is finalized, instead of staying open for ever.
        sqlite3_close_v2(db);
        db = nullptr;
    }
}

void Settings::OpenInMemory() { OpenInMemory(""); }

void Settings::OpenInMemory(const std::string& why)
{
    Close();
    path = kInMemory;
    movedAside.reset();
    notice = why;
    known.clear();
    warnedKeys.clear();
    // Memory does not fail to open short of running out of it, and then nothing else would work.
    (void)OpenFile(path);
}

Settings::Opened Settings::OpenFile(const std::string& file)
{
    Close();
    auto fail = [&](int code, const std::string& what) {
        const Fault fault = IsBusy(code) ? Fault::Busy : IsCannotHold(code) ? Fault::CannotHold : Fault::Damaged;
        Opened opened{fault, what.empty() ? sqlite3_errstr(code) : what};
        Close();
        return opened;
    };
    int code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        return fail(IsBusy(code) ? code : SQLITE_CANTOPEN, db ? sqlite3_errmsg(db) : "");
    }
    Harden(db);
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    // SQLite reads a file lazily; these statements are where a damaged, foreign or busy file shows.
    // The schema is looked at before anything reads the table: a view of that name could be a query
    // that never ends.
    std::string value;
    // No pages, as SQLite sees the file under its lock: one this open has just created (or an empty
    // one, which holds nothing to lose either).
    code = Single(db, "PRAGMA page_count", value);
    if (code != SQLITE_ROW) {
        return fail(code, sqlite3_errmsg(db));
    }
    const bool fresh = value == "0";
    const bool throughMemory = fresh && sqlite3_stricmp(journalMode.c_str(), "WAL") == 0;
    if (throughMemory) {
        // Switching to the log writes the file's first page. From the default mode SQLite does that
        // through a rollback journal (created, synced three times with its folder, deleted); from
        // MEMORY it writes the page straight, with one sync of the file. A journal guards pages that
        // held something, and an empty file holds nothing: a kill leaves it empty or whole, and the
        // sync puts the page on the disk before any commit can lean on it.
        code = Single(db, "PRAGMA journal_mode=MEMORY", value);
        if (code != SQLITE_ROW) {
            return fail(code, sqlite3_errmsg(db));
        }
    }
    // The mode is a name the program chose (kJournalMode or the target's), never outside input.
    code = Single(db, "PRAGMA journal_mode=" + journalMode, value);
    if (code != SQLITE_ROW) {
        return fail(code, sqlite3_errmsg(db));
    }
    // The pragma answers with the mode in effect: a file system that cannot keep the log leaves the
    // old one, and with it SQLite's full syncs. Not MEMORY, though, whose journal a kill takes along
    // with the process: the default rollback journal, as such a file would have had before.
    if (throughMemory && value != "wal") {
        code = Single(db, "PRAGMA journal_mode=DELETE", value);
        if (code != SQLITE_ROW) {
            return fail(code, sqlite3_errmsg(db));
        }
    }
    if (value == "wal") {
        code = sqlite3_exec(db, (std::string("PRAGMA synchronous=") + kLogSynchronous).c_str(), nullptr, nullptr,
                            nullptr);
        if (code != SQLITE_OK) {
            return fail(code, sqlite3_errmsg(db));
        }
    }
    code = Single(db, "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view')", value);
    if (code != SQLITE_ROW) {
        return fail(code, sqlite3_errmsg(db));
    }
    if (value != "0") {
        // Our schema is one table; a trigger or a view is none of ours and could undo what is saved.
        return fail(SQLITE_CORRUPT, "it holds a trigger or a view that is not the game's");
    }
    char* message = nullptr;
    code = sqlite3_exec(db,
                        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                        "SELECT key, value FROM settings LIMIT 1;",
                        nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        const std::string what = message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        return fail(code, what);
    }
    // A file this open created holds only the table it just made: nothing to check.
    if (!fresh) {
        code = Single(db, "PRAGMA quick_check", value);
        if (code != SQLITE_ROW) {
            return fail(code, sqlite3_errmsg(db));
        }
        if (value != "ok") {
            return fail(SQLITE_CORRUPT, "integrity check failed");
        }
    }
    // A table without a unique key takes no save: every set would fail.
    Statement upsert;
    code = sqlite3_prepare_v2(db, kUpsert, -1, &upsert.stmt, nullptr);
    if (code != SQLITE_OK) {
        return fail(IsBusy(code) ? code : SQLITE_CORRUPT,
                    std::string("its settings table takes no saves (") + sqlite3_errmsg(db) + ")");
    }
    return {};
}

std::map<std::string, int64_t> Settings::ReadAll() const
{
    std::map<std::string, int64_t> values;
    if (!db) {
        return values;
    }
    int budget = kReadBudgetSteps;
    sqlite3_progress_handler(db, 1000, CountDown, &budget);
    Statement rows;
    // Without a unique key a name may come twice; the row read last wins.
    const std::string sql = "SELECT key, value FROM settings WHERE typeof(value) = 'integer' AND typeof(key) = 'text' "
                            "LIMIT " + std::to_string(kMaxRowsCarried);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &rows.stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(rows.stmt) == SQLITE_ROW) {
            values[reinterpret_cast<const char*>(sqlite3_column_text(rows.stmt, 0))] = sqlite3_column_int64(rows.stmt, 1);
        }
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return values;
}

void Settings::Carry(const std::map<std::string, int64_t>& values)
{
    for (const auto& [key, value] : values) {
        Statement stmt;
        if (sqlite3_prepare_v2(db, kUpsert, -1, &stmt.stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt.stmt, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt.stmt, 2, value);
            sqlite3_step(stmt.stmt);
        }
        known[key] = value;
    }
}

Result<void> Settings::Open(const std::string& dataDir)
{
    Close();
    movedAside.reset();
    notice.clear();
    known.clear();
    warnedKeys.clear();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec)) {
        path = kInMemory;
        (void)OpenFile(path);
        return Error{dataDir, "", "cannot be made a folder (" + (ec ? ec.message() : std::string("it is a file")) + ")"};
    }
    path = (fs::path(dataDir) / kFileName).string();
    Opened opened = OpenFile(path);
    if (opened.fault == Fault::None) {
        return {};
    }
    if (opened.fault == Fault::CannotHold) {
        const std::string file = path;
        OpenInMemory();
        return Error{file, "", "cannot be opened for writing (" + opened.message + ")"};
    }
    if (opened.fault == Fault::Busy) {
        // Another copy of the game has the file: play on from what it lets us read, and leave it be.
        std::map<std::string, int64_t> readable;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            Harden(db);
            readable = ReadAll();
        }
        const std::string file = path;
        OpenInMemory(kBusyNotice);
        Carry(readable);
        Log::Warning("settings: " + file + " is in use by another program (" + opened.message +
                     "); playing on without saving progress");
        return {};
    }

    // Damaged: what can still be read comes along into a sound file; the old one is kept aside.
    std::map<std::string, int64_t> readable;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        Harden(db);
        readable = ReadAll();
    }
    return Replace(opened.message, readable);
}

Result<void> Settings::Replace(const std::string& damage, const std::map<std::string, int64_t>& readable)
{
    Close();
    std::error_code ec;
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    std::string aside = path + ".bad-" + std::to_string(stamp);
    for (int n = 1; fs::exists(aside, ec); ++n) {
        aside = path + ".bad-" + std::to_string(stamp) + "-" + std::to_string(n);
    }
    fs::rename(path, aside, ec);
    if (ec) {
        const std::string file = path;
        OpenInMemory();
        return Error{file, "", "is damaged (" + damage + ") and cannot be moved aside (" + ec.message() + ")"};
    }
    movedAside = aside;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) {
            fs::rename(path + suffix, aside + suffix, ignored);
        }
    }
    const Opened opened = OpenFile(path);
    if (opened.fault != Fault::None) {
        const std::string file = path;
        OpenInMemory();
        return Error{file, "", "cannot be made afresh (" + opened.message + ")"};
    }
    Carry(readable);
    Log::Warning("settings: " + path + " could not be used (" + damage + "); moved it to " + aside +
                 " and started afresh with the " + std::to_string(readable.size()) + " values that could be read");
    return {};
}

std::optional<int64_t> Settings::Read(const std::string& key) const
{
    if (!db) {
        return std::nullopt;
    }
    // Prepared once per connection: the game reads some choices every frame, and compiling the query
    // cost more than running it.
    if (!readStatement || readStatementDb != db) {
        sqlite3_finalize(readStatement);
        readStatement = nullptr;
        readStatementDb = db;
        if (sqlite3_prepare_v2(db, "SELECT value, typeof(value) FROM settings WHERE key = ?1", -1, &readStatement,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(readStatement);
            readStatement = nullptr;
            return std::nullopt;
        }
    }
    // Reset on every way out: a statement left stepped holds its read transaction open.
    struct Rewind {
        sqlite3_stmt* stmt;
        ~Rewind()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } stmt{readStatement};
    sqlite3_bind_text(stmt.stmt, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(stmt.stmt) != SQLITE_ROW) {
        return std::nullopt;
    }
    if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt.stmt, 1))) != "integer") {
        // Something other than the game wrote it; reading it as 0 would pass for a real value.
        if (warnedKeys.insert(key).second) {
            Log::Warning("settings: the stored " + key + " is not a whole number; using the default");
        }
        return std::nullopt;
    }
    const int64_t value = sqlite3_column_int64(stmt.stmt, 0);
    known[key] = value;
    return value;
}

bool Settings::HasKey(const std::string& key) const { return Read(key).has_value(); }

int32_t Settings::GetInt(const std::string& key, int32_t defaultValue) const
{
    const auto value = Read(key);
    if (!value) {
        return defaultValue;
    }
    // The column is 64-bit; a value written by something else may not fit, so saturate.
    if (*value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (*value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(*value);
}

void Settings::StopSaving(const std::string& why)
{
    // What the file still lets us read, and over it what this run knows, goes on in memory: the game
    // keeps its progress for as long as it runs. The lock has been waited for once already.
    sqlite3_busy_timeout(db, 0);
    std::map<std::string, int64_t> carried = ReadAll();
    for (const auto& [key, value] : known) {
        carried[key] = value;
    }
    OpenInMemory(why);
    Carry(carried);
}

void Settings::SetInt(const std::string& key, int32_t value)
{
    if (!db) {
        return;
    }
    int code = SQLITE_OK;
    {
        Statement stmt;
        code = sqlite3_prepare_v2(db, kUpsert, -1, &stmt.stmt, nullptr);
        if (code == SQLITE_OK) {
            sqlite3_bind_text(stmt.stmt, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt.stmt, 2, value);
            code = sqlite3_step(stmt.stmt);
        }
    }
    if (code == SQLITE_DONE || code == SQLITE_OK) {
        known[key] = value;
        if (onCommit && path != kInMemory) {
            onCommit();
        }
        return;
    }
    const std::string error = sqlite3_errmsg(db);
    known[key] = value;
    if (path == kInMemory) {
        Log::Warning("settings: could not keep " + key + " in memory: " + error);
        return;
    }
    if (IsDamage(code)) {
        // Damage that only a write meets: the file goes aside like one found damaged at the start,
        // and the sound one takes this value and all the others this run knows.
        sqlite3_busy_timeout(db, 0);
        std::map<std::string, int64_t> carried = ReadAll();
        for (const auto& [k, v] : known) {
            carried[k] = v;
        }
        const std::string file = path;
        if (Replace(error, carried)) {
            if (onCommit) {
                onCommit();  // the sound file holds this value too
            }
        } else {
            OpenInMemory(kWriteNotice);
            Carry(carried);
            Log::Warning("settings: " + file + " is damaged (" + error + ") and could not be replaced; playing on "
                         "without saving progress");
        }
        return;
    }
    const std::string file = path;
    StopSaving(IsBusy(code) ? kBusyNotice : kWriteNotice);
    Log::Warning("settings: could not store " + key + " in " + file + " (" + error +
                 "); playing on without saving progress");
}

}  // namespace bf
