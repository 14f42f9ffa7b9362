/*
 * Checks or repairs sound and music parameters by walking the fields they declare. Each parameter
 * type lists its fields and ranges once, in Fields, and two visitors read that list: Validator
 * collects errors with the path of each bad value, Clamper overwrites bad values in place. Nested
 * structs and lists lead the visitor back into Fields, so one call covers the whole tree.
 * Validation works on a copy and leaves the caller's params unchanged.
 */
#include "platform/audio/ParamChecks.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <sstream>

namespace bf {
namespace {

// A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
std::string FormatNumber(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Walks the fields with a path, reporting each value that breaks its declared range.
class Validator {
public:
    std::vector<ParamError> errors;

    void Float(const char* name, float& value, float min, float max)
    {
        if (!(value >= min && value <= max)) {  // also catches not-a-number
            Report(name, "must be a number from " + FormatNumber(min) + " to " + FormatNumber(max) + ", found " +
                             FormatNumber(value));
        }
    }
    void Int(const char* name, int32_t& value, int32_t min, int32_t max)
    {
        if (value < min || value > max) {
            Report(name, "must be an integer from " + FormatNumber(min) + " to " + FormatNumber(max) + ", found " +
                             FormatNumber(value));
        }
    }
    // The list of known names is built during the search and is used only when no entry matches.
    void Enum(const char* name, int32_t& value, std::span<const ParamEnumName> names)
    {
        std::string known;
        for (const ParamEnumName& n : names) {
            if (n.value == value) {
                return;
            }
            known += (known.empty() ? "" : ", ") + std::string(n.name);
        }
        Report(name, "must be one of " + known + ", found " + FormatNumber(value));
    }
    // Goes through Visit rather than straight to Fields, so that a nested type's own Problem check
    // runs as well.
    template <class T>
    void Struct(const char* name, T& nested)
    {
        Enter(name);
        Visit(nested);
        Leave();
    }
    // A wrong count does not stop the walk: the entries present are still checked. A gain of 5 in
    // the second music track is reported at "/tracks/1/gain".
    template <class T>
    void List(const char* name, std::vector<T>& items, size_t minCount, size_t maxCount)
    {
        CheckCount(name, items.size(), minCount, maxCount);
        Enter(name);
        for (size_t i = 0; i < items.size(); ++i) {
            Enter(std::to_string(i));
            Visit(items[i]);
            Leave();
        }
        Leave();
    }
    void IntList(const char* name, std::vector<int32_t>& values, int32_t min, int32_t max, size_t minCount,
                 size_t maxCount)
    {
        CheckCount(name, values.size(), minCount, maxCount);
        Enter(name);
        for (size_t i = 0; i < values.size(); ++i) {
            Int(std::to_string(i).c_str(), values[i], min, max);
        }
        Leave();
    }

    // Problem is called only on types that have it; the others compile without the check.
    template <class T>
    void Visit(T& item)
    {
        // Counting from here means that only errors inside this item hold back its Problem check,
        // not those of earlier siblings.
        const size_t before = errors.size();
        item.Fields(*this);
        if constexpr (requires { item.Problem(); }) {
            // Only of fields that are each in range: one bad value is one error, not two.
            if (const char* problem = errors.size() == before ? item.Problem() : nullptr) {
                errors.push_back({path.empty() ? "/" : path, problem});
            }
        }
    }

private:
    void CheckCount(const char* name, size_t count, size_t minCount, size_t maxCount)
    {
        if (count < minCount || count > maxCount) {
            Report(name, "needs " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " entries, found " +
                             std::to_string(count));
        }
    }
    void Report(const std::string& name, std::string message)
    {
        errors.push_back({path + "/" + name, std::move(message)});
    }
    // Remembers the path's length so Leave can cut it back: entering "1" from "/tracks" stores 7
    // and gives "/tracks/1". Each Enter needs its Leave, or later errors carry a wrong path.
    void Enter(const std::string& name)
    {
        marks.push_back(path.size());
        path += "/" + name;
    }
    void Leave()
    {
        path.resize(marks.back());
        marks.pop_back();
    }

    std::string path;
    std::vector<size_t> marks;
};

// Takes the same calls as Validator but ignores names, as it reports nothing. It never calls
// Problem, so fields that are in range yet do not fit together stay as they are.
class Clamper {
public:
    void Float(const char*, float& value, float min, float max)
    {
        value = std::isnan(value) ? min : std::fmin(std::fmax(value, min), max);
    }
    void Int(const char*, int32_t& value, int32_t min, int32_t max) { value = std::clamp(value, min, max); }
    void Enum(const char*, int32_t& value, std::span<const ParamEnumName> names)
    {
        for (const ParamEnumName& n : names) {
            if (n.value == value) {
                return;
            }
        }
        // An unknown value becomes the table's first entry, so the table must not be empty. With
        // kFilterTypeNames that would be None.
        value = names.front().value;
    }
    template <class T>
    void Struct(const char*, T& nested)
    {
        nested.Fields(*this);
    }
    // The minimum count is ignored: a list that is too short, or empty, is not filled up.
    template <class T>
    void List(const char*, std::vector<T>& items, size_t, size_t maxCount)
    {
        if (items.size() > maxCount) {
            items.resize(maxCount);
        }
        for (T& item : items) {
            item.Fields(*this);
        }
    }
    void IntList(const char*, std::vector<int32_t>& values, int32_t min, int32_t max, size_t, size_t maxCount)
    {
        // Cut first, so no work goes into entries that are dropped.
        if (values.size() > maxCount) {
            values.resize(maxCount);
        }
        for (int32_t& value : values) {
            Int(nullptr, value, min, max);
        }
    }
};

template <class Params>
std::vector<ParamError> Validate(Params params)  // a copy: the visitors take fields by reference
{
    Validator validator;
    validator.Visit(params);
    // Returning a member would copy it; the explicit move hands over the list instead.
    return std::move(validator.errors);
}

}  // namespace

std::vector<ParamError> ValidateParams(const SoundParams& params) { return Validate(params); }
std::vector<ParamError> ValidateParams(const MusicParams& params) { return Validate(params); }

void ClampParams(SoundParams& params)
{
    Clamper clamper;
    params.Fields(clamper);
}

// Reaches each track through List, and its instrument through Struct, in this one call.
void ClampParams(MusicParams& params)
{
    Clamper clamper;
    params.Fields(clamper);
}

}  // namespace bf
