#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bf {

// Where the entries of a scene file's "levels" array lie in its text, found by a scan of the text's
// structure that builds nothing: what lets a file already checked in full be parsed without the
// levels a build does not need yet (a start needs one of them). Only for text that is valid JSON; a
// text whose structure the scan does not follow plainly gives none, and is parsed whole.
struct LevelSlices {
    struct Entry {
        size_t begin = 0;  // of the entry's '{'
        size_t end = 0;    // just past its '}'
        std::string name;  // the entry's "name" as it stands in the text, quotes and escapes kept; "" if none
    };
    std::vector<Entry> entries;

    static std::optional<LevelSlices> Find(std::string_view text);
    // The text with each entry replaced by an object holding only its name.
    std::string Outline(std::string_view text) const;
};

}  // namespace bf
