#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Result.h"

struct sqlite3;

namespace bf {

// The persistent integer key-value store: one SQLite table, every set committed at once through bound
// parameters. A file that cannot be read as our database is moved aside (never deleted) and the game
// goes on from defaults, saying so in one log line.
class Settings {
public:
    static constexpr const char* kFileName = "settings.db";

    // The store every behaviour uses. Until Open is called it is an empty store in memory.
    static Settings& Instance();

    // Opens (creating if needed) DIR/settings.db. A bad file is moved aside and a fresh one made, or
    // else a store in memory is used; this fails only if even that could not be had.
    Result<void> Open(const std::string& dataDir);
    void OpenInMemory();
    void Close();

    bool HasKey(const std::string& key) const;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    void SetInt(const std::string& key, int32_t value);

    // SQLite's journal_mode for the files opened from now on; "" leaves SQLite's default (DELETE).
    void SetJournalMode(std::string mode) { journalMode = std::move(mode); }
    // Called after every committed set, for a store whose file must be copied out to last (the
    // browser's); none by default.
    void SetCommitListener(std::function<void()> listener) { onCommit = std::move(listener); }

    const std::string& Path() const { return path; }
    // Where a bad file was moved, if the last Open moved one.
    const std::optional<std::string>& MovedAside() const { return movedAside; }

    ~Settings();

private:
    Result<void> OpenFile(const std::string& file);
    std::optional<int64_t> Read(const std::string& key) const;

    sqlite3* db = nullptr;
    std::string path;
    std::optional<std::string> movedAside;
    std::string journalMode;
    std::function<void()> onCommit;
};

}  // namespace bf
