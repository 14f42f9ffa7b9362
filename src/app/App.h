#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace bf {

// Reads a command line (args[0] is the program's name) into options. Returns nothing when the program
// goes on, or else its exit status: 0 after --help, written to out; CLI11's status after a bad flag,
// whose fault (as CLI11 words it, then where to find help) is written to err. The browser's start-up
// parameters (StartupQuery.h) are checked by this same function.
std::optional<int> ParseCommandLine(const std::vector<std::string>& args, AppOptions& options, std::ostream& out,
                                    std::ostream& err);

// The program with its options: a content check, the render benchmark, a headless run or the window.
int RunApp(const AppOptions& options);

// The whole program: the command line, then the run it asks for.
int RunApp(int argc, char** argv);

}  // namespace bf
