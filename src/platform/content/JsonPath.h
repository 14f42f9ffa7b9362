#pragma once
#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace bf {

// A JSON pointer one step further down, so that an error names exactly one place in the file:
// "/levels" + 3 gives "/levels/3"; keys are escaped ("a/b" gives "/a~1b").
std::string JoinPath(const std::string& path, const std::string& key);
std::string JoinPath(const std::string& path, size_t index);

// What a JSON value is, for messages: "a string", "an array", ...
const char* KindOf(const nlohmann::json& value);

}  // namespace bf
