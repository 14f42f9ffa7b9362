#pragma once

namespace bf {

// The whole program: command line, then a headless run, a content check or the window.
int RunApp(int argc, char** argv);

}  // namespace bf
