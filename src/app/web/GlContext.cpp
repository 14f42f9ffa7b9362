#include "app/render/GlContext.h"

#include <cstring>
#include <string>

#include <SDL.h>
#include <emscripten/html5.h>

#include "GlApi.h"

namespace bf {

const char* const kGlContextName = "WebGL 2";

void SetGlContextAttributes(int msaaSamples)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaaSamples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaaSamples > 0 ? msaaSamples : 0);
    // Keys reach the game only while the canvas has the focus: everywhere else on the page the
    // browser's own keys (reload, find, close the tab) keep working.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
}

glm::ivec2 GlDrawableSize(SDL_Window*)
{
    // The canvas's own size. SDL works it out as the window's whole CSS pixels times the pixel ratio,
    // which misses by a pixel when the page lays the canvas out at a fraction of one (a portrait
    // column 292.33 CSS pixels wide is a canvas of 877 pixels, not 876).
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    return {width, height};
}

Result<void> CheckGlContext()
{
    // Emscripten names a WebGL 2 context "OpenGL ES 3.0 (WebGL 2.0 ...)"; the build links no WebGL 1,
    // but a browser may still hand out less than was asked for.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        return Error{"", "", std::string("WebGL 2 is needed, the browser offers ") + (version ? version : "no WebGL")};
    }
    return {};
}

const char* GlShaderHeader()
{
    return "#version 300 es\n"
           "precision highp float;\n"
           "precision highp int;\n"
           "precision highp sampler2D;\n"
           "precision highp sampler2DShadow;\n";
}

}  // namespace bf
