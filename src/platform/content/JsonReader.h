#pragma once
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"

namespace bf {

// Reads outside JSON text into a value, within bounds that keep a hostile file from costing more than
// its size: nesting depth and string length are limited, and a number beyond the range of a double
// is a fault, not an exception. A fault names the JSON path of the value being read and its line and
// column, and never quotes the text itself: what stood there may have been a secret.
class JsonReader {
public:
    struct Limits {
        size_t maxDepth = 64;           // arrays and objects inside one another
        size_t maxStringBytes = 4096;   // every string and every key
    };

    // Errors carry the JSON path in `path` ("" for the whole document is "/") and leave `file` empty.
    static Result<nlohmann::json> Parse(const std::string& text, const Limits& limits);
};

}  // namespace bf
