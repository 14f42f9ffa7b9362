#pragma once
#include <cstdint>

#include "app/AppOptions.h"

namespace bf {

// The runs that need a window, and with it SDL, GL and the audio device.
enum class WindowRun { Game, BenchRender };

// Runs one of them. On the desktop they live in a module of their own beside the program
// (bridgefront-window.so), opened only here, so that a headless run loads none of the window's
// libraries; when it is missing or damaged this prints one line that says so and returns 1. The
// browser build links them in.
int RunWithWindow(WindowRun run, const AppOptions& options);

// What the module hands the program. The program and the module are built together; the sizes are
// there to refuse a module left over from another build rather than call it with the wrong layout.
struct WindowModuleEntry {
    uint32_t version;
    uint32_t optionsSize;
    int (*runWindowed)(const AppOptions& options);
    int (*runBenchRender)(const AppOptions& options);
};

constexpr uint32_t kWindowModuleVersion = 1;
constexpr const char* kWindowModuleFile = "bridgefront-window.so";
// The module's one exported function, returning its entry: extern "C", so the name is this.
constexpr const char* kWindowModuleSymbol = "BfWindowModuleEntry";

}  // namespace bf
