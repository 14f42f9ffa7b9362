#include "app/web/Storage.h"

#include <emscripten.h>

#include "platform/storage/Settings.h"

namespace bf {
namespace {

EM_JS(void, StorageFlush, (const char* name), {
    globalThis.bridgefront.storage.flush(name ? [UTF8ToString(name)] : []);
});

EM_JS(int, StorageKept, (), {
    return globalThis.bridgefront.storage.kept ? 1 : 0;
});

}  // namespace

std::string PageStorage::DataDir()
{
    const char* dir = emscripten_run_script_string("globalThis.bridgefront.storage.dir");
    return dir ? dir : "";
}

bool PageStorage::IsKept() { return StorageKept() != 0; }

void PageStorage::Connect()
{
    // SQLite's rollback journal guards the file against a crash half-way through a transaction. Here
    // the file is in memory and what lasts is its copy in IndexedDB, taken only between transactions
    // (the page runs one thing at a time) and replaced whole: a crash or a closed tab leaves the last
    // copy, never half a transaction. A journal file would guard nothing that outlives the page, yet
    // be created, copied out and deleted on every commit; so the journal stays in memory, where it
    // still undoes a statement that fails. WAL would buy nothing either: it serves readers beside a
    // writer and saves syncs, and here there is one connection and no sync; its index is a shared
    // mapping that Emscripten's file system only imitates by copying, and it spreads committed data
    // over three files.
    Settings::Instance().SetJournalMode("MEMORY");
    Settings::Instance().SetCommitListener([] { Flush(Settings::kFileName); });
}

void PageStorage::Flush(const char* fileName) { StorageFlush(fileName); }

}  // namespace bf
