#pragma once
#include "app/AppOptions.h"

namespace bf {

// The game without a window, played by the bot (--autoplay) and/or recorded (--record): one line per
// finished attempt, then "autoplay: W won, L lost". Exit status 0 when the bot won the levels asked
// for (or ran the frames asked for), 1 when it gave up, 2 for bad content or flags.
int RunHeadlessPlay(const AppOptions& options);

// --replay FILE: plays a recording back headless, in a fresh data folder (or --data-dir, which must
// hold no settings or analytics yet), and ends in the recorded run's state. Exit status 2 for a file
// that is not a sound recording of this content.
int RunReplay(const AppOptions& options);

// With options.endProcessWhenDone, a run that is done does not return: the stored settings are
// closed and the output flushed, and the process ends without freeing the scene, the parsed file and
// the caches piece by piece. Builds with AddressSanitizer (whose leak check runs at exit) and the
// browser's return as ever.

}  // namespace bf
