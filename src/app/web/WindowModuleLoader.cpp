#include "app/WindowModule.h"

#include "app/BenchRender.h"
#include "app/WindowedRun.h"

namespace bf {

// A page cannot open modules: the window's runs are linked into the program.
int RunWithWindow(WindowRun run, const AppOptions& options)
{
    return run == WindowRun::Game ? RunWindowed(options) : RunBenchRender(options);
}

}  // namespace bf
