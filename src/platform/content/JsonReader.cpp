#include "platform/content/JsonReader.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/content/JsonPath.h"

namespace bf {
namespace {

using nlohmann::json;

// Builds the value as nlohmann's own DOM parser does, keeping the JSON path of the place being read.
class BoundedSax {
public:
    BoundedSax(const std::string& text, const JsonReader::Limits& limits) : text(text), limits(limits) {}

    json root;
    std::optional<Error> fault;

    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(json::number_integer_t v) { return Put(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Put(v); }
    bool number_float(json::number_float_t v, const json::string_t&) { return Put(v); }
    bool string(json::string_t& v)
    {
        if (v.size() > limits.maxStringBytes) {
            return Fail(Here(), "a string longer than " + std::to_string(limits.maxStringBytes) + " bytes");
        }
        return Put(std::move(v));
    }
    bool binary(json::binary_t&) { return Fail(Here(), "binary values are not JSON"); }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool key(json::string_t& k)
    {
        if (k.size() > limits.maxStringBytes) {
            return Fail(PathOf(open.size()), "a key longer than " + std::to_string(limits.maxStringBytes) + " bytes");
        }
        open.back().key = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t position, const std::string&, const json::exception& e)
    {
        // The library's message quotes the text it last read; only our own words go out.
        const std::string where = " at line " + Location(position);
        if (e.id == 406) {
            return Fail(Here(), "a number beyond the range of a double" + where);
        }
        return Fail(open.empty() ? "/" : PathOf(open.size()), "not valid JSON: a syntax error" + where);
    }

private:
    // The paths are made only for a fault: a file without one has tens of thousands of containers.
    struct Container {
        json* value;
        std::string key;  // objects: the key of the value being read
    };

    // The path of open[depth - 1], the container `depth` levels down ("" for the root).
    std::string PathOf(size_t depth) const
    {
        std::string path;
        for (size_t i = 0; i + 1 < depth; ++i) {
            // The next container down is the value open[i] is reading: the last element of an array.
            const Container& c = open[i];
            path = c.value->is_object() ? JoinPath(path, c.key) : JoinPath(path, c.value->size() - 1);
        }
        return path;
    }

    // The path of the value about to be read.
    std::string Here() const
    {
        if (open.empty()) {
            return "/";
        }
        const Container& c = open.back();
        const std::string path = PathOf(open.size());
        return c.value->is_object() ? JoinPath(path, c.key) : JoinPath(path, c.value->size());
    }

    std::string Location(size_t position) const
    {
        const size_t end = std::min(position, text.size());
        size_t line = 1;
        size_t lineStart = 0;
        for (size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        return std::to_string(line) + ", column " + std::to_string(std::max<size_t>(1, end - lineStart));
    }

    bool Fail(const std::string& path, const std::string& message)
    {
        if (!fault) {
            fault = Error{"", path, message};
        }
        return false;
    }

    // Where the next value goes: the root, the end of an array, or the current key of an object.
    json* Slot()
    {
        if (open.empty()) {
            return &root;
        }
        Container& c = open.back();
        if (c.value->is_object()) {
            return &(*c.value)[c.key];
        }
        c.value->push_back(nullptr);
        return &c.value->back();
    }

    template <class V>
    bool Put(V&& v)
    {
        *Slot() = json(std::forward<V>(v));
        return true;
    }

    bool Open(json container)
    {
        if (open.size() >= limits.maxDepth) {
            return Fail(Here(), "nested deeper than " + std::to_string(limits.maxDepth) + " arrays and objects");
        }
        json* slot = Slot();
        *slot = std::move(container);
        open.push_back({slot, ""});
        return true;
    }

    bool Close()
    {
        open.pop_back();
        return true;
    }

    const std::string& text;
    const JsonReader::Limits& limits;
    std::vector<Container> open;
};

}  // namespace

Result<nlohmann::json> JsonReader::Parse(const std::string& text, const Limits& limits)
{
    BoundedSax sax(text, limits);
    const bool ok = json::sax_parse(text, &sax, json::input_format_t::json, true, false);
    if (!ok || sax.fault) {
        return sax.fault.value_or(Error{"", "/", "not valid JSON"});
    }
    return std::move(sax.root);
}

}  // namespace bf
