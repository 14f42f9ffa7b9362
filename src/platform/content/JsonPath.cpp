/*
 * Builds the paths and value descriptions used in error messages. Keys pass through Escape before
 * being joined, while indexes are plain digits and need none.
 */
#include "platform/content/JsonPath.h"

#include <nlohmann/json.hpp>

namespace bf {
namespace {

std::string Escape(const std::string& key)
{
    // JSON pointer escaping, so a path names exactly one place in the file.
    std::string out;
    // Works in one pass over the original characters, so the "~" of an escape just written is
    // never escaped again: "x~/y" gives "x~0~1y".
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string JoinPath(const std::string& path, const std::string& key) { return path + "/" + Escape(key); }
std::string JoinPath(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

const char* KindOf(const nlohmann::json& j)
{
    using nlohmann::json;
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    // The parser stores non-negative whole numbers as unsigned and negative ones as signed; a
    // message calls both an integer.
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "something else";
    }
}

}  // namespace bf
