/*
 * Turns faults into text: empty parts take their separator with them, so an Error without a path
 * reads "file: message", and a list ends each error with a newline.
 */
#include "platform/core/Result.h"

namespace bf {

std::string Error::ToString() const
{
    std::string out;
    for (const std::string* part : {&file, &path, &message}) {
        if (part->empty()) {
            continue;
        }
        if (!out.empty()) {
            out += ": ";
        }
        out += *part;
    }
    return out;
}

std::string ToString(const Errors& errors)
{
    std::string out;
    for (const Error& e : errors) {
        out += e.ToString();
        out += '\n';
    }
    return out;
}

}  // namespace bf
