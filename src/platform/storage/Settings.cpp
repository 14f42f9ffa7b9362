#include "platform/storage/Settings.h"

#include <chrono>
#include <filesystem>
#include <limits>

#include <sqlite3.h>

#include "platform/log/Log.h"

namespace bf {
namespace fs = std::filesystem;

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
    if (db) {
        sqlite3_close(db);
        db = nullptr;
    }
}

void Settings::OpenInMemory()
{
    Close();
    path = ":memory:";
    // Memory does not fail to open short of running out of it, and then nothing else would work.
    (void)OpenFile(path);
}

Result<void> Settings::OpenFile(const std::string& file)
{
    Close();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        Error error{file, "", db ? sqlite3_errmsg(db) : "cannot open"};
        Close();
        return error;
    }
    sqlite3_busy_timeout(db, 2000);
    if (!journalMode.empty()) {
        // A name the caller chose, not outside input; SQLite ignores a mode it does not know.
        const std::string pragma = "PRAGMA journal_mode=" + journalMode;
        sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
    }
    // SQLite reads a file lazily; these statements are where a damaged or foreign file shows.
    const char* setup =
        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
        "SELECT key, value FROM settings LIMIT 1;";
    char* message = nullptr;
    if (sqlite3_exec(db, setup, nullptr, nullptr, &message) != SQLITE_OK) {
        Error error{file, "", message ? message : "unreadable"};
        sqlite3_free(message);
        Close();
        return error;
    }
    sqlite3_stmt* check = nullptr;
    bool healthy = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
                   sqlite3_step(check) == SQLITE_ROW &&
                   std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!healthy) {
        Close();
        return Error{file, "", "integrity check failed"};
    }
    return {};
}

Result<void> Settings::Open(const std::string& dataDir)
{
    movedAside.reset();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    path = (fs::path(dataDir) / kFileName).string();
    const Result<void> opened = OpenFile(path);
    if (opened) {
        return {};
    }
    const std::string error = opened.GetErrors().front().message;
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    std::string aside = path + ".bad-" + std::to_string(stamp);
    for (int n = 1; fs::exists(aside); ++n) {
        aside = path + ".bad-" + std::to_string(stamp) + "-" + std::to_string(n);
    }
    fs::rename(path, aside, ec);
    if (!ec) {
        movedAside = aside;
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            std::error_code ignored;
            if (fs::exists(path + suffix)) {
                fs::rename(path + suffix, aside + suffix, ignored);
            }
        }
        Log::Warning("settings: " + path + " could not be read (" + error + "); moved it to " + aside +
                     " and started from defaults");
        if (OpenFile(path)) {
            return {};
        }
    } else {
        Log::Warning("settings: " + path + " could not be read (" + error +
                     ") nor moved aside; starting from defaults without saving");
    }
    OpenInMemory();
    if (!db) {
        return Error{path, "", "cannot be opened, nor a store in memory"};
    }
    return {};
}

std::optional<int64_t> Settings::Read(const std::string& key) const
{
    if (!db) {
        return std::nullopt;
    }
    sqlite3_stmt* stmt = nullptr;
    std::optional<int64_t> result;
    if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            result = sqlite3_column_int64(stmt, 0);
        }
    }
    sqlite3_finalize(stmt);
    return result;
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

void Settings::SetInt(const std::string& key, int32_t value)
{
    if (!db) {
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    bool committed = false;
    const char* sql = "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 2, value);
        committed = sqlite3_step(stmt) == SQLITE_DONE;
        if (!committed) {
            Log::Warning(std::string("settings: could not store ") + key + ": " + sqlite3_errmsg(db));
        }
    }
    sqlite3_finalize(stmt);
    if (committed && onCommit) {
        onCommit();
    }
}

}  // namespace bf
