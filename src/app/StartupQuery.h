#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace bf {

// The page's start-up parameters: a URL query such as "?level=3&seed=1&autoplay&levels=2" stands for
// the command line "bridgefront --level 3 --seed 1 --autoplay --levels 2", and ParseCommandLine
// checks it, so both take the same values and refuse the same ones in the same words. A page takes
// only the flags that mean something there (kStartupParameters); a name given without a value is a
// flag on its own ("autoplay"), as is one with an empty value ("autoplay=").
inline constexpr std::string_view kStartupParameters[] = {"level", "seed", "autoplay", "levels", "bench-render"};

// The command line of the query, program name first. Faults: a name the page does not take, a broken
// %-escape.
Result<std::vector<std::string>> ArgsFromQuery(std::string_view query);

}  // namespace bf
