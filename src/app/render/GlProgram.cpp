/*
 * Builds a GL program from a vertex and a fragment source and sets its uniforms by name. Create()
 * compiles both stages and links them, returning the driver's log in the error when a step fails.
 * Each Set() goes through Location(), which asks GL for a name once and remembers the answer until
 * Destroy(). The calls need a current GL context, and Set() also needs this program to be the one
 * in use, since it does not bind it.
 */
#include "app/render/GlProgram.h"

#include <cassert>
#include <string_view>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "app/render/GlContext.h"

namespace bf {
namespace {

// The sources are GLSL 3.30; their version line gives way to the target's header, which is the same
// on the desktop and "#version 300 es" with precisions in the browser.
constexpr std::string_view kSourceVersionLine = "#version 330 core\n";

GLuint Compile(GLenum type, const char* source, std::string* log)
{
    const bool versioned = std::string_view(source).starts_with(kSourceVersionLine);
    assert(versioned && "a shader source starts with #version 330 core");
    // GLSL wants its version line first and only once, so the source is passed from just after its
    // own.
    const char* parts[] = {GlShaderHeader(), versioned ? source + kSourceVersionLine.size() : source};
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so that an empty log still reads as a terminated string.
        std::vector<char> text(static_cast<size_t>(std::max(length, 1)));
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        *log = text.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

Result<void> GlProgram::Create(const std::string& name, const char* vertexSource, const char* fragmentSource)
{
    Destroy();
    std::string log;
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, &log);
    if (!vs) {
        return Error{"", name + " vertex shader", log};
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, &log);
    if (!fs) {
        glDeleteShader(vs);
        return Error{"", name + " fragment shader", log};
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<size_t>(std::max(length, 1)));
        glGetProgramInfoLog(program, length, nullptr, text.data());
        // The log was copied out above, as it goes with the program.
        Destroy();
        return Error{"", name + " link", text.data()};
    }
    return {};
}

void GlProgram::Destroy()
{
    if (program) {
        glDeleteProgram(program);
        program = 0;
    }
    // Locations hold for one linked program only; the next may number them differently.
    locations.clear();
}

GLint GlProgram::Location(const char* uniform)
{
    auto it = locations.find(std::string_view(uniform));
    if (it == locations.end()) {
        // A name the program lacks is remembered as -1, which glUniform calls silently ignore.
        it = locations.emplace(uniform, glGetUniformLocation(program, uniform)).first;
    }
    return it->second;
}

void GlProgram::Set(const char* uniform, int value) { glUniform1i(Location(uniform), value); }
void GlProgram::Set(const char* uniform, float value) { glUniform1f(Location(uniform), value); }
void GlProgram::Set(const char* uniform, glm::vec2 value) { glUniform2fv(Location(uniform), 1, glm::value_ptr(value)); }
void GlProgram::Set(const char* uniform, glm::vec3 value) { glUniform3fv(Location(uniform), 1, glm::value_ptr(value)); }
void GlProgram::Set(const char* uniform, glm::vec4 value) { glUniform4fv(Location(uniform), 1, glm::value_ptr(value)); }
void GlProgram::Set(const char* uniform, const glm::mat4& value)
{
    glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace bf
