#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Result.h"

namespace bf {

// Reads a shape's parameters from its content entry, each with its default when the entry leaves it
// out. The first fault wins and names the parameter; later reads return their defaults. Every shape
// accepts "color" (multiplies its vertex colours) and "offset" (moves the mesh in its own coordinates);
// any other key that no read asked for is an error, so a misspelt "raduis" never silently gives the
// default.
class ShapeParams {
public:
    static constexpr float kMaxLength = 10000.0f;
    static constexpr int kMaxSegments = 256;

    explicit ShapeParams(const nlohmann::json& json) : json(json) {}

    bool Ok() const { return !fault; }
    // The first fault: the parameter's name as its path, and what is wrong with it.
    const Error& Fault() const { return *fault; }

    // A number in (minExclusive, max].
    float Number(const char* name, float fallback, float minExclusive, float max);
    // Like Number, but zero is allowed (a flat arc, a still wave, a ring without a hole).
    float NonNegative(const char* name, float fallback, float max);
    int Integer(const char* name, int fallback, int min, int max);
    bool Bool(const char* name, bool fallback);
    std::string Choice(const char* name, const std::string& fallback, const std::vector<std::string>& options);
    // A positive number (all components alike) or an array of `count` positive numbers.
    glm::vec3 Size(const char* name, glm::vec3 fallback, int count);
    // The content's vector and colour forms (see FieldReader).
    glm::vec3 Vector(const char* name, glm::vec3 fallback);
    glm::vec4 Color(const char* name, glm::vec4 fallback);

    // Faults every key that no read asked for.
    void RejectUnknown();
    void Fail(const std::string& name, const std::string& message);

private:
    const nlohmann::json* Find(const char* name);

    const nlohmann::json& json;
    std::set<std::string> used;
    std::optional<Error> fault;
};

}  // namespace bf
