// The window module's door: the one name the program looks up after opening it.
#include "app/BenchRender.h"
#include "app/WindowModule.h"
#include "app/WindowedRun.h"

extern "C" __attribute__((visibility("default"))) const bf::WindowModuleEntry* BfWindowModuleEntry()
{
    static const bf::WindowModuleEntry entry{bf::kWindowModuleVersion, uint32_t(sizeof(bf::AppOptions)),
                                             &bf::RunWindowed, &bf::RunBenchRender};
    return &entry;
}
