#include "app/WindowModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace bf {
namespace {

constexpr int kExitNoWindow = 1;

int Fail(const std::string& message)
{
    std::cerr << "bridgefront: " << message << '\n';
    return kExitNoWindow;
}

// The module is looked for beside the program's own file, as the kernel names it: never through the
// environment or the command line, which could make the program run someone else's code.
std::filesystem::path ModulePath(std::error_code& fault)
{
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", fault);
    return fault ? std::filesystem::path() : self.parent_path() / kWindowModuleFile;
}

}  // namespace

int RunWithWindow(WindowRun run, const AppOptions& options)
{
    std::error_code fault;
    const std::filesystem::path path = ModulePath(fault);
    if (fault) {
        return Fail("cannot find the program's own folder for the window module: " + fault.message());
    }
    // RTLD_NOW: a module that lacks a function the window needs fails here, with its name, rather
    // than part-way through a run.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        // The loader's own words name the file and what is wrong with it.
        return Fail(std::string("cannot open the window module: ") + (why ? why : path.string()));
    }
    using EntryFunction = const WindowModuleEntry* (*)();
    const auto entryFunction = reinterpret_cast<EntryFunction>(dlsym(module, kWindowModuleSymbol));
    const WindowModuleEntry* entry = entryFunction ? entryFunction() : nullptr;
    if (!entry || entry->version != kWindowModuleVersion || entry->optionsSize != sizeof(AppOptions) ||
        !entry->runWindowed || !entry->runBenchRender) {
        return Fail("cannot open the window module: " + path.string() + " is not this build's (build both together)");
    }
    // The module stays loaded to the end: what it registered (atexit handlers, static objects) may
    // still run as the program exits.
    return run == WindowRun::Game ? entry->runWindowed(options) : entry->runBenchRender(options);
}

}  // namespace bf
