#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

// The target's GL header (app/desktop/ or app/web/, whichever the build puts on the include path).
#include "GlApi.h"
#include "platform/core/Result.h"

namespace bf {

// A linked vertex + fragment program with cached uniform locations. Move-only: it owns a GL name.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram() { Destroy(); }

    // `name` only labels the error text.
    Result<void> Create(const std::string& name, const char* vertexSource, const char* fragmentSource);
    void Destroy();
    void Use() const { glUseProgram(program); }
    GLuint Id() const { return program; }

    void Set(const char* uniform, int value);
    void Set(const char* uniform, float value);
    void Set(const char* uniform, glm::vec2 value);
    void Set(const char* uniform, glm::vec3 value);
    void Set(const char* uniform, glm::vec4 value);
    void Set(const char* uniform, const glm::mat4& value);

private:
    GLint Location(const char* uniform);

    // Looked up by the uniform's name as given, without making a string of it every frame.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    GLuint program = 0;
    std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> locations;
};

}  // namespace bf
