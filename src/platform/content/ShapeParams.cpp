/*
 * Reads typed, range-checked shape parameters out of one JSON object. Each reader looks its key up
 * through Find, which also notes the key as used, and answers a missing or bad value with the
 * fallback; a bad one is recorded by Fail as well. A caller therefore reads all its parameters
 * first, then calls RejectUnknown, and looks at Ok before using the values. The JSON is held by
 * reference and must outlive the reader.
 */
#include "platform/content/ShapeParams.h"

#include <cmath>
#include <cstdio>

#include "platform/content/FieldReader.h"

namespace bf {
namespace {

// %g drops trailing zeros, so limits read naturally in messages: 10000 and 0.5, not 10000.000000.
std::string Text(float x)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", x);
    return buffer;
}

}  // namespace

// The fallback is returned as it is, without a range check. With limits 0 and 10, a value of 0 is
// refused and 10 is accepted.
float ShapeParams::Number(const char* name, float fallback, float minExclusive, float max)
{
    const nlohmann::json* v = Find(name);
    if (!v) {
        return fallback;
    }
    if (!v->is_number()) {
        return Fail(name, "expected a number"), fallback;
    }
    const double x = v->get<double>();
    // Compared as a double, before narrowing: 1e300 is refused here and never reaches the cast to
    // float.
    if (!std::isfinite(x) || x <= minExclusive || x > max) {
        return Fail(name, "expected a number greater than " + Text(minExclusive) + " and at most " + Text(max)),
               fallback;
    }
    return static_cast<float>(x);
}

float ShapeParams::NonNegative(const char* name, float fallback, float max)
{
    const nlohmann::json* v = Find(name);
    if (!v) {
        return fallback;
    }
    // Anything but a number becomes -1, which fails the range test below, so one message covers
    // both faults.
    const double x = v->is_number() ? v->get<double>() : -1.0;
    if (!std::isfinite(x) || x < 0.0 || x > max) {
        return Fail(name, "expected a number from 0 to " + Text(max)), fallback;
    }
    return static_cast<float>(x);
}

int ShapeParams::Integer(const char* name, int fallback, int min, int max)
{
    const nlohmann::json* v = Find(name);
    if (!v) {
        return fallback;
    }
    // A float without a fraction passes: 8.0 is read as 8, while 8.5 is a fault.
    if (!v->is_number_integer() && !(v->is_number_float() && std::floor(v->get<double>()) == v->get<double>())) {
        return Fail(name, "expected an integer"), fallback;
    }
    // Read as a double so that 3000000000 is compared at its real size; converted to int first, it
    // would not fit.
    const double x = v->get<double>();
    if (x < min || x > max) {
        return Fail(name, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max)),
               fallback;
    }
    return static_cast<int>(x);
}

bool ShapeParams::Bool(const char* name, bool fallback)
{
    const nlohmann::json* v = Find(name);
    if (!v) {
        return fallback;
    }
    if (!v->is_boolean()) {
        return Fail(name, "expected true or false"), fallback;
    }
    return v->get<bool>();
}

std::string ShapeParams::Choice(const char* name, const std::string& fallback, const std::vector<std::string>& options)
{
    const nlohmann::json* v = Find(name);
    if (!v) {
        return fallback;
    }
    if (v->is_string()) {
        for (const std::string& o : options) {
            if (v->get<std::string>() == o) {
                return o;
            }
        }
    }
    // A value that is not a string ends up here too. Matching is exact, including case.
    std::string list;
    for (const std::string& o : options) {
        list += (list.empty() ? "\"" : ", \"") + o + "\"";
    }
    return Fail(name, "expected one of " + list), fallback;
}

// count may be at most 3, the components of the result. With count 2, [2, 3] gives (2, 3, 0), but
// a plain 2 gives (2, 2, 2).
glm::vec3 ShapeParams::Size(const char* name, glm::vec3 fallback, int count)
{
    const nlohmann::json* v = Find(name);
    if (!v) {
        return fallback;
    }
    const std::string expected = "expected a positive number or an array of " + std::to_string(count) +
                                 " positive numbers";
    glm::vec3 out(0.0f);
    if (v->is_number()) {
        const double x = v->get<double>();
        if (!(x > 0.0) || !std::isfinite(x)) {
            return Fail(name, expected), fallback;
        }
        return glm::vec3(static_cast<float>(x));
    }
    if (!v->is_array() || static_cast<int>(v->size()) != count) {
        return Fail(name, expected), fallback;
    }
    for (int i = 0; i < count; ++i) {
        const nlohmann::json& e = (*v)[i];
        if (!e.is_number() || !(e.get<double>() > 0.0) || !std::isfinite(e.get<double>())) {
            return Fail(name, expected), fallback;
        }
        out[i] = static_cast<float>(e.get<double>());
    }
    return out;
}

glm::vec3 ShapeParams::Vector(const char* name, glm::vec3 fallback)
{
    const nlohmann::json* v = Find(name);
    if (!v) {
        return fallback;
    }
    glm::vec3 out;
    // The message spells out kMaxLength, so the two must change together.
    if (!FieldReader::ReadVector(*v, out, kMaxLength)) {
        return Fail(name, "expected an array of 2 or 3 numbers from -10000 to 10000"), fallback;
    }
    return out;
}

glm::vec4 ShapeParams::Color(const char* name, glm::vec4 fallback)
{
    const nlohmann::json* v = Find(name);
    if (!v) {
        return fallback;
    }
    glm::vec4 out;
    if (!FieldReader::ReadColor(*v, out)) {
        return Fail(name, FieldReader::kExpectedColor), fallback;
    }
    return out;
}

// Call it after the last read: a key read later would still count as unknown. An earlier fault is
// kept, and only one unknown key is reported.
void ShapeParams::RejectUnknown()
{
    if (!Ok() || !json.is_object()) {
        return;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!used.count(it.key()) && it.key() != "shape") {
            Fail(it.key(), "unknown parameter for this shape");
            return;
        }
    }
}

void ShapeParams::Fail(const std::string& name, const std::string& message)
{
    if (!fault) {
        fault = Error{"", name, message};
    }
}

const nlohmann::json* ShapeParams::Find(const char* name)
{
    // Noted even when the key is absent. A null value counts as absent, so it gives the default
    // without a fault.
    used.insert(name);
    if (!json.is_object()) {
        return nullptr;
    }
    auto it = json.find(name);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace bf
