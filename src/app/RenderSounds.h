#pragma once
#include "app/AppOptions.h"

namespace bf {

// --render-sounds DIR: every sound of the scene file rendered as the game renders it at start-up,
// written to DIR/NAME.wav (mono, 16-bit), with a line each of its length and peak, for tuning them
// by ear and by eye. Exit status 2 for bad content or a folder that cannot be written.
int RunRenderSounds(const AppOptions& options);

}  // namespace bf
