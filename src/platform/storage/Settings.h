#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/core/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bf {

// The persistent integer key-value store: one SQLite table, every set committed at once through bound
// parameters.
//
// What can go wrong with the file, and what the store does:
// - damaged (not a database, failing its check, or a `settings` that is a view or has no unique key,
//   so that no save could ever land): moved aside, never deleted, and a sound file started that
//   carries over every whole-number value that could still be read; one log line says so;
// - busy (another copy of the game holds a lock): waited for a few seconds, then the game plays on
//   from what could be read, in memory, and Notice() says that progress is not being saved; a busy
//   file is never moved aside, nor written;
// - a write that meets damage the start did not: the file is moved aside then, with everything this
//   run knows carried into the sound one;
// - a write that fails later for another reason (the disk is full, the lock came back): the game goes
//   on in memory from that moment on, with a notice;
// - a folder that cannot hold the file: Open fails, and the caller chooses (an explicitly given folder
//   is an error; the default one falls back to OpenInMemory with a notice of its own).
class Settings {
public:
    static constexpr const char* kFileName = "settings.db";
    // How long a busy file is waited for before the game plays on without it.
    static constexpr int kBusyTimeoutMilliseconds = 3000;
    // The one place the journal mode of the desktop and the tools is chosen (the moved-aside file
    // takes its side files along). A target whose file system asks for another sets it with
    // SetJournalMode: the browser's storage does (app/web/Storage.cpp).
    // A commit appends to the write-ahead log instead of writing a journal and the file.
    static constexpr const char* kJournalMode = "WAL";
    // With the log in effect, NORMAL: the log is synced only when it is copied back into the file (a
    // checkpoint), so a save costs no sync. A killed process loses nothing committed (what it wrote is
    // in the operating system's hands) and never leaves a damaged file; only a power cut can take back
    // the last commits before a checkpoint, and it damages nothing either. Other modes keep SQLite's
    // FULL.
    static constexpr const char* kLogSynchronous = "NORMAL";

    // The store every behaviour uses. Until Open is called it is an empty store in memory.
    static Settings& Instance();

    // Opens (creating if needed) DIR/settings.db, as described above.
    Result<void> Open(const std::string& dataDir);
    void OpenInMemory();
    // An empty store in memory, with a notice for the player (why progress is not being saved).
    void OpenInMemory(const std::string& notice);
    void Close();

    // A value that is not a whole number (text a hand put there) counts as absent, with one log line
    // naming the key.
    bool HasKey(const std::string& key) const;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    void SetInt(const std::string& key, int32_t value);

    // SQLite's journal_mode for the files opened from now on, in place of kJournalMode.
    void SetJournalMode(std::string mode) { journalMode = std::move(mode); }
    // Called after every set committed to the file (not one kept in memory only), for a store whose
    // file must be copied out to last (the browser's); none by default.
    void SetCommitListener(std::function<void()> listener) { onCommit = std::move(listener); }

    const std::string& Path() const { return path; }
    // Where a bad file was moved, if the last Open moved one.
    const std::optional<std::string>& MovedAside() const { return movedAside; }
    // Empty while what is set reaches the file; otherwise one short line for the player's screen.
    const std::string& Notice() const { return notice; }
    bool IsSaving() const { return notice.empty() && path != ":memory:"; }

    ~Settings();

private:
    enum class Fault { None, Busy, Damaged, CannotHold };
    struct Opened {
        Fault fault = Fault::None;
        std::string message;
    };

    Opened OpenFile(const std::string& file);
    std::optional<int64_t> Read(const std::string& key) const;
    // Every whole-number value of the open file's `settings` that can be read.
    std::map<std::string, int64_t> ReadAll() const;
    void Carry(const std::map<std::string, int64_t>& values);
    void StopSaving(const std::string& why);
    // Moves the open file aside and starts a sound one holding `readable`.
    Result<void> Replace(const std::string& damage, const std::map<std::string, int64_t>& readable);

    sqlite3* db = nullptr;
    mutable sqlite3_stmt* readStatement = nullptr;  // Read's query, prepared on readStatementDb
    mutable sqlite3* readStatementDb = nullptr;
    std::string path;
    std::optional<std::string> movedAside;
    std::string notice;
    // What this run has read or written, to go on with in memory if the file stops taking writes.
    mutable std::map<std::string, int64_t> known;
    mutable std::set<std::string> warnedKeys;
    std::string journalMode = kJournalMode;
    std::function<void()> onCommit;
};

}  // namespace bf
