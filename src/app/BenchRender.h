#pragma once
#include "app/AppOptions.h"

namespace bf {

// --bench-render: in one window, the cost of a frame that only clears and swaps, then of the frames
// of the heaviest battle in the scene (the bot draws the bridge), at the same size with vsync off.
// Prints the median and 99th percentile of each and their ratio.
int RunBenchRender(const AppOptions& options);

}  // namespace bf
