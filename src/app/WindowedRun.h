#pragma once
#include <optional>
#include <string_view>

#include "app/AppOptions.h"

namespace bf {

// The game in a window: SDL events in, frames drawn with the GL renderer.
int RunWindowed(const AppOptions& options);

// The process's start time, in clock ticks since the boot, from the text of /proc/<pid>/stat; none
// when the text is not such a line.
std::optional<unsigned long long> ProcessStartTicks(std::string_view procStat);

}  // namespace bf
