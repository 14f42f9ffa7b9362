#pragma once
#include <glm/glm.hpp>

#include "platform/core/Result.h"

struct SDL_Window;

namespace bf {

// The GL the renderer draws with, as its target offers it: OpenGL 3.3 core through libepoxy on the
// desktop (app/desktop/GlContext.cpp), WebGL 2, which is OpenGL ES 3.0, in the browser
// (app/web/GlContext.cpp). Both take the same calls and the same GLSL, but for its first lines.

// What a message calls the context: "OpenGL 3.3 core", "WebGL 2".
extern const char* const kGlContextName;

// SDL's attributes for the context; before each try at making the window.
void SetGlContextAttributes(int msaaSamples);

// The pixels of the window's drawable: what the renderer fills and the pointer's positions count in.
glm::ivec2 GlDrawableSize(SDL_Window* window);

// Refuses a current context the renderer cannot draw with.
Result<void> CheckGlContext();

// What every shader source starts with in place of its "#version 330 core" line: the version, and in
// the browser the precisions that GLSL ES leaves without a default.
const char* GlShaderHeader();

}  // namespace bf
