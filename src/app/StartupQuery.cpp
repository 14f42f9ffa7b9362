/*
 * Turns a URL query into an argument list for the command-line parser. Each part between
 * ampersands is split at its first equals sign, decoded, and its name checked against the allowed
 * list; the first faulty part ends the run with an error. Values are passed on unchecked.
 */
#include "app/StartupQuery.h"

#include <algorithm>
#include <optional>

namespace bf {
namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// application/x-www-form-urlencoded, as a browser writes a query: "+" for a space, %XX for a byte.
std::optional<std::string> Decode(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // Both digits must be present: "%4" at the end is refused, while "%41" gives 4 * 16 +
            // 1 = 65, an "A".
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

Result<std::vector<std::string>> ArgsFromQuery(std::string_view query)
{
    if (!query.empty() && query.front() == '?') {
        query.remove_prefix(1);
    }
    std::vector<std::string> args{"bridgefront"};
    while (!query.empty()) {
        // Without another ampersand find returns npos, and min turns that into the rest of the
        // text. For "level=3&seed=1" the part is 7 long and 8 characters are removed, the
        // separator included.
        const size_t end = std::min(query.find('&'), query.size());
        const std::string_view part = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        if (part.empty()) {
            continue;  // "?&level=3", "?level=3&"
        }
        // Splitting comes before decoding, so an escaped "%3D" or "%26" stays inside its name or
        // value.
        const size_t equals = part.find('=');
        const std::optional<std::string> name = Decode(part.substr(0, equals));
        const std::optional<std::string> value =
            equals == std::string_view::npos ? std::string() : Decode(part.substr(equals + 1));
        if (!name || !value) {
            std::string message = "\"";
            message.append(part).append("\" has a broken %-escape");
            return Error{"", "start-up parameters", message};
        }
        // The decoded name must match exactly, upper and lower case included.
        if (std::find(std::begin(kStartupParameters), std::end(kStartupParameters), *name) ==
            std::end(kStartupParameters)) {
            std::string known;
            for (std::string_view p : kStartupParameters) {
                known.append(known.empty() ? "" : ", ").append(p);
            }
            return Error{"", "start-up parameters", "the page takes no \"" + *name + "\" (it takes " + known + ")"};
        }
        if (value->empty()) {
            args.push_back("--" + *name);
        } else {
            // One argument, "--name=value", so that a value cannot pass for a flag of its own.
            args.push_back("--" + *name + "=" + *value);
        }
    }
    return args;
}

}  // namespace bf
