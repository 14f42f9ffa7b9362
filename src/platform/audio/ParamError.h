#pragma once
#include <string>

namespace bf {

// One bad value in a sound's or a music loop's parameters. The path is relative to the parameters' own
// root ("/layers/0/envelope/attackSeconds"), so a content loader prefixes where they sit in its file.
struct ParamError {
    std::string path;
    std::string message;

    std::string ToString() const { return path + ": " + message; }
};

}  // namespace bf
