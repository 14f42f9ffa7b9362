/*
 * Asks SDL for a double-buffered OpenGL 3.3 core context, then checks, once one is current, that
 * its version is high enough.
 */
#include "app/render/GlContext.h"

#include <string>

#include <SDL.h>

#include "GlApi.h"

namespace bf {

const char* const kGlContextName = "OpenGL 3.3 core";

void SetGlContextAttributes(int msaaSamples)
{
    // SDL keeps attributes between windows, so values left by an earlier try are cleared first.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaaSamples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaaSamples > 0 ? msaaSamples : 0);
}

glm::ivec2 GlDrawableSize(SDL_Window* window)
{
    glm::ivec2 size(0);
    SDL_GL_GetDrawableSize(window, &size.x, &size.y);
    return size;
}

Result<void> CheckGlContext()
{
    // epoxy gives ten times the major version plus the minor, and needs a current context: 3.3 is
    // 33, and 21 is refused as "2.1".
    const int version = epoxy_gl_version();
    if (version < 33) {
        return Error{"", "", "OpenGL 3.3 or newer is needed, the context offers " + std::to_string(version / 10) + "." +
                                 std::to_string(version % 10)};
    }
    return {};
}

const char* GlShaderHeader() { return "#version 330 core\n"; }

}  // namespace bf
