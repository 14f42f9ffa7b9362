#pragma once
#include "app/AppOptions.h"

namespace bf {

// The game in a window: SDL events in, frames drawn with the GL renderer.
int RunWindowed(const AppOptions& options);

}  // namespace bf
