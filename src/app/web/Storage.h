#pragma once
#include <string>

namespace bf {

// The data folder in the browser's lasting storage, from the game's side; Storage.js does the rest.
class PageStorage {
public:
    // The folder the game keeps its files in: stored in IndexedDB, or (storage refused) in memory only.
    static std::string DataDir();
    static bool IsKept();

    // Settings take the journal mode that suits a file system in memory, and every committed write
    // is copied out to IndexedDB.
    static void Connect();

    // Copies the folder out after a write to the file of this name (settings.db, analytics.jsonl), or
    // with no name, whatever has changed.
    static void Flush(const char* fileName = nullptr);
};

}  // namespace bf
