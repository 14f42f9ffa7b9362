#include "platform/content/LevelSlices.h"

#include <array>
#include <cstring>

namespace bf {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The index just past the string token that starts at `at` (a '"'), or npos.
size_t StringEnd(std::string_view text, size_t at)
{
    for (size_t i = at + 1; i < text.size(); ++i) {
        const void* quote = std::memchr(text.data() + i, '"', text.size() - i);
        if (!quote) {
            return std::string_view::npos;
        }
        i = size_t(static_cast<const char*>(quote) - text.data());
        // Escaped when an odd run of backslashes stands before it.
        size_t backslashes = 0;
        while (i - backslashes > at + 1 && text[i - backslashes - 1] == '\\') {
            ++backslashes;
        }
        if (backslashes % 2 == 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// What the scan looks at: quotes and brackets; everything else between them is skipped.
constexpr std::array<bool, 256> kStructural = [] {
    std::array<bool, 256> table{};
    for (const char c : {'"', '{', '}', '[', ']'}) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}();

size_t SkipSpace(std::string_view text, size_t at)
{
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    return at;
}

}  // namespace

std::optional<LevelSlices> LevelSlices::Find(std::string_view text)
{
    LevelSlices found;
    bool seenLevels = false;
    size_t depth = 0;
    // Set while inside the "levels" array: the depth of its elements' own contents.
    bool inLevels = false;
    // A string at depth 1 or at a level's top is a key when a ':' follows it.
    for (size_t i = 0; i < text.size(); ++i) {
        while (i < text.size() && !kStructural[static_cast<unsigned char>(text[i])]) {
            ++i;
        }
        if (i == text.size()) {
            break;
        }
        const char c = text[i];
        if (c == '"') {
            const size_t end = StringEnd(text, i);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            const size_t colon = SkipSpace(text, end);
            const bool isKey = colon < text.size() && text[colon] == ':';
            if (isKey && depth == 1 && text.substr(i, end - i) == "\"levels\"") {
                const size_t open = SkipSpace(text, colon + 1);
                if (seenLevels || open >= text.size() || text[open] != '[') {
                    return std::nullopt;  // a second "levels", or not an array: parse it all
                }
                seenLevels = true;
                inLevels = true;
                depth = 2;
                i = open;
                continue;
            }
            if (isKey && inLevels && depth == 3 && text.substr(i, end - i) == "\"name\"") {
                const size_t value = SkipSpace(text, colon + 1);
                if (value < text.size() && text[value] == '"') {
                    const size_t valueEnd = StringEnd(text, value);
                    if (valueEnd == std::string_view::npos) {
                        return std::nullopt;
                    }
                    if (!found.entries.back().name.empty()) {
                        return std::nullopt;  // a second name: the parser keeps the last, leave it to that
                    }
                    found.entries.back().name = std::string(text.substr(value, valueEnd - value));
                    i = valueEnd - 1;
                    continue;
                }
            }
            i = end - 1;
            continue;
        }
        if (c == '{' || c == '[') {
            if (inLevels && depth == 2) {
                if (c != '{') {
                    return std::nullopt;  // a level that is no object: no outline stands for it
                }
                found.entries.push_back({i, 0, ""});
            }
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) {
                return std::nullopt;
            }
            --depth;
            if (inLevels && depth == 2) {
                found.entries.back().end = i + 1;
            } else if (inLevels && depth == 1) {
                inLevels = false;  // the end of the "levels" array
            }
        }
    }
    if (!seenLevels || inLevels || depth != 0) {
        return std::nullopt;
    }
    return found;
}

std::string LevelSlices::Outline(std::string_view text) const
{
    std::string out;
    size_t from = 0;
    for (const Entry& e : entries) {
        out.append(text.substr(from, e.begin - from));
        out += e.name.empty() ? std::string("{}") : "{\"name\": " + e.name + "}";
        from = e.end;
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace bf
