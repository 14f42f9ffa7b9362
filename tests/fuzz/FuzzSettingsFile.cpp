// libFuzzer target: any bytes as settings.db, opened as the game opens it, read and written as the
// game reads and writes it. Damage must end in a moved-aside file and a sound store, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log/Log.h"
#include "platform/storage/Settings.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder()
{
    // Memory-backed where there is one: every input is a file written and opened.
    static const fs::path folder = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        return base / ("bf-fuzz-settings-" + std::to_string(getpid()));
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    bf::Log::SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path folder = Folder();
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    {
        std::ofstream file(folder / bf::Settings::kFileName, std::ios::binary);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    bf::Settings& settings = bf::Settings::Instance();
    if (settings.Open(folder.string())) {
        for (const char* key : {"level", "CoinInHand", "ArmyLevel", ""}) {
            if (settings.HasKey(key)) {
                settings.SetInt(key, settings.GetInt(key) / 2 + 1);
            }
        }
        settings.SetInt("level", 3);
        // A set that did not fail (or the store would have stopped saving and said so) reads back.
        const bool saved = settings.IsSaving();
        settings.Close();
        if (saved && settings.Open(folder.string()) && settings.IsSaving() && settings.GetInt("level") != 3) {
            __builtin_trap();
        }
    }
    settings.OpenInMemory();
    bf::Log::ClearLines();
    fs::remove_all(folder, ec);
    return 0;
}
